-- Vehicles the tool knows: the comm server kind (RMC 2 = clsEcu2000) and the device.
CREATE TABLE Vehicles (
  VehicleID INTEGER PRIMARY KEY, DiagNoCommsTag TEXT, NoCodesLink TEXT, NoCodesTag TEXT,
  QuickstartLink TEXT, Brand TEXT, STVector1 TEXT, Manual TEXT, RMC INTEGER,
  DiagnosticDB TEXT, ReflashDB TEXT, Device INTEGER, SystemID INTEGER, Splash TEXT);
INSERT INTO Vehicles (VehicleID, Brand, RMC, Device, SystemID) VALUES
  (1, 'Demo Weber-11', 2, 32, 1);
