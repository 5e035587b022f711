// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_database.h"

#include <algorithm>
#include <cstring>

namespace tolvar {

namespace {

// Record layout by byte offset: file name 0–29, title 30–129, the two keys 130–137, check value
// 138–141, and the date from 142 to the end of the 150-byte record.
constexpr std::size_t kNameLength = 30;
constexpr std::size_t kTitleAt = 30;
constexpr std::size_t kTitleLength = 100;
constexpr std::size_t kKeysAt = 130;
constexpr std::size_t kCheckAt = 138;
constexpr std::size_t kDateAt = 142;

// Leading trimming stops at the first character that is not a blank. Trailing trimming also drops
// NULs, so a name stored as "ABC\0\0" comes out "ABC". Text made only of blanks gives an empty
// string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // Blank padding, and NUL padding some writers use, both end the text.
    const auto last = text.find_last_not_of(std::string(" \t\r\n\0", 5));
    return text.substr(first, last - first + 1);
}

// Little-endian: the loop starts at the highest byte and shifts each one up, so bytes 01 02 03 04
// read as 0x04030201. The caller must supply four bytes from at.
uint32_t readLe32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

// The inverse of readLe32: byte k gets bits 8k to 8k+7, lowest byte first.
void writeLe32(std::string& bytes, std::size_t at, uint32_t value) {
    for (std::size_t k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// Text longer than length is cut and shorter text is padded with spaces. trimmed removes that
// padding again on parsing, so trailing blanks in a name do not survive a round trip.
std::string padded(const std::string& text, std::size_t length) {
    std::string field = text.substr(0, length);
    field.resize(length, ' ');
    return field;
}

} // namespace

std::optional<ReflashDatabase> ParseReflashDatabase(const std::string& decoded) {
    if (decoded.size() < kReflashHeaderLength)
        return std::nullopt;
    ReflashDatabase database;
    // Header bytes 2 and 3 are not read.
    database.Major = static_cast<uint8_t>(decoded[0]);
    database.Minor = static_cast<uint8_t>(decoded[1]);
    // Only whole records count: 4 + 2×150 + 10 bytes gives a count of 2, and the 10 extra bytes
    // are dropped.
    const std::size_t count = (decoded.size() - kReflashHeaderLength) / kReflashRecordLength;
    for (std::size_t n = 0; n < count; ++n) {
        const std::string raw =
            decoded.substr(kReflashHeaderLength + n * kReflashRecordLength, kReflashRecordLength);
        ReflashFileRecord record;
        record.FileName = trimmed(raw.substr(0, kNameLength));
        record.Title = trimmed(raw.substr(kTitleAt, kTitleLength));
        record.Key1 = static_cast<int32_t>(readLe32(raw, kKeysAt));
        record.Key2 = static_cast<int32_t>(readLe32(raw, kKeysAt + 4));
        record.CheckValue = readLe32(raw, kCheckAt);
        // The date's bytes are copied as they lie, in the host's double layout.
        std::memcpy(&record.Date, raw.data() + kDateAt, sizeof record.Date);
        database.Records.push_back(std::move(record));
    }
    return database;
}

std::string BuildReflashDatabase(const ReflashDatabase& database) {
    // The reserved header bytes 2 and 3 stay zero.
    std::string bytes(kReflashHeaderLength, '\0');
    bytes[0] = static_cast<char>(database.Major);
    bytes[1] = static_cast<char>(database.Minor);
    for (const ReflashFileRecord& record : database.Records) {
        // 30 + 100 + 20 zero bytes make 150. The keys, the check value and the date then overwrite
        // parts of the zero tail.
        std::string raw = padded(record.FileName, kNameLength) +
                          padded(record.Title, kTitleLength) +
                          std::string(kReflashRecordLength - kKeysAt, '\0');
        writeLe32(raw, kKeysAt, static_cast<uint32_t>(record.Key1));
        writeLe32(raw, kKeysAt + 4, static_cast<uint32_t>(record.Key2));
        writeLe32(raw, kCheckAt, record.CheckValue);
        std::memcpy(raw.data() + kDateAt, &record.Date, sizeof record.Date);
        bytes += raw;
    }
    return bytes;
}

std::vector<ReflashListEntry> ListedUpdates(const ReflashDatabase& database) {
    std::vector<ReflashListEntry> entries;
    for (std::size_t n = 0; n < database.Records.size(); ++n) {
        const ReflashFileRecord& record = database.Records[n];
        // Records lacking a file name or a title are left out. Each entry keeps its index into
        // Records.
        if (!record.FileName.empty() && !record.Title.empty())
            entries.push_back({record.Title, n});
    }
    // stable_sort keeps database order among equal titles: "B"(0), "A"(1), "B"(2) become A(1),
    // B(0), B(2).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.Title < b.Title; });
    return entries;
}

} // namespace tolvar
