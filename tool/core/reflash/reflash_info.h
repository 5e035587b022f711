// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// How a vehicle's controller is reflashed: its "ReflashInfo" row.
struct ReflashInfo {
    int32_t VehicleID = 0;
    std::string Icon1, Icon2, Icon1Tag, Icon2Tag, Picture1, Picture2;
    int32_t IconStep = 0; // bit s-1: the icon frames show at step s
    std::string ProgramEnableTag;
    std::string FailedIdentTag;
    int32_t VerifyTimeout = 0; // ms, 0 = none
    std::string TranslatePrefix;
    int32_t StartBlock = 1;
    int32_t EndBlock = 0;
    int32_t ChecksumMethod = 0; // kUnreadableChecksumMethod when the row's value is no number
    int64_t CRCSize = 0;
    int32_t DataDevice = 0;
    int32_t ReflashDevice = 0;
    std::string ReflashDatabase;
    uint8_t RleByte = 0xFF;
};

// The vehicle's row; nothing when it has none.
std::optional<ReflashInfo> ReadReflashInfo(const DiagDatabase& vehicles, int32_t vehicleId);
// Every vehicle's row, for checking an update archive's sets against their vehicles.
std::vector<ReflashInfo> ReadEveryReflashInfo(const DiagDatabase& vehicles);
// The controller's part number (as the server reports it) is one an update may be written to.
bool PartNumberListed(const DiagDatabase& vehicles, int32_t vehicleId, const std::string& partNo);

} // namespace tolvar
