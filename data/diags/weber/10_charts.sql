-- Diagnostic charts of the Weber vehicles. The row VERSION carries the file's version in
-- its Type.
CREATE TABLE Charts (ChartID TEXT, Type TEXT, Title TEXT);
INSERT INTO Charts VALUES
  ('VERSION', '3', 'Demo charts'),
  ('TPSInit', 'Procedure', 'TPSInit_Procedure'),
  ('TPSInit_Procedure', 'Procedure', 'TPSInit_Procedure'),
  ('NoStart_Procedure', 'Procedure', 'NoStart_Procedure'),
  ('TC1202_Throttle', 'Code', 'TC1202_Throttle'),
  ('TC3501_Oxygen', 'Code', 'TC3501_Oxygen'),
  ('TC0117_Coolant', 'Code', 'TC0117_Coolant'),
  ('TC0562_Battery', 'Code', 'TC0562_Battery'),
  ('TC0122_Throttle', 'Code', 'TC0122_Throttle'),
  ('TC0135_Oxygen', 'Code', 'TC0135_Oxygen');
