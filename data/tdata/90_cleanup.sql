-- The build's helper tables are not part of the database.
DROP TABLE ItemDef;
DROP TABLE Layout;
