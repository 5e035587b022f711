// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// One update of a reflash database: its image file and how to decode and check it.
struct ReflashFileRecord {
    std::string FileName; // trimmed
    std::string Title;    // trimmed
    int32_t Key1 = 0;     // the image file's two decode parameters
    int32_t Key2 = 0;
    uint32_t CheckValue = 0; // expected check value, also the controller's verify target
    double Date = 0;         // day count
};

// A decoded reflash database: version bytes, two reserved bytes, then 150-byte records.
struct ReflashDatabase {
    int Major = 0;
    int Minor = 0;
    std::vector<ReflashFileRecord> Records;
};

inline constexpr std::size_t kReflashHeaderLength = 4;
inline constexpr std::size_t kReflashRecordLength = 150;
// The newest major version this tool reads.
inline constexpr int kReflashMajorSupported = 1;

// The records of a decoded database; an incomplete last record is ignored. Nothing for data
// shorter than the header.
std::optional<ReflashDatabase> ParseReflashDatabase(const std::string& decoded);
// The decoded form of a database (the demo set is made with it).
std::string BuildReflashDatabase(const ReflashDatabase& database);

// A list entry: the title shown and the record it stands for, so that equal titles still
// choose their own record.
struct ReflashListEntry {
    std::string Title;
    std::size_t Record = 0;
};
// The entries of every record with a file name and a title, sorted by title.
std::vector<ReflashListEntry> ListedUpdates(const ReflashDatabase& database);

} // namespace tolvar
