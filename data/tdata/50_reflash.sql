-- Reprogramming: how each vehicle's controller is reflashed, and the controller part
-- numbers an update may be written to.
CREATE TABLE ReflashInfo (
  VehicleID INTEGER, Icon1 TEXT, Icon2 TEXT, Icon1Tag TEXT, Icon2Tag TEXT, Picture1 TEXT,
  Picture2 TEXT, IconStep INTEGER, ProgramEnableTag TEXT, FailedIdentTag TEXT,
  VerifyTimeout INTEGER, TranslatePrefix TEXT, startBlock INTEGER, endBlock INTEGER,
  ChecksumMethod INTEGER, CRCSize INTEGER, dataDevice INTEGER, reflashDevice INTEGER,
  ReflashDatabase TEXT, rleByte INTEGER);
-- ChecksumMethod 3: the Weber controllers verify the CRC-32 of their flash in address order;
-- 2: the Kokusan checks the CRC-32 of the 64 KiB written.
INSERT INTO ReflashInfo VALUES
  (2, 'icon_battery.png', 'icon_key.png', 'RefIconBattery', 'RefIconKey', 'battery.png',
   'keyswitch.png', 5, '', 'RefFailedIdentWeber', 30000, 'W', 1, 32, 3, 524288, 32, 32,
   'weber11.rfd', 255),
  (3, 'icon_battery.png', 'icon_key.png', 'RefIconBattery', 'RefIconKey', 'battery.png',
   'keyswitch.png', 5, '', 'RefFailedIdentWeber', 30000, 'W', 1, 32, 3, 524288, 32, 32,
   'weber11.rfd', 255),
  (4, 'icon_battery.png', 'icon_key.png', 'RefIconBattery', 'RefIconKey', 'battery.png',
   'keyswitch.png', 5, '', 'RefFailedIdentWeber', 30000, 'W', 1, 32, 3, 524288, 128, 128,
   'weberm7.rfd', 255),
  (6, 'icon_battery.png', 'icon_plug.png', 'RefIconBattery', 'RefIconPlug', 'battery.png',
   'progplug.png', 3, 'RefProgramEnableKokusan', 'RefFailedIdentKokusan', 20000, 'K', 1, 16,
   2, 65536, 64, 64, 'kokusan.rfd', 255);
-- The part numbers are what the comm server reports as idCustomer after FlashIdent: the
-- Weber-11's boot code, the Weber-M7's calibration, and the Kokusan's hardware id after the
-- identification option byte 81 (which reaches the tool as the character U+0081).
CREATE TABLE ReflashVerification (VehicleID INTEGER, ECUPartNo TEXT);
INSERT INTO ReflashVerification VALUES
  (2, 'ME744-OTP'), (3, 'ME744-OTP'), (4, 'CAL-M7-0042'),
  (6, char(129) || 'EC8-2011-SDI');
