// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reflash/reflash_folders.h"
#include "reflash/reflash_set.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tolvar {

// Why an update archive was not installed.
enum class ArchiveError : int {
    None = 0,
    CannotOpen = 1,
    UnsafeName = 2, // an absolute name or one that climbs out with ".."
    Link = 3,
    Encrypted = 4,
    TooLarge = 5,
    ReadFailed = 6,
    WriteFailed = 7,
    SetRefused = 8, // the sets it brings failed their check (ArchiveResult::Set says why)
};

struct ArchiveResult {
    ArchiveError Error = ArchiveError::None;
    std::string Entry; // the entry that failed, when one did
    SetCheck Set;
};

// What an archive may hold: entries, bytes of one file and bytes of all files, counted as
// they really come out (a stored size may lie).
struct ArchiveLimits {
    std::size_t Entries = 4096;
    uint64_t FileBytes = kMaxReflashFile;
    uint64_t TotalBytes = 4 * kMaxReflashFile;
};

// Checks what was extracted before anything of it is moved in.
using ExtractedCheck = std::function<SetCheck(const std::filesystem::path& extracted)>;
// Entries done of all; called from the thread that installs.
using ArchiveProgress = std::function<void(std::size_t done, std::size_t total)>;

// The text key that names the cause, and the key of the set's problem for SetRefused.
std::string ArchiveErrorKey(const ArchiveResult& result);

// Extracts a whole ZIP update archive into the folder: first into a temporary folder beside
// it; only when every entry is out and the check passed are the files swapped in, replacing
// those whose names differ only in case, and put back should the swap fail. Nothing changes
// on failure. Entries that would leave the folder, links and encrypted entries are refused.
ArchiveResult InstallUpdateArchive(const std::filesystem::path& archive,
                                   const std::filesystem::path& folder,
                                   const ExtractedCheck& check = {},
                                   const ArchiveProgress& progress = {},
                                   const ArchiveLimits& limits = {});

} // namespace tolvar
