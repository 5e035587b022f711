-- The steps of the diagnostic charts. A chart's row in Charts names its steps by its Title;
-- the first step of a chart is its first row here. Kinds: Question and Measure (yes/no),
-- Code (yes: the code is set; StatusMask 0 reads the current and the historic list), Clear
-- (yes: the codes were cleared), Instruction (goes on to YesStep), Conclusion (the end).
-- Measure compares the live Signal with Low..High in metric units; Picture is a file of
-- the Images folder.
CREATE TABLE Steps (
  ChartID TEXT, StepID TEXT, Kind TEXT, TextTag TEXT, Signal TEXT, Low REAL, High REAL,
  Code TEXT, StatusMask INTEGER, YesStep TEXT, NoStep TEXT, Picture TEXT);

-- The throttle sensor circuit, for its high (Weber-11, Weber-7A) and low (Weber-M7) code.
CREATE TABLE TpsCharts (ChartID TEXT, Code TEXT);
INSERT INTO TpsCharts VALUES ('TC1202_Throttle', 'P1202'), ('TC0122_Throttle', 'P0122');
INSERT INTO Steps
SELECT t.ChartID, s.StepID, s.Kind, s.TextTag, s.Signal, s.Low, s.High,
  CASE WHEN s.Kind = 'Code' THEN t.Code ELSE '' END, 0, s.YesStep, s.NoStep, s.Picture
FROM TpsCharts t, (
  SELECT 1 AS Seq, 'start' AS StepID, 'Code' AS Kind, 'DiagTpsStart' AS TextTag, '' AS Signal,
    0 AS Low, 0 AS High, 'closed' AS YesStep, 'intermittent' AS NoStep, '' AS Picture
  UNION ALL SELECT 2, 'closed', 'Measure', 'DiagTpsClosed', 'Throttle', 0, 5, 'open', 'adjust', 'wd_tps.svg'
  UNION ALL SELECT 3, 'open', 'Measure', 'DiagTpsOpen', 'Throttle', 30, 100, 'wiring', 'sensor', 'wd_tps.svg'
  UNION ALL SELECT 4, 'wiring', 'Instruction', 'DiagTpsWiring', '', 0, 0, 'clear', '', 'wd_tps.svg'
  UNION ALL SELECT 5, 'intermittent', 'Conclusion', 'DiagTpsIntermittent', '', 0, 0, '', '', 'wd_tps.svg'
  UNION ALL SELECT 6, 'clear', 'Clear', 'DiagClearStep', '', 0, 0, 'fixed', 'notcleared', ''
  UNION ALL SELECT 7, 'adjust', 'Conclusion', 'DiagTpsAdjust', '', 0, 0, '', '', ''
  UNION ALL SELECT 8, 'sensor', 'Conclusion', 'DiagTpsSensor', '', 0, 0, '', '', 'wd_tps.svg'
  UNION ALL SELECT 9, 'fixed', 'Conclusion', 'DiagFixed', '', 0, 0, '', '', ''
  UNION ALL SELECT 10, 'notcleared', 'Conclusion', 'DiagNotCleared', '', 0, 0, '', '', '') s
ORDER BY t.ChartID, s.Seq;
DROP TABLE TpsCharts;

-- The coolant temperature sensor (every Weber system).
INSERT INTO Steps VALUES
  ('TC0117_Coolant', 'start', 'Instruction', 'DiagEctStart', '', 0, 0, '', 0, 'reading', '', ''),
  ('TC0117_Coolant', 'reading', 'Measure', 'DiagEctPlausible', 'CoolantTemp', -30, 130, '', 0,
   'warming', 'circuit', 'wd_coolant.svg'),
  ('TC0117_Coolant', 'warming', 'Question', 'DiagEctWarming', '', 0, 0, '', 0, 'code', 'sensor', ''),
  ('TC0117_Coolant', 'code', 'Code', 'DiagEctCode', '', 0, 0, 'P0117', 0, 'connector', 'notset', ''),
  ('TC0117_Coolant', 'clear', 'Clear', 'DiagClearStep', '', 0, 0, '', 0, 'fixed', 'notcleared', ''),
  ('TC0117_Coolant', 'connector', 'Instruction', 'DiagEctConnector', '', 0, 0, '', 0, 'clear', '',
   'wd_coolant.svg'),
  ('TC0117_Coolant', 'notset', 'Conclusion', 'DiagEctNotSet', '', 0, 0, '', 0, '', '', ''),
  ('TC0117_Coolant', 'circuit', 'Conclusion', 'DiagEctCircuit', '', 0, 0, '', 0, '', '',
   'wd_coolant.svg'),
  ('TC0117_Coolant', 'sensor', 'Conclusion', 'DiagEctSensor', '', 0, 0, '', 0, '', '', ''),
  ('TC0117_Coolant', 'fixed', 'Conclusion', 'DiagFixed', '', 0, 0, '', 0, '', '', ''),
  ('TC0117_Coolant', 'notcleared', 'Conclusion', 'DiagNotCleared', '', 0, 0, '', 0, '', '', '');

-- Setting the throttle sensor's closed position (special tests and the procedures list).
INSERT INTO Steps VALUES
  ('TPSInit_Procedure', 'start', 'Instruction', 'DiagTpsInitStart', '', 0, 0, '', 0, 'closed', '', ''),
  ('TPSInit_Procedure', 'closed', 'Measure', 'DiagTpsInitClosed', 'Throttle', 0, 5, '', 0,
   'done', 'adjust', 'wd_tps.svg'),
  ('TPSInit_Procedure', 'adjust', 'Conclusion', 'DiagTpsInitAdjust', '', 0, 0, '', 0, '', '',
   'wd_tps.svg'),
  ('TPSInit_Procedure', 'done', 'Conclusion', 'DiagTpsInitDone', '', 0, 0, '', 0, '', '', '');
