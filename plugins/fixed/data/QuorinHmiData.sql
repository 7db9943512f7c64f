-- The property database of the fixed-transducer plug-in (QuorinHmiData.db), built at
-- build time by build_property_db.py, which also checks every row.
--
-- Ids are stored in instruments' set-up records and in configuration files: never
-- renumber a row. Ids start at 1000: 0 is what an unset selection stores and 1 stands for
-- the "Custom" and "Other" entries. Fluid ids fit 16 bits.
--
-- Units: spacing and pipe diameter in inches, sound speed in feet per second, absolute
-- viscosity in centipoise, specific gravity against water at 4 degC, heat capacity in
-- BTU/(lb.degF) (the same number as cal/(g.degC)).
--
-- The fixed-transducer catalogue is the instrument maker's data and is not shipped here:
-- the Basic page offers "Custom" for a transducer entered by hand.

CREATE TABLE TransducerProperties (
  TransducerID INTEGER PRIMARY KEY CHECK (TransducerID >= 1000),
  TransducerName TEXT NOT NULL CHECK (length(TransducerName) BETWEEN 1 AND 50),
  TransducerAbbrvName TEXT NOT NULL CHECK (length(TransducerAbbrvName) <= 20),
  TransducerCorrCoef REAL NOT NULL,
  TransducerSoundSpeed REAL NOT NULL CHECK (TransducerSoundSpeed > 0),
  TransducerAngle REAL NOT NULL,
  TransducerOffset REAL NOT NULL,
  TransducerTravelTime REAL NOT NULL
);

CREATE TABLE TransducerPropertiesFixed (
  TransducerID INTEGER PRIMARY KEY CHECK (TransducerID >= 1000 AND TransducerID <= 2147483647),
  TransducerName TEXT NOT NULL CHECK (length(TransducerName) BETWEEN 1 AND 50),
  TransducerAbbrvName TEXT NOT NULL CHECK (length(TransducerAbbrvName) <= 20),
  TransducerMount INTEGER NOT NULL CHECK (TransducerMount IN (0, 1, 2, 4)),
  TransducerCorrCoef REAL NOT NULL,
  TransducerSpacing REAL NOT NULL CHECK (TransducerSpacing > 0),
  TransducerPipeDiameter REAL NOT NULL CHECK (TransducerPipeDiameter > 0),
  TransducerTravelTime REAL NOT NULL
);

CREATE TABLE PipeProperties (
  PipeID INTEGER PRIMARY KEY CHECK (PipeID >= 1000),
  PipeName TEXT NOT NULL CHECK (length(PipeName) BETWEEN 1 AND 50),
  PipeAbbrvName TEXT NOT NULL CHECK (length(PipeAbbrvName) <= 20),
  PipeSoundSpeed REAL NOT NULL CHECK (PipeSoundSpeed > 0),
  PipeRoughness REAL NOT NULL CHECK (PipeRoughness >= 0)
);

CREATE TABLE LinerProperties (
  LinerID INTEGER PRIMARY KEY CHECK (LinerID >= 1000),
  LinerName TEXT NOT NULL CHECK (length(LinerName) BETWEEN 1 AND 50),
  LinerAbbrvName TEXT NOT NULL CHECK (length(LinerAbbrvName) <= 20),
  LinerSoundSpeed REAL NOT NULL CHECK (LinerSoundSpeed > 0),
  LinerRoughness REAL NOT NULL CHECK (LinerRoughness >= 0)
);

CREATE TABLE FluidProperties (
  FluidID INTEGER PRIMARY KEY CHECK (FluidID >= 1000 AND FluidID <= 65535),
  FluidName TEXT NOT NULL CHECK (length(FluidName) BETWEEN 1 AND 50),
  FluidAbbrvName TEXT NOT NULL CHECK (length(FluidAbbrvName) <= 20),
  FluidSoundSpeed REAL NOT NULL CHECK (FluidSoundSpeed > 0),
  FluidAbsViscosity REAL NOT NULL CHECK (FluidAbsViscosity >= 0),
  FluidHeatCapacity REAL NOT NULL CHECK (FluidHeatCapacity >= 0),
  FluidSpecGravity REAL NOT NULL CHECK (FluidSpecGravity > 0)
);

