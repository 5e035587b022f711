// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/update_archive.h"

#include "reflash/reflash_folders.h"

#include <zip.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace tolvar {

namespace fs = std::filesystem;

namespace {

constexpr zip_int64_t kMaxEntries = 4096;
constexpr zip_uint64_t kMaxTotal = 4 * kMaxReflashFile;
constexpr uint32_t kUnixTypeShift = 16;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's folders and file name, or nothing for a name that is absolute, climbs with
// "..", or names a drive; a backslash separates like a slash.
std::optional<std::vector<std::string>> safeParts(std::string name) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= name.size()) {
        const std::size_t slash = std::min(name.find('/', from), name.size());
        const std::string part = name.substr(from, slash - from);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        from = slash + 1;
    }
    return parts;
}

bool isLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> kUnixTypeShift) & S_IFMT) == S_IFLNK;
}

// The path under root for the parts, reusing names that exist already in another case.
fs::path placeNoCase(const fs::path& root, const std::vector<std::string>& parts) {
    fs::path at = root;
    for (const std::string& part : parts)
        at = FindNoCase(at, part).value_or(at / part);
    return at;
}

ArchiveResult extract(zip_t* archive, const fs::path& target) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > kMaxEntries)
        return {ArchiveError::TooLarge, {}};
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0)
            return {ArchiveError::ReadFailed, {}};
        const std::string name = stat.name ? stat.name : "";
        const auto parts = safeParts(name);
        if (!parts)
            return {ArchiveError::UnsafeName, name};
        if (isLink(archive, index))
            return {ArchiveError::Link, name};
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return {ArchiveError::Encrypted, name};
        if (parts->empty())
            continue;
        std::error_code error;
        if (name.back() == '/' || name.back() == '\\') {
            fs::create_directories(placeNoCase(target, *parts), error);
            if (error)
                return {ArchiveError::WriteFailed, name};
            continue;
        }
        if (stat.size > kMaxReflashFile || (total += stat.size) > kMaxTotal)
            return {ArchiveError::TooLarge, name};
        const std::vector<std::string> folders(parts->begin(), parts->end() - 1);
        const fs::path folder = placeNoCase(target, folders);
        fs::create_directories(folder, error);
        if (error)
            return {ArchiveError::WriteFailed, name};
        const fs::path file = placeNoCase(folder, {parts->back()});
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(archive, index, 0));
        if (!in)
            return {ArchiveError::ReadFailed, name};
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::array<char, 65536> buffer{};
        zip_uint64_t written = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
            if (got < 0)
                return {ArchiveError::ReadFailed, name};
            if (got == 0)
                break;
            // The stored size may lie; the cap holds for what really comes out.
            written += static_cast<zip_uint64_t>(got);
            if (written > kMaxReflashFile)
                return {ArchiveError::TooLarge, name};
            out.write(buffer.data(), got);
        }
        if (!out.good())
            return {ArchiveError::WriteFailed, name};
    }
    return {};
}

// Moves the extracted entries into the folder, replacing what differs only in case.
bool moveIn(const fs::path& from, const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const std::string name = entry.path().filename().string();
        if (auto old = FindNoCase(folder, name))
            fs::remove_all(*old, error);
        fs::rename(entry.path(), folder / name, error);
        if (error)
            return false;
    }
    return !error;
}

} // namespace

ArchiveResult InstallUpdateArchive(const fs::path& archive, const fs::path& folder) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!zip)
        return {ArchiveError::CannotOpen, {}};
    std::error_code error;
    fs::create_directories(folder, error);
    std::string pattern = (folder.parent_path() / ".reflash-update-XXXXXX").string();
    if (error || !mkdtemp(pattern.data()))
        return {ArchiveError::WriteFailed, {}};
    const fs::path temporary = pattern;
    ArchiveResult result = extract(zip.get(), temporary);
    if (result.Error == ArchiveError::None && !moveIn(temporary, folder))
        result.Error = ArchiveError::WriteFailed;
    fs::remove_all(temporary, error);
    return result;
}

} // namespace tolvar
