-- Unit changes: the from-unit text in the formula stands for the value; arithmetic only.
CREATE TABLE Units (FromUnits TEXT, ToUnits TEXT, Formula TEXT);
INSERT INTO Units VALUES
  ('°C', '°F', '°C * 9 / 5 + 32'),
  ('°F', '°C', '(°F - 32) * 5 / 9'),
  ('kPa', 'psi', 'kPa * 0.1450377'),
  ('psi', 'kPa', 'psi / 0.1450377'),
  ('km/h', 'mph', 'km/h * 0.6213712'),
  ('mph', 'km/h', 'mph / 0.6213712'),
  ('bar', 'psi', 'bar * 14.50377'),
  ('psi', 'bar', 'psi / 14.50377'),
  ('l', 'gal', 'l * 0.2641720'),
  ('gal', 'l', 'gal / 0.2641720'),
  ('mm', 'in', 'mm / 25.4'),
  ('in', 'mm', 'in * 25.4');
