-- The data items. Addresses come from the table "Layout" that the simulated controllers
-- write (ecusim --layout-sql): an item names its layout field, never a number.
CREATE TABLE Requests (
  RequestID INTEGER PRIMARY KEY, Tag TEXT, Type TEXT, DataBytes INTEGER, AddressLow INTEGER,
  ConversionType TEXT, ConversionName TEXT, BitPos INTEGER, EnglishUnits TEXT,
  MetricUnits TEXT, SignedValue INTEGER, Multiplier REAL, Offset REAL,
  TwoStepConversion INTEGER, TwoStepByte INTEGER, TwoStepBit INTEGER, Multiplier2 REAL,
  Offset2 REAL, GraphHigh REAL, GraphLow REAL, DataGrid INTEGER, SensorData INTEGER,
  FreezeFrame INTEGER, FormatString TEXT, GroupList TEXT, DefaultGrid INTEGER,
  ManufOnly INTEGER);

-- Frame items of both families, in the order they are offered.
CREATE TABLE ItemDef (
  Seq INTEGER PRIMARY KEY, Field TEXT, Tag TEXT, ConversionType TEXT, ConversionName TEXT,
  BitPos INTEGER, EnglishUnits TEXT, MetricUnits TEXT, SignedValue INTEGER,
  Multiplier REAL, Offset REAL, GraphHigh REAL, GraphLow REAL, DataGrid INTEGER,
  SensorData INTEGER, FreezeFrame INTEGER, FormatString TEXT, DefaultGrid INTEGER,
  ManufOnly INTEGER);
INSERT INTO ItemDef VALUES
  (1, 'EngineSpeed', 'EngineSpeed', 'Equation', '', 0, 'rpm', 'rpm', 0, 1, 0, 8000, 0, 1, 1, 1, '0', 1, 0),
  (2, 'CoolantTemp', 'CoolantTemp', 'Table', 'CoolantTable', 0, '°F', '°C', 0, 1, 0, 140, -40, 1, 1, 1, '0', 1, 0),
  (3, 'AirTemp', 'AirTemp', 'Equation', '', 0, '°F', '°C', 0, 1, -40, 100, -40, 1, 1, 0, '0', 1, 0),
  (4, 'Throttle', 'Throttle', 'Table', 'ThrottleTable', 0, '%', '%', 0, 1, 0, 100, 0, 1, 1, 1, '0.0', 1, 0),
  (5, 'Battery', 'Battery', 'Equation', '', 0, 'V', 'V', 0, 0.1, 0, 16, 8, 1, 1, 1, '0.0', 1, 0),
  (6, 'OxygenSensor', 'OxygenSensor', 'Equation', '', 0, 'mV', 'mV', 0, 5, 0, 1000, 0, 1, 1, 0, '0', 1, 0),
  (7, 'ManifoldPressure', 'ManifoldPressure', 'Equation', '', 0, 'psi', 'kPa', 0, 1, 0, 110, 0, 1, 1, 1, '0.0', 1, 0),
  (8, 'IgnitionAdvance', 'IgnitionAdvance', 'Equation', '', 0, '°BTDC', '°BTDC', 0, 0.5, -64, 50, -10, 1, 1, 0, '0.0', 1, 0),
  (9, 'StatusFlags', 'EngineRunning', 'Bitmap', '', 0, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 1, 0),
  (10, 'StatusFlags', 'ClosedLoop', 'Bitmap', '', 1, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 1, 0),
  (11, 'StatusFlags', 'IdleSwitch', 'Bitmap', '', 2, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 1, 0),
  (12, 'StatusFlags', 'MilLamp', 'Bitmap', '', 3, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 1, 0),
  (13, 'StatusFlags', 'FuelPump', 'Bitmap', '', 4, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 1, 0),
  (14, 'StatusFlags', 'O2Rich', 'Bitmap', '', 5, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 0, 0),
  (15, 'InjectorPulse', 'InjectorPulse', 'Equation', '', 0, 'ms', 'ms', 0, 0.001, 0, 20, 0, 1, 1, 1, '0.00', 1, 0),
  (16, 'RunTime', 'RunTime', 'Equation', '', 0, 's', 's', 0, 1, 0, 100000, 0, 1, 0, 0, '#,##0', 1, 0),
  (17, 'CoolingFan', 'CoolingFan', 'Bitmap', '', 0, '', '', 0, 1, 0, 1, 0, 1, 0, 0, '', 0, 0),
  (18, 'IdleAirSteps', 'IdleAirSteps', 'Equation', '', 0, 'steps', 'steps', 0, 1, 0, 255, 0, 1, 1, 0, '0', 0, 0),
  (19, 'LastFaultCode', 'FFTC', 'BCD', 'BCD1', 0, '', '', 0, 1, 0, 0, 0, 0, 0, 0, '', 0, 0),
  (20, 'LearnStatus', 'LearnStatus', 'Special', 'LSC', 0, '', '', 0, 1, 0, 15, 0, 1, 0, 0, '', 0, 1),
  (21, 'RunTime', 'RunTimeHex', 'Special', 'HEX', 0, '', '', 0, 1, 0, 0, 0, 1, 0, 0, '', 0, 1),
  (22, 'IgnitionAdvance', 'BaseTime', 'Equation', '', 0, '°BTDC', '°BTDC', 0, 0.5, -64, 50, -10, 0, 0, 0, '0.0', 0, 0);

