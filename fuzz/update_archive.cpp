// SPDX-License-Identifier: GPL-3.0-or-later
// An update archive installed into a reflash folder of its own. First byte: 0 installs
// without the set check, anything else checks the sets as the reflash screen does for the
// Kokusan; the rest is the archive. Whatever it holds, nothing lands beside the folder, no
// work folder is left behind, and a refused archive installs nothing.
#include "reflash/update_archive.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path workFolder() {
    std::string pattern = (fs::temp_directory_path() / "fuzz-update-archive-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

tolvar::ReflashInfo kokusan() {
    tolvar::ReflashInfo info;
    info.VehicleID = 6;
    info.ReflashDatabase = "kokusan.rfd";
    info.ChecksumMethod = 2;
    info.CRCSize = 0x10000;
    info.RleByte = 0xFF;
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    static const fs::path root = workFolder();
    const fs::path archive = root / "update.zip";
    const fs::path updates = root / "reflash";
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes + 1), static_cast<std::streamsize>(size - 1));
    fs::create_directories(updates);
    tolvar::ExtractedCheck check;
    if (bytes[0] != 0)
        check = [](const fs::path& extracted) {
            return tolvar::CheckExtractedSets(extracted, {}, {kokusan()}, 6);
        };
    const tolvar::ArchiveLimits limits{256, 1 << 20, 4 << 20};
    const tolvar::ArchiveResult result =
        tolvar::InstallUpdateArchive(archive, updates, check, {}, limits);
    int beside = 0;
    for (const auto& entry : fs::directory_iterator(root))
        beside += entry.path() != archive && entry.path() != updates;
    FUZZ_CHECK(beside == 0);
    if (result.Error != tolvar::ArchiveError::None)
        FUZZ_CHECK(fs::is_empty(updates));
    fs::remove_all(updates);
    return 0;
}
