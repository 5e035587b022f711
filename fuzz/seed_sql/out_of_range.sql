PRAGMA page_size = 512;
CREATE TABLE "English US" (Tag TEXT, Text TEXT);
INSERT INTO "English US" VALUES ('RPM', 'Engine Speed'), ('TPSHigh', 'Throttle sensor high');
CREATE TABLE SystemID (SystemID INTEGER, IDTag TEXT, Access INTEGER, TCBlinkCode INTEGER,
  TCFreezeFrame INTEGER, TCStatus INTEGER, TCCount INTEGER, TCTimeStamp INTEGER, Other INTEGER,
  Description TEXT);
CREATE TABLE RequestMap (VehicleID INTEGER, RequestID INTEGER);
CREATE TABLE CoolantTable (Data INTEGER, Value REAL);
CREATE TABLE Units (FromUnits TEXT, ToUnits TEXT, Formula TEXT);
INSERT INTO Units VALUES ('C', 'F', 'C*9/5+32');
CREATE TABLE TCs (VehicleID INTEGER, Phrase TEXT, CSTag TEXT, PCode TEXT, BlinkCode TEXT,
  DetailTag TEXT, WDFileName TEXT, ChartID TEXT, ManualLink TEXT);
INSERT INTO TCs VALUES (0, 'TPSHigh', 'C1202', 'P0123', '12', 'TPSHighDetail', 'tps.png', 'CH12', NULL);
CREATE TABLE Requests (
  RequestID INTEGER PRIMARY KEY, Tag TEXT, Type TEXT, DataBytes INTEGER, AddressLow INTEGER,
  ConversionType TEXT, ConversionName TEXT, BitPos INTEGER, EnglishUnits TEXT,
  MetricUnits TEXT, SignedValue INTEGER, Multiplier REAL, Offset REAL,
  TwoStepConversion INTEGER, TwoStepByte INTEGER, TwoStepBit INTEGER, Multiplier2 REAL,
  Offset2 REAL, GraphHigh REAL, GraphLow REAL, DataGrid INTEGER, SensorData INTEGER,
  FreezeFrame INTEGER, FormatString TEXT, GroupList TEXT, DefaultGrid INTEGER,
  ManufOnly INTEGER);
-- Numbers no cast can hold, bit positions past a raw value, a table over the whole int range.
INSERT INTO SystemID VALUES (-9.2e18, 'Huge', 1, 1, 0, 1, 0, 0, 0, 'Out of range'),
  (7, 'ME744-11', 1, 1, 0, 1, 0, 0, 0, 'Weber-11');
INSERT INTO RequestMap VALUES (0, 10), (0, 11), (0, 12), (0, 13), (0, 14);
INSERT INTO Requests VALUES
  (10, 'Huge', 'RAM', 3e9, 65537, 'Equation', NULL, 0, 'rpm', 'rpm', 0, 1, 0, 0, NULL, NULL, NULL, NULL, 8000, 0, 1, 1, 1, '0', NULL, 1, 0),
  (11, 'BitTooHigh', 'RAM', 1, 65544, 'Bitmap', NULL, 64, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 1, 0, NULL, NULL, 0, 0),
  (12, 'StepBitNegative', 'RAM', 1, 65544, 'Equation', NULL, 0, '', '', 0, 1, 0, 1, 65546, -1, 2, 0, NULL, NULL, 1, 1, 0, NULL, NULL, 0, 0),
  (13, 'ECT', 'RAM', 1, 65539, 'Table', 'CoolantTable', 0, 'F', 'C', 0, 1, 0, 0, NULL, NULL, NULL, NULL, 150, -40, 1, 1, 1, '0', NULL, 1, 0),
  (14, 'Address', 'RAM', 1, 1e300, 'Equation', NULL, 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 1, 0, NULL, NULL, 0, 0);
INSERT INTO CoolantTable VALUES (-2147483648, 0), (2147483647, 100), (1e300, 5), ('nan', 1);
