-- Texts of the tool by key, in US English.
CREATE TABLE "English US" (Tag TEXT PRIMARY KEY, Text TEXT);
INSERT INTO "English US" (Tag, Text) VALUES
  ('Ok', 'OK'), ('Cancel', 'Cancel'), ('Yes', 'Yes'), ('No', 'No'), ('Never', 'Never'),
  ('Connected.', 'Connected.'), ('Initializing...', 'Initializing...'),
  ('ScanningPorts', 'Scanning serial ports...'),
  ('Data Display', 'Data Display'), ('Comm Port', 'Comm Port'),
  ('Diagnostic Trouble Codes', 'Diagnostic Trouble Codes');
