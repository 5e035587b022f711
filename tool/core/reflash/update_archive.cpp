// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/update_archive.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tolvar {

namespace fs = std::filesystem;

namespace {

// For entries made on Unix, the mode bits sit in the high 16 bits of the external attributes.
// Shifted down, they compare with S_IFMT and S_IFLNK.
constexpr uint32_t kUnixTypeShift = 16;
constexpr std::size_t kReadChunk = 65536;

// zip_discard closes the archive opened read-only without writing anything back to it.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's folders and file name, or nothing for a name that is absolute, climbs with
// "..", or names a drive; a backslash separates like a slash.
std::optional<std::vector<std::string>> safeParts(std::string name) {
    // Backslashes are turned into slashes before any check, so "..\x" and "\x" are refused like
    // "../x" and "/x".
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // Any colon is refused, not only one after a drive letter.
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The loop also runs at the end of the name, so the part after the last slash is taken. For
    // example, "a//./b/" gives {a, b}, and "a/../b" is refused even though it would stay inside.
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

// When the attributes cannot be read, the entry is treated as not a link.
bool isLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> kUnixTypeShift) & S_IFMT) == S_IFLNK;
}

// Where the entries go: names that differ only in case are one file or folder, the first
// spelling wins. Remembered by folded path, so each entry costs its own length, never a
// look through what came before.
class Placement {
public:
    explicit Placement(fs::path root) : root_(std::move(root)) {}

    // Each prefix is remembered with the path of its first spelling. Later parts are then joined
    // to that path. For example, "Set/a.bin" and then "SET/b.bin" give root/Set/a.bin and
    // root/Set/b.bin.
    fs::path Place(const std::vector<std::string>& parts) {
        fs::path at = root_;
        std::string key;
        for (const std::string& part : parts) {
            key += '/' + FoldCase(part);
            at = placed_.try_emplace(key, at / part).first->second;
        }
        return at;
    }

private:
    fs::path root_;
    std::unordered_map<std::string, fs::path> placed_;
};

class Extraction {
public:
    Extraction(zip_t* archive, const fs::path& target, const ArchiveLimits& limits)
        : archive_(archive), placement_(target), limits_(limits) {}

    // A negative count means the entries could not be counted, and it is reported as TooLarge.
    // Progress is reported after each entry is finished, as (done, total).
    ArchiveResult Run(const ArchiveProgress& progress) {
        const zip_int64_t count = zip_get_num_entries(archive_, 0);
        if (count < 0 || static_cast<uint64_t>(count) > limits_.Entries)
            return {ArchiveError::TooLarge, {}, {}};
        const auto entries = static_cast<std::size_t>(count);
        for (std::size_t i = 0; i < entries; ++i) {
            if (ArchiveResult result = entry(i); result.Error != ArchiveError::None)
                return result;
            if (progress)
                progress(i + 1, entries);
        }
        return {};
    }

private:
    // The name, link and encryption checks all come before anything is written. An entry that
    // folds to no parts, such as "./", is skipped without an error.
    ArchiveResult entry(std::size_t i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive_, index, 0, &stat) != 0)
            return {ArchiveError::ReadFailed, {}, {}};
        const std::string name = stat.name ? stat.name : "";
        const auto parts = safeParts(name);
        if (!parts)
            return {ArchiveError::UnsafeName, name, {}};
        if (isLink(archive_, index))
            return {ArchiveError::Link, name, {}};
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return {ArchiveError::Encrypted, name, {}};
        if (parts->empty())
            return {};
        std::error_code error;
        if (name.back() == '/' || name.back() == '\\') {
            fs::create_directories(placement_.Place(*parts), error);
            return error ? ArchiveResult{ArchiveError::WriteFailed, name, {}} : ArchiveResult{};
        }
        // The stated size is only used to refuse an entry early. copy counts the real bytes again.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limits_.FileBytes)
            return {ArchiveError::TooLarge, name, {}};
        const fs::path file = placement_.Place(*parts);
        fs::create_directories(file.parent_path(), error);
        if (error)
            return {ArchiveError::WriteFailed, name, {}};
        return copy(index, name, file);
    }

    // The entry's bytes into the file, counted as they come: the cap holds for what really
    // comes out, whatever the archive says the sizes are.
    ArchiveResult copy(zip_uint64_t index, const std::string& name, const fs::path& file) {
        // Two entries that differ only in case are placed at the same path. Because the file is
        // truncated, the later entry's bytes replace the earlier ones.
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(archive_, index, 0));
        if (!in)
            return {ArchiveError::ReadFailed, name, {}};
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::vector<char> buffer(kReadChunk);
        uint64_t written = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
            if (got < 0)
                return {ArchiveError::ReadFailed, name, {}};
            if (got == 0)
                break;
            const auto n = static_cast<uint64_t>(got);
            written += n;
            total_ += n;
            // The cap is checked before the chunk is written. A refused entry leaves a partial
            // file, but only in the temporary folder, which is removed afterwards.
            if (written > limits_.FileBytes || total_ > limits_.TotalBytes)
                return {ArchiveError::TooLarge, name, {}};
            out.write(buffer.data(), got);
        }
        out.close();
        // Checking the stream after close catches a file that never opened, as well as a failed
        // write or flush.
        if (!out)
            return {ArchiveError::WriteFailed, name, {}};
        return {};
    }

    zip_t* archive_;
    Placement placement_;
    // This is a reference, so the limits passed in must outlive the extraction.
    const ArchiveLimits& limits_;
    // The total is counted over all entries, so TotalBytes caps the whole archive.
    uint64_t total_ = 0;
};

