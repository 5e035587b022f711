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
-- A sound vehicle 0: an equation, a two-step item, a table, trouble codes, a group, a bit.
INSERT INTO SystemID VALUES (7, 'ME744-11', 1, 1, 0, 1, 0, 0, 0, 'Weber-11');
INSERT INTO RequestMap VALUES (0, 10), (0, 11), (0, 12), (0, 13), (0, 14), (0, 15);
INSERT INTO Requests VALUES
  (10, 'RPM', 'RAM', 2, 65537, 'Equation', NULL, 0, 'rpm', 'rpm', 0, 1, 0, 0, NULL, NULL, NULL, NULL, 8000, 0, 1, 1, 1, '0', NULL, 1, 0),
  (11, 'MAP', 'RAM', 1, 65544, 'Equation', NULL, 0, 'psi', 'kPa', 1, 1, 0, 1, 65546, 3, 2, 0, NULL, NULL, 1, 1, 0, '0.0', NULL, 0, 0),
  (12, 'ECT', 'RAM', 1, 65539, 'Table', 'CoolantTable', 0, 'F', 'C', 0, 1, 0, 0, NULL, NULL, NULL, NULL, 150, -40, 1, 1, 1, '0', NULL, 1, 0),
  (13, 'Codes', 'RTC', 0, 0, NULL, NULL, 0, NULL, NULL, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, 0, 0),
  (14, 'Engine', 'GROUP', 0, 0, NULL, NULL, 0, NULL, NULL, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, 'RPM/ECT/', 0, 0),
  (15, 'Fan', 'RAM', 1, 65540, 'Bitmap', NULL, 7, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0);
INSERT INTO CoolantTable VALUES (10, 20), (0, 120), (200, -40);
