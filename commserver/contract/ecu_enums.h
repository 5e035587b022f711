// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The enumerations both programs rely on (the comm server's D-Bus contract); their values
// are fixed.
namespace eculink {

enum ecuStatus : int32_t {
    ecuReady = 0,
    ecuNoCable = 1,
    ecuNoPower = 2,
    ecuNoCableOrPower = 3,
    ecuNoComm = 4,
    ecuCableDetected = 5,
    ecuInitializing = 6,
    ecuCommOK = 7,
    ecuCommLost = 8,
    ecuRunSwitchOff = 9,
    ecuFinished = 10,
    ecuWrongCable = 11,
    ecuNoSerialCable = 12,
    ecuNoVehicleCable = 13,
    ecuWrongECU = 14,
};

enum ecuKind : int32_t {
    ecuFaults = 0,
    ecuFlags = 1,
    ecuData = 2,
    ecuClear = 3,
    ecuIdle = 4,
};

// One bit per ECU type; the server compares a device for equality, never as a mask.
enum ecuDevices : int32_t {
    ecuNone = 0,
    ecuMSE10 = 1,
    ecuMSE11 = 2,
    ecuVisteon = 4,
    ecuFicht = 8,
    ecuWeber7A = 16,
    ecuWeber11 = 32,
    ecuKokusan = 64,
    ecuWeberM7 = 128,
    ecuMBE = 256,
    ecuPCM60s = 512,
    ecuPCM60r = 1024,
    ecuGenCAN = 2048,
    ecuRefCAN = 4096,
    ecuMilliPak = 8192,
    ecuDelphi = 16384,
};

enum FlashModes : int32_t {
    flashIdle = 0,
    flashBusy = 1,
    flashReady = 2,
    flashFailedPrep = 3,
    flashFailedUnlock = 4,
    flashFailedErase = 5,
    flashFailedWrite = 6,
    flashFailedVerify = 7,
    flashFailedLowBatt = 8,
    flashFailedNoPE = 9,
};

} // namespace eculink
