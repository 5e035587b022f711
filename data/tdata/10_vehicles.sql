-- The vehicles the demo knows, the tree the vehicle menu walks, and the systems (ECU
-- identifications) each vehicle may connect to.
-- RMC: 1 older comm server, 2 clsEcu2000. Device: the comm server's ecuDevices value.
-- STVector1 bits: 2 base timing, 4 reflash, 32 diagnostic procedures, 512 TPS auto-learn,
-- 524288 TPS initialisation chart.
CREATE TABLE Vehicles (
  VehicleID INTEGER PRIMARY KEY, DiagNoCommsTag TEXT, NoCodesLink TEXT, NoCodesTag TEXT,
  QuickstartLink TEXT, Brand TEXT, STVector1 INTEGER, Manual TEXT, RMC INTEGER,
  DiagnosticDB TEXT, ReflashDB TEXT, Device INTEGER, SystemID INTEGER, Splash TEXT);
INSERT INTO Vehicles VALUES
  (1, 'DiagNoComms', 'nocodes.htm', 'NoCodesFound', 'quickstart.htm', 'Tolvar', 38,
   'TS50/index.htm', 2, 'weber.ddb', '', 16, 2, 'tSplash.jpg'),
  (2, 'DiagNoComms', 'nocodes.htm', 'NoCodesFound', 'quickstart.htm', 'Tolvar', 524326,
   'TS125/index.htm', 2, 'weber.ddb', 'weber11.rfd', 32, 1, 'tSplash.jpg'),
  (3, 'DiagNoComms', 'nocodes.htm', 'NoCodesFound', 'quickstart.htm', 'Tolvar', 38,
   'TS150/index.htm', 2, 'weber.ddb', 'weber11.rfd', 32, 1, 'tSplash.jpg'),
  (4, 'DiagNoComms', 'nocodes.htm', 'NoCodesFound', 'quickstart.htm', 'Tolvar', 36,
   'TM400/index.htm', 2, 'weber.ddb', 'weberm7.rfd', 128, 3, 'tSplash.jpg'),
  (5, 'DiagNoComms', 'nocodes.htm', 'NoCodesFound', 'quickstart.htm', 'Tolvar', 32,
   'TM650/index.htm', 2, '', '', 16384, 4, 'tSplash.jpg'),
  (6, 'DiagNoCommsKokusan', 'nocodes.htm', 'NoCodesFound', 'quickstart.htm', 'Norvane', 36,
   'NK250/index.htm', 2, '', 'kokusan.rfd', 64, 9, 'nSplash.jpg'),
  (7, 'DiagNoComms', '', 'NoCodesFound', 'quickstart.htm', 'Tolvar', 0,
   '', 1, '', '', 4, 5, 'tSplash.jpg'),
  (8, 'DiagNoComms', '', '', '', 'Tolvar', 0,
   '', 2, '', '', 2048, 10, 'tSplash.jpg'),
  (9, 'DiagNoComms', '', 'NoCodesFound', '', 'Tolvar', 0,
   '', 1, '', '', 1, 6, 'tSplash.jpg'),
  (10, 'DiagNoComms', '', 'NoCodesFound', '', 'Tolvar', 512,
   '', 1, '', '', 1, 7, 'tSplash.jpg');

-- Nodes: brands and families (ids from 1000) above the vehicles. Access 0 is never offered.
CREATE TABLE Tree (VehicleID INTEGER, Parent INTEGER, Tag TEXT, Access INTEGER);
INSERT INTO Tree VALUES
  (1001, 0, 'Tolvar', 1),
  (1002, 0, 'Norvane', 1),
  (1003, 0, 'Prototypes', 0),
  (1011, 1001, 'Scooters', 1),
  (1012, 1001, 'Motorcycles', 1),
  (1013, 1001, 'Power Products', 1),
  (1, 1011, 'TS 50 (Weber-7A)', 1),
  (2, 1011, 'TS 125 (Weber-11)', 1),
  (3, 1011, 'TS 150 (Weber-11)', 1),
  (4, 1012, 'TM 400 (Weber-M7)', 1),
  (5, 1012, 'TM 650 (Delphi)', 1),
  (7, 1013, 'TP 1000 Generator (Visteon)', 1),
  (8, 1013, 'TB 1 Bench Interface (no engine)', 1),
  (9, 1013, 'TW 90 Outboard (older interface)', 1),
  (10, 1013, 'TW 115 Outboard (MSE 1.1)', 1),
  (1021, 1002, 'NK 250', 1),
  (6, 1021, 'NK 250 (Kokusan)', 1),
  (5, 1003, 'TM 650 pre-series (Delphi)', 1);

-- The vehicle list of the information browser, newest model year first.
CREATE TABLE VehTree (VehicleID INTEGER, Brand TEXT, Model TEXT, ModelYear INTEGER);
INSERT INTO VehTree VALUES
  (1, 'Tolvar', 'TS 50', 2004), (2, 'Tolvar', 'TS 125', 2011), (3, 'Tolvar', 'TS 150', 2012),
  (4, 'Tolvar', 'TM 400', 2016), (5, 'Tolvar', 'TM 650', 2018), (6, 'Norvane', 'NK 250', 2015),
  (7, 'Tolvar', 'TP 1000', 2009), (8, 'Tolvar', 'TB 1', 2020), (9, 'Tolvar', 'TW 90', 1999),
  (10, 'Tolvar', 'TW 115', 2003);

-- Systems: the identification prefix (IDTag, upper case) an ECU reports, and what its
-- trouble codes carry. Systems above 8 connect without the identification check.
CREATE TABLE SystemID (
  SystemID INTEGER PRIMARY KEY, IDTag TEXT, Access INTEGER, TCBlinkCode INTEGER,
  TCFreezeFrame INTEGER, TCStatus INTEGER, TCCount INTEGER, TCTimeStamp INTEGER,
  Other INTEGER, Description TEXT);
INSERT INTO SystemID VALUES
  (1, 'ME744-11', 1, 1, 1, 1, 0, 0, 0, 'Weber-11 engine management'),
  (2, 'ME744-7A', 1, 1, 0, 1, 0, 0, 0, 'Weber-7A engine management'),
  (3, 'M74', 1, 1, 1, 1, 1, 0, 0, 'Weber-M7 engine management'),
  (4, 'MODEL UNKNOWN', 1, 0, 0, 1, 1, 1, 0, 'Delphi engine management'),
  (5, 'VISTEON CONTROLLER', 1, 0, 1, 1, 1, 1, 0, 'Visteon generator controller'),
  (6, 'MA1.7', 1, 1, 0, 0, 0, 0, 0, 'MSE 1.0 outboard management'),
  (7, 'MSE1.1', 1, 0, 0, 0, 1, 1, 0, 'MSE 1.1 outboard management'),
  (9, 'EC8', 1, 1, 0, 1, 0, 0, 0, 'Kokusan engine management'),
  (10, 'BENCH', 1, 0, 0, 0, 0, 0, 0, 'Bench interface without engine');

-- The identifications each vehicle accepts.
CREATE TABLE VehicleID (VehicleID INTEGER, IDTag TEXT);
INSERT INTO VehicleID VALUES
  (1, 'ME744-7A'), (2, 'ME744-11'), (3, 'ME744-11'), (4, 'M74'), (5, 'MODEL UNKNOWN'),
  (6, 'EC8'), (7, 'VISTEON CONTROLLER'), (8, 'BENCH'), (9, 'MA1.7'),
  (10, 'MSE1.1');