-- Weber family from 100, Kokusan from 300.
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, GraphHigh, GraphLow, DataGrid, SensorData, FreezeFrame, FormatString,
  DefaultGrid, ManufOnly)
SELECT b.Base + d.Seq, d.Tag, 'RAM', l.Size, l.Address, d.ConversionType, d.ConversionName,
  d.BitPos, d.EnglishUnits, d.MetricUnits, d.SignedValue, d.Multiplier, d.Offset, 0,
  d.GraphHigh, d.GraphLow, d.DataGrid, d.SensorData, d.FreezeFrame, d.FormatString,
  d.DefaultGrid, d.ManufOnly
FROM ItemDef d
JOIN Layout l ON l.Name = d.Field
JOIN (SELECT 'Weber' AS Family, 100 AS Base UNION ALL SELECT 'Kokusan', 300) b
  ON b.Family = l.Family
ORDER BY b.Base, d.Seq;

-- Kokusan counts its run time in hours.
UPDATE Requests SET EnglishUnits = 'h', MetricUnits = 'h', GraphHigh = 10000
WHERE RequestID = 316;

-- The effective injector time: idle (status bit 2) takes the second equation.
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, TwoStepByte, TwoStepBit, Multiplier2, Offset2, GraphHigh, GraphLow,
  DataGrid, SensorData, FreezeFrame, FormatString, DefaultGrid, ManufOnly)
SELECT b.Base + 40, 'InjEffective', 'RAM', l.Size, l.Address, 'Equation', '', 0, 'ms', 'ms',
  0, 0.001, -0.35, 1, f.Address, 2, 0.001, -0.2, 20, 0, 1, 1, 0, '0.00', 1, 0
FROM Layout l
JOIN Layout f ON f.Family = l.Family AND f.Name = 'StatusFlags'
JOIN (SELECT 'Weber' AS Family, 100 AS Base UNION ALL SELECT 'Kokusan', 300) b
  ON b.Family = l.Family
WHERE l.Name = 'InjectorPulse';

-- Weber memory reads (23 a a a n): the coolant byte from the frame mirror and the
-- calibration id, as text and as its first four bytes.
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, GraphHigh, GraphLow, DataGrid, SensorData, FreezeFrame, FormatString,
  DefaultGrid, ManufOnly)
SELECT 150, 'CoolantMemory', 'RAM', 1, MemoryAddress, 'Equation', '', 0, '°F', '°C', 0, 1,
  -40, 0, 140, -40, 1, 0, 0, '0', 0, 1 FROM Layout WHERE Family = 'Weber' AND Name = 'CoolantTemp'
