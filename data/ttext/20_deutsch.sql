-- Texts of the tool by key, in German: enough to show that the language setting works.
CREATE TABLE "Deutsch" (Tag TEXT PRIMARY KEY, Text TEXT);
INSERT INTO "Deutsch" (Tag, Text) VALUES
  ('Ok', 'OK'), ('Cancel', 'Abbrechen'), ('Yes', 'Ja'), ('No', 'Nein'), ('Never', 'Nie'),
  ('Connected.', 'Verbunden.'), ('Initializing...', 'Initialisierung...'),
  ('Data Display', 'Datenanzeige');
