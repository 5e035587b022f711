// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace tolvar {

// Why an update archive was not installed; the number is shown after "RefUpdateError".
enum class ArchiveError : int {
    None = 0,
    CannotOpen = 1,
    UnsafeName = 2, // an absolute name or one that climbs out with ".."
    Link = 3,
    Encrypted = 4,
    TooLarge = 5,
    ReadFailed = 6,
    WriteFailed = 7,
};

struct ArchiveResult {
    ArchiveError Error = ArchiveError::None;
    std::string Entry; // the entry that failed, when one did
};

// Extracts a whole ZIP update archive into the folder: first into a temporary folder beside
// it, and only when every entry is out are the files moved in, replacing those whose names
// differ only in case. Nothing changes on failure. Entries that would leave the folder,
// links and encrypted entries are refused; sizes are capped.
ArchiveResult InstallUpdateArchive(const std::filesystem::path& archive,
                                   const std::filesystem::path& folder);

} // namespace tolvar