UNION ALL
SELECT 151, 'CalibrationId', 'RAM', Size, MemoryAddress, 'Special', 'String', 0, '', '', 0, 1,
  0, 0, NULL, NULL, 1, 0, 0, '', 0, 0 FROM Layout WHERE Family = 'Weber' AND Name = 'CalibrationId'
UNION ALL
SELECT 152, 'CalibrationWord', 'RAM', 4, MemoryAddress, 'RevHex', '', 0, '', '', 0, 1,
  0, 0, NULL, NULL, 1, 0, 0, '', 0, 1 FROM Layout WHERE Family = 'Weber' AND Name = 'CalibrationId';

-- The Delphi controller's model texts (its customer screen rows), from 160.
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, GraphHigh, GraphLow, DataGrid, SensorData, FreezeFrame, FormatString,
  DefaultGrid, ManufOnly)
SELECT CASE Name WHEN 'DelphiEndModel' THEN 160 ELSE 161 END, Name, 'RAM', Size,
  MemoryAddress, 'Special', 'String', 0, '', '', 0, 1, 0, 0, NULL, NULL, 0, 0, 0, '', 0, 0
FROM Layout WHERE Family = 'Weber' AND Name IN ('DelphiEndModel', 'DelphiBaseModel');

-- Fault-list items (one bit each in a code's StatusBits) and the groups.
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType, BitPos,
  Multiplier, Offset, TwoStepConversion, DataGrid, SensorData, FreezeFrame, GroupList,
  DefaultGrid, ManufOnly) VALUES
  (10, 'ReadCurrent', 'RTC', 3, 0, '', 0, 1, 0, 0, 0, 0, 0, NULL, 0, 0),
  (11, 'ReadHistoric', 'RTC', 3, 0, '', 1, 1, 0, 0, 0, 0, 0, NULL, 0, 0),
  (12, 'TCTrigger', 'RTC', 3, 0, '', 2, 1, 0, 0, 0, 0, 0, NULL, 0, 0),
  (13, 'AllTCodes', 'GROUP', 0, 0, '', 0, 1, 0, 0, 0, 0, 0, 'ReadCurrent/ReadHistoric/', 0, 0),
  (14, 'EngineBasics', 'GROUP', 0, 0, '', 0, 1, 0, 0, 0, 0, 0,
   'EngineSpeed/CoolantTemp/Throttle/Battery/', 0, 0);

-- The MSE 1.1 behind the older server's stand-in (eculinkserver --layout-sql): the engine
-- basics and the flags and counters of its throttle-sensor learn, from 500.
CREATE TABLE Mse11Def (
  Seq INTEGER PRIMARY KEY, Field TEXT, EnglishUnits TEXT, MetricUnits TEXT,
  Multiplier REAL, Offset REAL, GraphHigh REAL, GraphLow REAL, SensorData INTEGER,
  FormatString TEXT);
INSERT INTO Mse11Def VALUES
  (1, 'RPM', 'rpm', 'rpm', 1, 0, 6000, 0, 1, '0'),
  (2, 'CoolantTemp', '°F', '°C', 1, -40, 120, -40, 1, '0'),
  (3, 'Throttle', '%', '%', 1, 0, 100, 0, 1, '0'),
  (4, 'Battery', 'V', 'V', 0.1, 0, 16, 8, 1, '0.0'),
  (5, 'AfterStrtFlg', '', '', 1, 0, 1, 0, 0, '0'),
  (6, 'STEFlag', '', '', 1, 0, 1, 0, 0, '0'),
  (7, 'ClosedLoop', '', '', 1, 0, 1, 0, 0, '0'),
  (8, 'LamWarmUp', '', '', 1, 0, 1, 0, 0, '0'),
  (9, 'AutoLearnOutOfRange', '', '', 1, 0, 1, 0, 0, '0'),
  (10, 'DK1RPMRangeDelay', 's', 's', 1, 0, 30, 0, 0, '0'),
  (11, 'O2WakeDelay', 's', 's', 1, 0, 30, 0, 0, '0'),
  (12, 'AutoLearnDone', '', '', 1, 0, 1, 0, 0, '0');
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, GraphHigh, GraphLow, DataGrid, SensorData, FreezeFrame, FormatString,
  DefaultGrid, ManufOnly)
