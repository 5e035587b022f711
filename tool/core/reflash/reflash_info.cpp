// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_info.h"

#include "database/diag_criteria.h"
#include "reflash/image_check.h"

#include <charconv>

namespace tolvar {

namespace {

// Returns otherwise whenever FieldWhole gives no value for the bounds low to high.
int32_t bounded(const DiagField& field, int64_t low, int64_t high, int32_t otherwise) {
    const auto value = FieldWhole(field, low, high);
    return value ? static_cast<int32_t>(*value) : otherwise;
}

// The method as a whole number; text such as "CRC-32" reads as no number at all (a number
// read would make it 0, the unchecked method).
int32_t checksumMethod(const DiagField& field) {
    const std::string text = FieldText(field);
    int32_t method = 0;
    // from_chars must use up the whole text: "12" gives 12, while "12 " or "CRC-32" stop early or
    // fail and give kUnreadableChecksumMethod.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), method);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return kUnreadableChecksumMethod;
    return method;
}

ReflashInfo rowInfo(const DiagRecordset& row) {
    ReflashInfo info;
    // ReadReflashInfo replaces this with the requested id; ReadEveryReflashInfo keeps the row's
    // own value.
    info.VehicleID = FieldInt32(row.Field("VehicleID"));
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
    // StartBlock is at least 1, since block n starts at byte (n-1) times the block size. A missing
    // or out-of-range value falls back to 1.
    info.StartBlock = bounded(row.Field("startBlock"), 1, 32767, 1);
    // When missing, EndBlock is 0, which is below StartBlock's floor of 1, so the workflow's
    // preparation refuses such a row.
    info.EndBlock = bounded(row.Field("endBlock"), 0, 32767, 0);
    info.ChecksumMethod = checksumMethod(row.Field("ChecksumMethod"));
    info.CRCSize = FieldWhole(row.Field("CRCSize"), 0, INT32_MAX).value_or(0);
    info.DataDevice = FieldInt32(row.Field("dataDevice"));
    info.ReflashDevice = FieldInt32(row.Field("reflashDevice"));
    info.ReflashDatabase = FieldText(row.Field("ReflashDatabase"));
    // A missing or out-of-range value gives 0xFF as the run marker.
    info.RleByte = static_cast<uint8_t>(bounded(row.Field("rleByte"), 0, 255, 0xFF));
    return info;
}

} // namespace

std::optional<ReflashInfo> ReadReflashInfo(const DiagDatabase& vehicles, int32_t vehicleId) {
    if (!vehicles.HasTable("ReflashInfo"))
        return std::nullopt;
    // Only the first row matching the id is read.
    DiagRecordset row = vehicles.Query("ReflashInfo", "VehicleID = " + std::to_string(vehicleId));
    if (row.Eof())
        return std::nullopt;
    ReflashInfo info = rowInfo(row);
    info.VehicleID = vehicleId;
    return info;
}

std::vector<ReflashInfo> ReadEveryReflashInfo(const DiagDatabase& vehicles) {
    std::vector<ReflashInfo> infos;
    if (!vehicles.HasTable("ReflashInfo"))
        return infos;
    // Each row becomes one entry, in the order the recordset yields them.
    for (DiagRecordset rows = vehicles.Query("ReflashInfo"); !rows.Eof(); rows.MoveNext())
        infos.push_back(rowInfo(rows));
    return infos;
}

bool PartNumberListed(const DiagDatabase& vehicles, int32_t vehicleId, const std::string& partNo) {
    if (!vehicles.HasTable("ReflashVerification"))
        return false;
    DiagRecordset rows =
        vehicles.Query("ReflashVerification", "VehicleID = " + std::to_string(vehicleId));
    // Quoted: a quote in the id cannot break the criterion, and an all-digit id stays text.
    try {
        // Find searches only this vehicle's rows. A criterion the database rejects throws
        // DiagError, which counts as not listed.
        rows.Find("ECUPartNo = " + QuotedCriteriaValue(partNo));
    } catch (const DiagError&) {
        return false;
    }
    // Standing at Eof after Find is read as no row carrying that part number.
    return !rows.Eof();
}

} // namespace tolvar
