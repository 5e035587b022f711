// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// The largest reflash file read: a database or a coded image.
inline constexpr std::size_t kMaxReflashFile = 16 * 1024 * 1024;

// Where reflash files are looked for, first match wins: the updates the technician installed
// (in the user's data folder, writable) before the set installed with the tool (read-only).
struct ReflashFolders {
    std::filesystem::path Updates;
    std::filesystem::path Installed;

    // The file of that name in the first folder that has it, names compared without case
    // (the archives come from a system that ignores case); nothing when none has it.
    std::optional<std::filesystem::path> Find(const std::string& name) const;
    // Its bytes; nothing when missing, unreadable or larger than kMaxReflashFile.
    std::optional<std::string> Read(const std::string& name) const;
};

// A reflash file's bytes; nothing when it is no regular file, unreadable or larger than
// kMaxReflashFile.
std::optional<std::string> ReadReflashFileAt(const std::filesystem::path& path);
// The name as compared without regard to case (ASCII letters folded to lower case).
std::string FoldCase(std::string name);
// The entry of a folder whose name equals name without regard to case.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& folder,
                                                const std::string& name);

} // namespace tolvar