SELECT 500 + d.Seq, d.Field, 'RAM', l.Size, l.Address, 'Equation', '', 0, d.EnglishUnits,
  d.MetricUnits, 0, d.Multiplier, d.Offset, 0, d.GraphHigh, d.GraphLow, 1, d.SensorData, 0,
  d.FormatString, 1, 0
FROM Mse11Def d JOIN Layout l ON l.Family = 'MSE11' AND l.Name = d.Field
ORDER BY d.Seq;
DROP TABLE Mse11Def;
-- Its identification texts, from 513: the customer screen's rows 4 to 7.
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, GraphHigh, GraphLow, DataGrid, SensorData, FreezeFrame, FormatString,
  DefaultGrid, ManufOnly)
SELECT 513 + v.Seq, l.Name, 'RAM', l.Size, l.Address, 'Special', 'String', 0, '', '', 0, 1, 0,
  0, NULL, NULL, 0, 0, 0, '', 0, 0
FROM Layout l JOIN (SELECT 'ECU1.1Name' AS Name, 0 AS Seq UNION ALL
  SELECT 'ECU1.1PartNum', 1 UNION ALL SELECT 'ECU1.1SerialNum', 2 UNION ALL
  SELECT 'ECU1.1CRC', 3) v ON v.Name = l.Name
WHERE l.Family = 'MSE11';

-- The Visteon generator controller behind the stand-in (eculinkserver --layout-sql): its
-- live values from 601, the freeze frame it stores with a code from 620 (the code first).
CREATE TABLE VisteonDef (
  Seq INTEGER PRIMARY KEY, Field TEXT, Tag TEXT, ConversionType TEXT, ConversionName TEXT,
  EnglishUnits TEXT, MetricUnits TEXT, Multiplier REAL, Offset REAL, GraphHigh REAL,
  GraphLow REAL, Live INTEGER, FreezeFrame INTEGER, FormatString TEXT);
INSERT INTO VisteonDef VALUES
  (1, 'EngineSpeed', 'EngineSpeed', 'Equation', '', 'rpm', 'rpm', 1, 0, 4000, 0, 1, 0, '0'),
  (2, 'CoolantTemp', 'CoolantTemp', 'Equation', '', '°F', '°C', 1, -40, 140, -40, 1, 0, '0'),
  (3, 'Battery', 'Battery', 'Equation', '', 'V', 'V', 0.1, 0, 16, 8, 1, 0, '0.0'),
  (4, 'OutputVoltage', 'OutputVoltage', 'Equation', '', 'V', 'V', 1, 0, 300, 0, 1, 0, '0'),
  (5, 'OutputFrequency', 'OutputFrequency', 'Equation', '', 'Hz', 'Hz', 1, 0, 70, 0, 1, 0, '0'),
  (6, 'GenLoad', 'GenLoad', 'Equation', '', '%', '%', 1, 0, 100, 0, 1, 0, '0'),
  (7, 'EngineHours', 'EngineHours', 'Equation', '', 'h', 'h', 0.1, 0, 100000, 0, 1, 0, '0.0'),
  (20, 'FreezeFrameCode', 'FFTC', 'BCD', 'BCD1', '', '', 1, 0, 0, 0, 0, 0, ''),
  (21, 'FFEngineSpeed', 'FFEngineSpeed', 'Equation', '', 'rpm', 'rpm', 1, 0, 4000, 0, 0, 1, '0'),
  (22, 'FFCoolantTemp', 'FFCoolantTemp', 'Equation', '', '°F', '°C', 1, -40, 140, -40, 0, 1, '0'),
  (23, 'FFBattery', 'FFBattery', 'Equation', '', 'V', 'V', 0.1, 0, 16, 8, 0, 1, '0.0'),
  (24, 'FFOutputVoltage', 'FFOutputVoltage', 'Equation', '', 'V', 'V', 1, 0, 300, 0, 0, 1, '0'),
  (25, 'FFOutputFrequency', 'FFOutputFrequency', 'Equation', '', 'Hz', 'Hz', 1, 0, 70, 0, 0, 1, '0'),
  (26, 'FFGenLoad', 'FFGenLoad', 'Equation', '', '%', '%', 1, 0, 100, 0, 0, 1, '0'),
  (27, 'FFEngineHours', 'FFEngineHours', 'Equation', '', 'h', 'h', 0.1, 0, 100000, 0, 0, 1, '0.0');
