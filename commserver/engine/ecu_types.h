// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ecu_enums.h"

#include <cstdint>
#include <string>

namespace eculink {

// Member-name lists for log texts: a prefix, "/", then "/"-terminated fields.
inline constexpr const char* kFlashModeNames =
    "flash/Idle/Busy/Ready/FailedPrep/FailedUnlock/FailedErase/FailedWrite/FailedVerify/"
    "FailedLowBatt/FailedNoPE/";
inline constexpr const char* kStatusNames =
    "ecu/Ready/NoCable/NoPower/NoCableOrPower/NoComm/CableDetected/Initializing/CommOK/CommLost/";
inline constexpr const char* kKindNames = "ecu/Faults/Flags/Data/Clear/Idle/";
inline constexpr const char* kDeviceNames =
    "ecu/MSE10/MSE11/Visteon/Ficht/Weber7A/Weber11/Kokusan/WeberM7/MBE/";

// The prefix followed by field number mode (from 0); the prefix alone when there is no such field.
std::string NameOf(int mode, const std::string& names);

// "ecuReady" … "ecuWrongECU", or "UnknownState".
std::string StatusName(int status);

} // namespace eculink
