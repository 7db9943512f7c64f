-- The tables without their CHECK clauses, so that only the row check stands between the
-- bad row and the database.
CREATE TABLE TransducerProperties (TransducerID INTEGER, TransducerName TEXT, TransducerAbbrvName TEXT, TransducerCorrCoef REAL, TransducerSoundSpeed REAL, TransducerAngle REAL, TransducerOffset REAL, TransducerTravelTime REAL);
CREATE TABLE TransducerPropertiesFixed (TransducerID INTEGER, TransducerName TEXT, TransducerAbbrvName TEXT, TransducerMount INTEGER, TransducerCorrCoef REAL, TransducerSpacing REAL, TransducerPipeDiameter REAL, TransducerTravelTime REAL);
CREATE TABLE PipeProperties (PipeID INTEGER, PipeName TEXT, PipeAbbrvName TEXT, PipeSoundSpeed REAL, PipeRoughness REAL);
CREATE TABLE LinerProperties (LinerID INTEGER, LinerName TEXT, LinerAbbrvName TEXT, LinerSoundSpeed REAL, LinerRoughness REAL);
CREATE TABLE FluidProperties (FluidID INTEGER, FluidName TEXT, FluidAbbrvName TEXT, FluidSoundSpeed REAL, FluidAbsViscosity REAL, FluidHeatCapacity REAL, FluidSpecGravity REAL);
INSERT INTO TransducerPropertiesFixed VALUES (1000, 'Test cell V 0.500 in', 'V 0.5', 2, 1.0, 1.0, 0.5, 0.0);
INSERT INTO FluidProperties VALUES (1000, 'Water', 'Water', 4863.2, 1.0, 1.0, 0.998);
INSERT INTO FluidProperties VALUES (1000, 'Water again', 'W', 4800, 1, 1, 1);