INSERT INTO Requests (RequestID, Tag, Type, DataBytes, AddressLow, ConversionType,
  ConversionName, BitPos, EnglishUnits, MetricUnits, SignedValue, Multiplier, Offset,
  TwoStepConversion, GraphHigh, GraphLow, DataGrid, SensorData, FreezeFrame, FormatString,
  DefaultGrid, ManufOnly)
SELECT 600 + d.Seq, d.Tag, 'RAM', l.Size, l.Address, d.ConversionType, d.ConversionName, 0,
  d.EnglishUnits, d.MetricUnits, 0, d.Multiplier, d.Offset, 0, d.GraphHigh, d.GraphLow,
  d.Live, d.Live, d.FreezeFrame, d.FormatString, d.Live, 0
FROM VisteonDef d JOIN Layout l ON l.Family = 'Visteon' AND l.Name = d.Field
ORDER BY d.Seq;
DROP TABLE VisteonDef;

-- Each vehicle's items in the order they get their positions.
CREATE TABLE RequestMap (VehicleID INTEGER, RequestID INTEGER);
INSERT INTO RequestMap
SELECT v.VehicleID, r.RequestID FROM Vehicles v, Requests r
WHERE v.Device IN (16, 32, 128, 16384, 1) AND v.SystemID <> 7
  AND (r.RequestID BETWEEN 100 AND 199 OR r.RequestID BETWEEN 10 AND 19)
  AND NOT (v.Device IN (16384, 1) AND r.RequestID BETWEEN 150 AND 159)
  AND NOT (v.Device <> 16384 AND r.RequestID BETWEEN 160 AND 169)
ORDER BY v.VehicleID, r.RequestID;
INSERT INTO RequestMap
SELECT v.VehicleID, r.RequestID FROM Vehicles v, Requests r
WHERE v.Device = 64 AND (r.RequestID BETWEEN 300 AND 399 OR r.RequestID BETWEEN 10 AND 19)
ORDER BY v.VehicleID, r.RequestID;
INSERT INTO RequestMap
SELECT v.VehicleID, r.RequestID FROM Vehicles v, Requests r
WHERE v.SystemID = 7 AND (r.RequestID BETWEEN 500 AND 599 OR r.RequestID IN (10, 11))
ORDER BY v.VehicleID, r.RequestID;
INSERT INTO RequestMap
SELECT v.VehicleID, r.RequestID FROM Vehicles v, Requests r
WHERE v.Device = 4 AND (r.RequestID BETWEEN 600 AND 699 OR r.RequestID IN (10, 11, 13))
ORDER BY v.VehicleID, r.RequestID;

-- Conversion tables: raw byte to value, straight lines between the points.
CREATE TABLE CoolantTable (Data INTEGER, Value REAL);
INSERT INTO CoolantTable VALUES (0, -40), (40, 0), (140, 100), (255, 215);
CREATE TABLE ThrottleTable (Data INTEGER, Value REAL);
INSERT INTO ThrottleTable VALUES (0, 0), (255, 100);
