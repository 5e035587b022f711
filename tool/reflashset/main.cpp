// SPDX-License-Identifier: GPL-3.0-or-later
// tolvar-reflashset: the demo's reflash file sets, made from the simulated controllers' own
// factory flash with a changed calibration, and one update archive.
//   tolvar-reflashset REFLASH_FOLDER ARCHIVE
#include "crc32.h"
#include "database/diag_decoder.h"
#include "kokusan_controller.h"
#include "reflash/reflash_database.h"
#include "reflash/run_length.h"
#include "weber_controller.h"

#include <zip.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tolvar::ReflashDatabase;
using tolvar::ReflashFileRecord;

constexpr uint8_t kFill = 0xFF;
constexpr std::size_t kPage = ecusim::WeberController::kPageSize;
// 2026-06-01 as a day count from 1899-12-30.
constexpr double kReleaseDay = 46174;

// A calibration change that shows: a new id text and an erased (all fill) table after it.
std::string changed(std::string flash, std::size_t at, const std::string& id) {
    flash.replace(at, id.size(), id);
    flash.replace(at + 0x100, 0x400, std::string(0x400, static_cast<char>(kFill)));
    return flash;
}

// The Weber image in the order its blocks are written: page 80, pages 82..87, page 81.
std::string weberImage(const std::string& flash) {
    return flash.substr(0, kPage) + flash.substr(2 * kPage) + flash.substr(kPage, kPage);
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

struct Update {
    std::string file;
    std::string title;
    std::string image;
    uint32_t check; // the controller's own verify value of the image
};

// Writes the coded images and the database of one vehicle family; the files' bytes by name.
std::vector<std::pair<std::string, std::string>> fileSet(const std::string& database, int minor,
                                                         const std::vector<Update>& updates) {
    std::vector<std::pair<std::string, std::string>> files;
    ReflashDatabase db;
    db.Major = 1;
    db.Minor = minor;
    int32_t key = 0x1F00;
    for (const Update& update : updates) {
        ReflashFileRecord record{update.file,    update.title, key,
                                 key ^ 0x5A5A5A, update.check, kReleaseDay};
        key += 0x101;
        files.emplace_back(
            update.file, tolvar::DiagDecoder::EncodeBytes(tolvar::CompressRuns(update.image, kFill),
                                                          record.Key1, record.Key2));
        db.Records.push_back(record);
    }
    files.emplace_back(database, tolvar::DiagDecoder::EncodeBytes(tolvar::BuildReflashDatabase(db),
                                                                  tolvar::kDatabaseKey1,
                                                                  tolvar::kDatabaseKey2));
    return files;
}

bool writeArchive(const fs::path& path,
                  const std::vector<std::pair<std::string, std::string>>& files) {
    std::error_code removed;
    fs::remove(path, removed);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : files) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // A reproducible build dates every entry at the source's date, not the build's; a
    // malformed date fails the archive.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        const char* end = epoch + std::strlen(epoch);
        long long seconds = 0;
        const auto parsed = std::from_chars(epoch, end, seconds);
        bool dated = parsed.ec == std::errc() && parsed.ptr == end;
        for (zip_int64_t i = 0; dated && i < zip_get_num_entries(archive, 0); ++i)
            dated = zip_file_set_mtime(archive, static_cast<zip_uint64_t>(i),
                                       static_cast<time_t>(seconds), 0) == 0;
        if (!dated) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// Why the folder and the archive cannot be made where asked, or "" when they can.
std::string wrongPlaces(const fs::path& folder, const fs::path& archive) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        return "REFLASH_FOLDER " + folder.string() + " is a file, not a folder";
    if (fs::is_directory(archive, error))
        return "ARCHIVE " + archive.string() + " is a folder, not a file";
    if (fs::create_directories(folder, error); error)
        return "cannot make " + folder.string() + ": " + error.message();
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "tolvar-reflashset: expected 2 arguments, got %d\n"
                     "usage: tolvar-reflashset REFLASH_FOLDER ARCHIVE\n",
                     argc - 1);
        return 2;
    }
    const fs::path folder = argv[1];
    if (const std::string wrong = wrongPlaces(folder, argv[2]); !wrong.empty()) {
        std::fprintf(stderr, "tolvar-reflashset: %s\n", wrong.c_str());
        return 1;
    }

    const ecusim::Bytes w11 = ecusim::WeberController(eculink::ecuWeber11).flashMemory();
    const ecusim::Bytes m7 = ecusim::WeberController(eculink::ecuWeberM7).flashMemory();
    const ecusim::Bytes kok = ecusim::KokusanController().flashMemory();
    // The Weber-11 verifies the CRC of its flash in address order; the Weber-M7 never sends
    // page 80, so its change lies in page 83; the Kokusan checks the CRC of what was written.
    const std::string w11New = changed(w11, 3 * kPage + 0x2000, "TOLVAR-SIM-CAL02");
    const std::string m7New = changed(m7, 3 * kPage + 0x2000, "CAL-M7-0043");
    const std::string kokNew = changed(kok, 0x4000, "NK250-CAL-0308");
    const std::string kokNext = changed(kok, 0x4000, "NK250-CAL-0309");

    std::vector<std::pair<std::string, std::string>> all;
    auto add = [&all](std::vector<std::pair<std::string, std::string>> files) {
        all.insert(all.end(), files.begin(), files.end());
    };
    add(fileSet("weber11.rfd", 0,
                {{"w11cal02.rfi", "TS 125/150 calibration 02 (idle 1450 rpm)", weberImage(w11New),
                  eculink::Crc32(w11New)},
                 {"w11cal01.rfi", "TS 125/150 factory calibration 01", weberImage(w11),
                  eculink::Crc32(w11)}}));
    add(fileSet(
        "weberm7.rfd", 0,
        {{"m7cal43.rfi", "TM 400 calibration 0043", weberImage(m7New), eculink::Crc32(m7New)}}));
    add(fileSet("kokusan.rfd", 0,
                {{"kok0308.rfi", "NK 250 calibration 03.08", kokNew, eculink::Crc32(kokNew)}}));
    for (const auto& [name, bytes] : all)
        if (!writeFile(folder / name, bytes)) {
            std::fprintf(stderr, "tolvar-reflashset: cannot write %s\n", name.c_str());
            return 1;
        }
    // The update archive brings a newer Kokusan set, named as a system that ignores case
    // would name it.
    const auto update =
        fileSet("KOKUSAN.RFD", 1,
                {{"KOK0309.RFI", "NK 250 calibration 03.09", kokNext, eculink::Crc32(kokNext)},
                 {"KOK0308.RFI", "NK 250 calibration 03.08", kokNew, eculink::Crc32(kokNew)}});
    if (!writeArchive(argv[2], update)) {
        std::fprintf(stderr, "tolvar-reflashset: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
