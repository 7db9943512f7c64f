-- The tables without their CHECK clauses, so that only the row check stands between the
-- bad row and the database.
CREATE TABLE TransducerProperties (TransducerID INTEGER, TransducerName TEXT, TransducerAbbrvName TEXT, TransducerCorrCoef REAL, TransducerSoundSpeed REAL, TransducerAngle REAL, TransducerOffset REAL, TransducerTravelTime REAL);
CREATE TABLE TransducerPropertiesFixed (TransducerID INTEGER, TransducerName TEXT, TransducerAbbrvName TEXT, TransducerMount INTEGER, TransducerCorrCoef REAL, TransducerSpacing REAL, TransducerPipeDiameter REAL, TransducerTravelTime REAL);
CREATE TABLE PipeProperties (PipeID INTEGER, PipeName TEXT, PipeAbbrvName TEXT, PipeSoundSpeed REAL, PipeRoughness REAL);
CREATE TABLE LinerProperties (LinerID INTEGER, LinerName TEXT, LinerAbbrvName TEXT, LinerSoundSpeed REAL, LinerRoughness REAL);
CREATE TABLE FluidProperties (FluidID INTEGER, FluidName TEXT, FluidAbbrvName TEXT, FluidSoundSpeed REAL, FluidAbsViscosity REAL, FluidHeatCapacity REAL, FluidSpecGravity REAL);