// Moves the extracted entries into the folder as one swap: an entry they replace (its name
// differing at most in case) is set aside first, and should any move fail everything goes
// back as it was.
bool swapIn(const fs::path& from, const fs::path& folder, const fs::path& aside) {
    // Only the top-level entries are compared and moved. An incoming folder replaces the old
    // folder whole, while old entries that the archive does not bring stay in place.
    std::error_code error;
    std::unordered_map<std::string, fs::path> present;
    for (const auto& entry : fs::directory_iterator(folder, error))
        present.emplace(FoldCase(entry.path().filename().string()), entry.path());
    std::vector<fs::path> incoming;
    for (const auto& entry : fs::directory_iterator(from, error))
        incoming.push_back(entry.path());
    if (error)
        return false;
    std::vector<std::pair<fs::path, fs::path>> setAside;
    std::vector<fs::path> movedIn;
    // Entries that were moved in are removed first, which frees their names. Then the set-aside
    // originals are renamed back.
    auto rollBack = [&] {
        std::error_code ignored;
        for (const fs::path& moved : movedIn)
            fs::remove_all(moved, ignored);
        for (const auto& [original, kept] : setAside)
            fs::rename(kept, original, ignored);
        return false;
    };
    for (const fs::path& entry : incoming) {
        const std::string name = entry.filename().string();
        if (auto old = present.find(FoldCase(name)); old != present.end()) {
            // The old entry keeps its own spelling in the aside folder. The incoming entry then
            // goes in under the archive's spelling.
            const fs::path kept = aside / old->second.filename();
            fs::rename(old->second, kept, error);
            if (error)
                return rollBack();
            setAside.emplace_back(old->second, kept);
        }
        fs::rename(entry, folder / name, error);
        if (error)
            return rollBack();
        movedIn.push_back(folder / name);
    }
    return true;
}

// A new folder beside the target for work in progress; empty when none could be made.
fs::path besides(const fs::path& folder, const std::string& what) {
    // mkdtemp fills in the XXXXXX in place. Because the folder is made beside the target, the
    // later renames stay on the same file system.
    std::string pattern = (folder.parent_path() / (".reflash-" + what + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

} // namespace

// None yields an empty key.
std::string ArchiveErrorKey(const ArchiveResult& result) {
    switch (result.Error) {
    case ArchiveError::None:
        break;
    case ArchiveError::CannotOpen:
        return "RefArchiveUnreadable";
    case ArchiveError::UnsafeName:
        return "RefArchiveUnsafeName";
    case ArchiveError::Link:
        return "RefArchiveLink";
    case ArchiveError::Encrypted:
        return "RefArchiveEncrypted";
    case ArchiveError::TooLarge:
        return "RefArchiveTooLarge";
    case ArchiveError::ReadFailed:
        return "RefArchiveDamaged";
    case ArchiveError::WriteFailed:
        return "RefArchiveWriteFailed";
    case ArchiveError::SetRefused:
        // Within an archive a list that is not there means the archive is not for here.
        if (result.Set.Problem == SetProblem::ListMissing ||
            result.Set.Problem == SetProblem::ListEmpty)
            return "RefArchiveNoSet";
        return SetProblemKey(result.Set.Problem);
    }
    return {};
}

// The steps run in order: open, create the folder, extract to temporary, check, and swap in. The
// check runs only when extraction succeeded and a check was given.
ArchiveResult InstallUpdateArchive(const fs::path& archive, const fs::path& folder,
                                   const ExtractedCheck& check, const ArchiveProgress& progress,
                                   const ArchiveLimits& limits) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!zip)
        return {ArchiveError::CannotOpen, {}, {}};
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path temporary = error ? fs::path() : besides(folder, "update");
    if (temporary.empty())
        return {ArchiveError::WriteFailed, {}, {}};
    ArchiveResult result = Extraction(zip.get(), temporary, limits).Run(progress);
    if (result.Error == ArchiveError::None && check) {
        result.Set = check(temporary);
        if (!result.Set.Good())
            result.Error = ArchiveError::SetRefused;
    }
    if (result.Error == ArchiveError::None) {
        // Without an aside folder nothing is swapped. After a successful swap, the aside folder
        // holds only the replaced entries, and it is then deleted.
        const fs::path aside = besides(folder, "replaced");
        if (aside.empty() || !swapIn(temporary, folder, aside))
            result.Error = ArchiveError::WriteFailed;
        if (!aside.empty())
            fs::remove_all(aside, error);
    }
    // The temporary folder is removed on every path after it was made. On success, nothing is left
    // in it.
    fs::remove_all(temporary, error);
    return result;
}

} // namespace tolvar
