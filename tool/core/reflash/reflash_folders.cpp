// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_folders.h"

#include <fstream>
#include <iterator>

namespace tolvar {

namespace fs = std::filesystem;

// Only ASCII A–Z are folded. Every other byte, including UTF-8 sequences, compares unchanged.
std::string FoldCase(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

std::optional<fs::path> FindNoCase(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // An empty name, a missing folder or a folder error gives nothing rather than an exception.
    if (name.empty() || !fs::is_directory(folder, error))
        return std::nullopt;
    const std::string wanted = FoldCase(name);
    // With the error_code overload, a folder that cannot be opened gives an empty loop. The first
    // entry in iteration order whose folded name matches wins, so of two names differing only in
    // case, the one returned depends on that order.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (FoldCase(entry.path().filename().string()) == wanted)
            return entry.path();
    return std::nullopt;
}

std::optional<fs::path> ReflashFolders::Find(const std::string& name) const {
    // Updates is searched before Installed, and an empty path is skipped.
    for (const fs::path& folder : {Updates, Installed}) {
        if (folder.empty())
            continue;
        if (auto found = FindNoCase(folder, name)) {
            std::error_code error;
            // A match that is not a regular file, such as a directory, does not count, and the
            // search goes on to the next folder.
            if (fs::is_regular_file(*found, error))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ReflashFolders::Read(const std::string& name) const {
    const auto path = Find(name);
    return path ? ReadReflashFileAt(*path) : std::nullopt;
}

std::optional<std::string> ReadReflashFileAt(const fs::path& path) {
    std::error_code error;
    // On failure, file_size sets error and returns a value above the limit, so a size that cannot
    // be read also gives nothing.
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kMaxReflashFile || error)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof, which counts as success. A stream that stops before its end
    // does not.
    if (!in.good() && !in.eof())
        return std::nullopt;
    return bytes;
}

} // namespace tolvar
