-- Trouble codes per vehicle. CSTag is the code's token in the comm server's fault list;
-- Phrase and DetailTag are text keys; ChartID names the diagnostic chart of the code.
CREATE TABLE TCs (
  VehicleID INTEGER, Phrase TEXT, CSTag TEXT, PCode TEXT, BlinkCode TEXT, DetailTag TEXT,
  WDFileName TEXT, ChartID TEXT, ManualLink TEXT);
CREATE TABLE CodeDef (
  Family TEXT, Phrase TEXT, CSTag TEXT, PCode TEXT, BlinkCode TEXT, DetailTag TEXT,
  WDFileName TEXT, ChartID TEXT, ManualLink TEXT);
INSERT INTO CodeDef VALUES
  ('Weber', 'TC_TpsHigh', '1202', 'P1202', '12', 'TCD_TpsHigh', 'wd_tps.svg', 'TC1202_Throttle', 'codes.htm#P1202'),
  ('Weber', 'TC_O2Slow', '3501', 'P3501', '35', 'TCD_O2Slow', 'wd_o2.svg', 'TC3501_Oxygen', 'codes.htm#P3501'),
  ('Weber', 'TC_CoolantLow', '0117', 'P0117', '17', 'TCD_CoolantLow', 'wd_coolant.svg', 'TC0117_Coolant', 'codes.htm#P0117'),
  ('Weber', 'TC_BatteryLow', '0562', 'P0562', '56', 'TCD_BatteryLow', '', 'TC0562_Battery', ''),
  ('Weber7', 'TC_TpsLow', '0122', 'P0122', '22', 'TCD_TpsLow', 'wd_tps.svg', 'TC0122_Throttle', 'codes.htm#P0122'),
  ('Weber7', 'TC_O2Circuit', '0135', 'P0135', '35', 'TCD_O2Circuit', 'wd_o2.svg', 'TC0135_Oxygen', 'codes.htm#P0135'),
  ('Weber7', 'TC_CoolantLow', '0117', 'P0117', '17', 'TCD_CoolantLow', 'wd_coolant.svg', 'TC0117_Coolant', 'codes.htm#P0117'),
  ('Kokusan', 'TC_CrankSensor', '1303', 'P1303', '13', 'TCD_CrankSensor', 'wd_crank.svg', 'TC1303_Crank', 'codes.htm#P1303'),
  ('Kokusan', 'TC_InjectorCircuit', '2105', 'P2105', '21', 'TCD_InjectorCircuit', 'wd_injector.svg', 'TC2105_Injector', 'codes.htm#P2105'),
  ('Kokusan', 'TC_BatteryLow', '0562', 'P0562', '56', 'TCD_BatteryLow', '', 'TC0562_Battery', ''),
  ('MSE11', 'TC_TpsNotLearned', '02151E', 'P2151', '', 'TCD_TpsNotLearned', '', '', ''),
  ('MSE11', 'TC_IdleNotLearned', '02111E', 'P2111', '', 'TCD_IdleNotLearned', '', '', ''),
  ('Visteon', 'TC_OverTemp', '0217', 'P0217', '', 'TCD_OverTemp', '', '', ''),
  ('Visteon', 'TC_BatteryLow', '0562', 'P0562', '', 'TCD_BatteryLow', '', '', ''),
  ('Visteon', 'TC_GenOverload', '1520', 'P1520', '', 'TCD_GenOverload', '', '', '');
INSERT INTO TCs
SELECT v.VehicleID, c.Phrase, c.CSTag, c.PCode, c.BlinkCode, c.DetailTag, c.WDFileName,
  c.ChartID, c.ManualLink
FROM Vehicles v JOIN CodeDef c ON c.Family = CASE
  WHEN v.Device IN (16, 32) THEN 'Weber'
  WHEN v.Device IN (128, 16384) THEN 'Weber7'
  WHEN v.Device = 64 THEN 'Kokusan'
  WHEN v.SystemID = 7 THEN 'MSE11'
  WHEN v.Device = 4 THEN 'Visteon' END
ORDER BY v.VehicleID, c.rowid;
DROP TABLE CodeDef;

-- The diagnostic charts offered for each vehicle (in its diagnostic database).
CREATE TABLE VehIndCharts (VehicleID INTEGER, ChartID TEXT);
INSERT INTO VehIndCharts
SELECT VehicleID, ChartID FROM TCs WHERE VehicleID IN (1, 2, 3, 4)
UNION ALL SELECT VehicleID, 'TPSInit_Procedure' FROM Vehicles WHERE VehicleID IN (1, 2, 3, 4)
UNION ALL SELECT VehicleID, 'NoStart_Procedure' FROM Vehicles WHERE VehicleID IN (1, 2, 3, 4);