-- Fluids. Sound speeds converted from m/s at 0.3048 m/ft.
--
-- Water, 20 degC: sound speed 1482.3 m/s (V. A. Del Grosso, C. W. Mader, "Speed of sound
-- in pure water", J. Acoust. Soc. Am. 52 (1972) 1442); viscosity 1.0016 mPa.s (IAPWS,
-- "Release on the IAPWS Formulation 2008 for the Viscosity of Ordinary Water Substance");
-- density 998.21 kg/m3 (IAPWS-95, as tabulated by NIST Chemistry WebBook, "Thermophysical
-- Properties of Fluid Systems"); heat capacity 4.182 J/(g.K) (same source).
INSERT INTO FluidProperties VALUES (1000, 'Water (20 C)', 'Water', 4863.2, 1.0016, 0.999, 0.9982);
-- Sea water, salinity 35 g/kg, 20 degC: sound speed 1521.5 m/s (UNESCO equation of C.-T.
-- Chen, F. J. Millero, J. Acoust. Soc. Am. 62 (1977) 1129); viscosity 1.08 mPa.s, density
-- 1024.8 kg/m3, heat capacity 3.99 J/(g.K) (M. H. Sharqawy, J. H. Lienhard, S. M. Zubair,
-- "Thermophysical properties of seawater", Desalination and Water Treatment 16 (2010) 354).
INSERT INTO FluidProperties VALUES (1001, 'Sea water (20 C)', 'Sea water', 4991.8, 1.08, 0.953, 1.0248);
-- The organic liquids below at 25 degC, the temperature at which the CRC Handbook of
-- Chemistry and Physics tabulates all three quantities: "Speed of Sound in Liquids",
-- "Viscosity of Liquids" and "Physical Constants of Organic Compounds" (density); heat
-- capacities from its "Heat Capacity of Liquids" table.
-- Methanol: 1103 m/s, 0.544 mPa.s, 0.7866 g/cm3, 2.53 J/(g.K).
INSERT INTO FluidProperties VALUES (1002, 'Methanol (25 C)', 'Methanol', 3618.8, 0.544, 0.605, 0.7866);
-- Ethanol: 1143 m/s, 1.074 mPa.s, 0.7849 g/cm3, 2.44 J/(g.K).
INSERT INTO FluidProperties VALUES (1003, 'Ethanol (25 C)', 'Ethanol', 3750.0, 1.074, 0.583, 0.7849);
-- Ethylene glycol: 1658 m/s, 16.06 mPa.s, 1.1100 g/cm3, 2.41 J/(g.K).
INSERT INTO FluidProperties VALUES (1004, 'Ethylene glycol (25 C)', 'Glycol', 5439.6, 16.06, 0.576, 1.1100);
-- Acetone: 1174 m/s, 0.306 mPa.s, 0.7845 g/cm3, 2.16 J/(g.K).
INSERT INTO FluidProperties VALUES (1005, 'Acetone (25 C)', 'Acetone', 3851.7, 0.306, 0.516, 0.7845);
-- Toluene: 1306 m/s, 0.560 mPa.s, 0.8623 g/cm3, 1.70 J/(g.K).
INSERT INTO FluidProperties VALUES (1006, 'Toluene (25 C)', 'Toluene', 4284.8, 0.560, 0.406, 0.8623);
-- Glycerol: 1904 m/s, 934 mPa.s, 1.2582 g/cm3, 2.43 J/(g.K).
INSERT INTO FluidProperties VALUES (1007, 'Glycerol (25 C)', 'Glycerol', 6246.7, 934.0, 0.581, 1.2582);
