// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_info.h"

#include "database/diag_criteria.h"

namespace tolvar {

namespace {

int32_t bounded(const DiagField& field, int64_t low, int64_t high, int32_t otherwise) {
    const auto value = FieldWhole(field, low, high);
    return value ? static_cast<int32_t>(*value) : otherwise;
}

} // namespace

std::optional<ReflashInfo> ReadReflashInfo(const DiagDatabase& vehicles, int32_t vehicleId) {
    if (!vehicles.HasTable("ReflashInfo"))
        return std::nullopt;
    DiagRecordset row = vehicles.Query("ReflashInfo", "VehicleID = " + std::to_string(vehicleId));
    if (row.Eof())
        return std::nullopt;
    ReflashInfo info;
    info.VehicleID = vehicleId;
    info.Icon1 = FieldText(row.Field("Icon1"));
    info.Icon2 = FieldText(row.Field("Icon2"));
    info.Icon1Tag = FieldText(row.Field("Icon1Tag"));
    info.Icon2Tag = FieldText(row.Field("Icon2Tag"));
    info.Picture1 = FieldText(row.Field("Picture1"));
    info.Picture2 = FieldText(row.Field("Picture2"));
    info.IconStep = FieldInt32(row.Field("IconStep"));
    info.ProgramEnableTag = FieldText(row.Field("ProgramEnableTag"));
    info.FailedIdentTag = FieldText(row.Field("FailedIdentTag"));
    // The wait's time-out is a 16-bit value.
    info.VerifyTimeout = bounded(row.Field("VerifyTimeout"), 0, 32767, 0);
    info.TranslatePrefix = FieldText(row.Field("TranslatePrefix"));
    info.StartBlock = bounded(row.Field("startBlock"), 1, 32767, 1);
    info.EndBlock = bounded(row.Field("endBlock"), 0, 32767, 0);
    info.ChecksumMethod = FieldInt32(row.Field("ChecksumMethod"));
    info.CRCSize = FieldWhole(row.Field("CRCSize"), 0, INT32_MAX).value_or(0);
    info.DataDevice = FieldInt32(row.Field("dataDevice"));
    info.ReflashDevice = FieldInt32(row.Field("reflashDevice"));
    info.ReflashDatabase = FieldText(row.Field("ReflashDatabase"));
    info.RleByte = static_cast<uint8_t>(bounded(row.Field("rleByte"), 0, 255, 0xFF));
    return info;
}

bool PartNumberListed(const DiagDatabase& vehicles, int32_t vehicleId, const std::string& partNo) {
    if (!vehicles.HasTable("ReflashVerification"))
        return false;
    DiagRecordset rows =
        vehicles.Query("ReflashVerification", "VehicleID = " + std::to_string(vehicleId));
    // Quoted: a quote in the id cannot break the criterion, and an all-digit id stays text.
    try {
        rows.Find("ECUPartNo = " + QuotedCriteriaValue(partNo));
    } catch (const DiagError&) {
        return false;
    }
    return !rows.Eof();
}

} // namespace tolvar
