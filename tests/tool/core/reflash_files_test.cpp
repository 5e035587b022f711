// SPDX-License-Identifier: GPL-3.0-or-later
// The reflash file set: run-length coded images, the database, the image checks and the
// update archive, with good, truncated and hostile input.
#include "crc32.h"
#include "database/diag_database.h"
#include "database/diag_decoder.h"
#include "reflash/image_check.h"
#include "reflash/reflash_database.h"
#include "reflash/reflash_folders.h"
#include "reflash/reflash_info.h"
#include "reflash/reflash_set.h"
#include "reflash/run_length.h"
#include "reflash/update_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Builds a byte string from small integers, each narrowed to one char, so the cases below can
// write binary data such as 0xFF as plain numbers.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Each case gives the coded input and the expected expansion, with std::nullopt meaning a refused
// file; the cases show that a marker is four fill bytes followed by a four-byte count read high
// byte first, so in "a run" 1, marker, 0 0 0 5, 2 expands to 1, five 0xFF bytes, then 2.
TEST(RunLength, ExpandsMarkersAndRefusesDamagedFiles) {
    struct Case {
        const char* what;
        std::string coded;
        std::optional<std::string> expanded;
    };
    // Three fill bytes are one short of a marker, so they must pass through untouched wherever
    // they stand.
    const std::string f3 = bytes({0xFF, 0xFF, 0xFF});
    const std::vector<Case> cases{
        {"literal bytes", bytes({1, 2, 3}), bytes({1, 2, 3})},
        {"a run", bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5, 2}),
         bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2})},
        {"count 0 expands to nothing", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 7}), bytes({7})},
        {"three fill bytes stay literal", f3 + bytes({9}), f3 + bytes({9})},
        {"three fill bytes at the end", bytes({9}) + f3, bytes({9}) + f3},
        {"a marker without its count", bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1}), std::nullopt},
        {"a marker at the very end", bytes({0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt},
        {"a count beyond the cap", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         std::nullopt},
    };
    // The fill byte 0xFF is passed explicitly and the default cap applies; a count of 0xFFFFFFFF
    // must exceed it.
    for (const Case& c : cases)
        EXPECT_EQ(ExpandRuns(c.coded, 0xFF), c.expanded) << c.what;
    // Many small runs that add up past the cap are as damaged as one huge one.
    std::string many;
    // Each piece is a marker with count 0x00004000, so three pieces expand to 0xC000 bytes in all.
    for (int i = 0; i < 3; ++i)
        many += bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x40, 0});
    // A cap of 0x8000 refuses the 0xC000 total, while a cap exactly equal to it passes, so
    // reaching the cap is allowed.
    EXPECT_EQ(ExpandRuns(many, 0xFF, 0x8000), std::nullopt);
    EXPECT_EQ(ExpandRuns(many, 0xFF, 0xC000)->size(), 0xC000u);
}

// The image mixes three literal fill bytes, a 1000-byte run and exactly four trailing fill bytes
// (marker length), so compression must keep each case apart and still expand back to the same
// bytes.
TEST(RunLength, CompressedImagesExpandToThemselves) {
    std::string image = bytes({1, 0xFF, 0xFF, 0xFF, 2}) + std::string(1000, '\xFF') + bytes({3});
    image += std::string(4, '\xFF');
    const std::string coded = CompressRuns(image, 0xFF);
    // Fewer than 40 coded bytes for over 1000 input bytes shows the long run really became a
    // marker.
    EXPECT_LT(coded.size(), 40u);
    EXPECT_EQ(ExpandRuns(coded, 0xFF), image);
}

// Builds a one-record database and drops its header, leaving only the record's bytes so a case can
// append records after a hand-written header.
std::string record(const std::string& name, const std::string& title, uint32_t check) {
    ReflashDatabase one;
    one.Records.push_back({name, title, 1, 2, check, 0});
    return BuildReflashDatabase(one).substr(kReflashHeaderLength);
}

TEST(ReflashDatabaseFile, ParsesGoodTruncatedAndHostileData) {
    // Header bytes 1 and 2 come back as Major and Minor at the end of the test.
    const std::string header = bytes({1, 2, 0, 0});
    const std::string a = record("a.rfi", "Update A", 0xA);
    // The padded title is expected back trimmed as "Update B", and a title of spaces becomes
    // empty.
    const std::string b = record("b.rfi", "  Update B  ", 0xB);
    struct Case {
        const char* what;
        std::string data;
        std::optional<std::vector<std::string>> titles;
    };
    const std::vector<Case> cases{
        {"two records", header + a + b, std::vector<std::string>{"Update A", "Update B"}},
        {"header only", header, std::vector<std::string>{}},
        {"shorter than the header", bytes({1, 0}), std::nullopt},
        // 149 of 150 bytes: more than half a record, yet nothing to read it from.
        {"a partial last record is ignored", header + a + b.substr(0, 149),
         std::vector<std::string>{"Update A"}},
        {"a blank title", header + record("c.rfi", "   ", 0), std::vector<std::string>{""}},
    };
    // A parse must succeed exactly when the case lists titles; the titles are compared only for
    // parses that succeed.
    for (const Case& c : cases) {
        const auto parsed = ParseReflashDatabase(c.data);
        ASSERT_EQ(parsed.has_value(), c.titles.has_value()) << c.what;
        if (!parsed)
            continue;
        std::vector<std::string> titles;
        for (const auto& r : parsed->Records)
            titles.push_back(r.Title);
        EXPECT_EQ(titles, *c.titles) << c.what;
    }
    // Records are kept in file order, so b comes first here, with its file name and check value
    // intact.
    const auto parsed = ParseReflashDatabase(header + b + a);
    EXPECT_EQ(parsed->Major, 1);
    EXPECT_EQ(parsed->Minor, 2);
    EXPECT_EQ(parsed->Records[0].FileName, "b.rfi");
    EXPECT_EQ(parsed->Records[0].CheckValue, 0xBu);
}

// Records without a file name or without a title are left out, which leaves three; the two titled
// "Same" must each point at their own record index, 0 and 4, after sorting.
TEST(ReflashDatabaseFile, TheListSortsTitlesAndKeepsEachEntrysOwnRecord) {
    ReflashDatabase db;
    db.Records = {{"z.rfi", "Same", 0, 0, 1, 0},
                  {"", "No file", 0, 0, 2, 0},
                  {"x.rfi", "", 0, 0, 3, 0},
                  {"a.rfi", "Earlier", 0, 0, 4, 0},
                  {"y.rfi", "Same", 0, 0, 5, 0}};
    // Sorted by title, "Earlier" comes first and the two "Same" entries follow.
    const auto entries = ListedUpdates(db);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Title, "Earlier");
    EXPECT_EQ(entries[1].Record, 0u);
    EXPECT_EQ(entries[2].Record, 4u);
}

// The 0x80000-byte image varies with each byte's position and with its 512-byte block, so a moved
// or skipped range changes the result.
TEST(ImageCheck, EachMethodCoversItsBytes) {
    std::string image(0x80000, '\0');
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 31 + (i >> 9));
    // Page sums skip page 28 below 8000 and 8080..80FF.
    const ImageCheck sums = CheckImage(1, image, 0);
    // Bytes 0x100 and 0x8090 fall in the ranges method 1 skips, so flipping them must leave the
    // sum unchanged; flipping 0x8100 must change it.
    std::string touched = image;
    touched[0x100] ^= 1;
    touched[0x8090] ^= 1;
    EXPECT_EQ(CheckImage(1, touched, 0).Computed, sums.Computed);
    touched[0x8100] ^= 1;
    EXPECT_NE(CheckImage(1, touched, 0).Computed, sums.Computed);
    // The address order: page 80, the last page (81), then 82..87.
    const std::string ordered =
        image.substr(0, 0x10000) + image.substr(0x70000) + image.substr(0x10000, 0x60000);
    EXPECT_EQ(CheckImage(3, image, 0).Computed, eculink::Crc32(ordered));
    // Method 2 runs a CRC-32 over the first CRCSize bytes, 100 here.
    EXPECT_EQ(CheckImage(2, image, 100).Computed, eculink::Crc32(image.substr(0, 100)));
    EXPECT_EQ(CheckImage(0, image, 0).Result, ImageCheck::NoCheck);
    EXPECT_EQ(CheckImage(7, image, 0).Result, ImageCheck::UnknownMethod);
    // 0x3FFFF bytes is one short of 256 KiB, too short for methods 1 and 3; method 2 is too short
    // with 99 bytes when 100 are asked for.
    for (int method : {1, 3})
        EXPECT_EQ(CheckImage(method, image.substr(0, 0x3FFFF), 0).Result, ImageCheck::TooShort);
    EXPECT_EQ(CheckImage(2, image.substr(0, 99), 100).Result, ImageCheck::TooShort);
}

// The vehicle database's ChecksumMethod as the reflash configuration reads it: anything but a
// method's number (text such as "CRC-32" above all) lets no image through.
TEST(ReflashInfoRow, AChecksumMethodThatIsNoMethodLetsNoImageThrough) {
    // A 64-byte image matches the CRCSize of 64 stored in each row below.
    const std::string image(64, '\x5A');
    struct Case {
        const char* stored;
        ImageCheck::Outcome outcome;
    };
    const std::vector<Case> cases{
        {"2", ImageCheck::Value},
        {"'2'", ImageCheck::Value},
        {"0", ImageCheck::NoCheck},
        {"'CRC-32'", ImageCheck::UnknownMethod},
        {"NULL", ImageCheck::UnknownMethod},
        {"2.5", ImageCheck::UnknownMethod},
        {"9", ImageCheck::UnknownMethod},
        {"-1", ImageCheck::UnknownMethod},
    };
    // Each case builds a fresh in-memory database whose ChecksumMethod column takes the SQL
    // literal as written, so quoted text, NULL, a fraction or a negative number reach the reader
    // exactly as stored.
    for (const Case& c : cases) {
        DiagDatabase vehicles;
        DiagLoader::Load(
            DiagLoader::BuildImage({
                "CREATE TABLE ReflashInfo (VehicleID INTEGER, Icon1 TEXT, Icon2 TEXT, "
                "Icon1Tag TEXT, Icon2Tag TEXT, Picture1 TEXT, Picture2 TEXT, IconStep INTEGER, "
                "ProgramEnableTag TEXT, FailedIdentTag TEXT, VerifyTimeout INTEGER, "
                "TranslatePrefix TEXT, startBlock INTEGER, endBlock INTEGER, "
                "ChecksumMethod INTEGER, CRCSize INTEGER, dataDevice INTEGER, "
                "reflashDevice INTEGER, ReflashDatabase TEXT, rleByte INTEGER);",
                std::string("INSERT INTO ReflashInfo VALUES (6, '', '', '', '', '', '', 0, '', "
                            "'', 0, '', 1, 16, ") +
                    c.stored + ", 64, 64, 64, 'set.rfd', 255);",
            }),
            vehicles, true);
        // The row must be read in every case; a bad method only shows as the outcome of
        // CheckImage, and the quoted '2' still counts as method 2.
        const auto info = ReadReflashInfo(vehicles, 6);
        ASSERT_TRUE(info) << c.stored;
        EXPECT_EQ(CheckImage(info->ChecksumMethod, image, info->CRCSize).Result, c.outcome)
            << c.stored;
    }
}

// Each test works in its own folder under the temp directory, named with the run's random seed and
// the test's name, and emptied before and after it.
class UpdateArchive : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("reflash-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "updates");
    }
    void TearDown() override { fs::remove_all(root); }

    // Setting link makes Archive mark the entry as a symbolic link whose content is the link's
    // target.
    struct Entry {
        std::string name;
        std::string content;
        bool link = false;
    };
    // Writes update.zip with libzip, replacing any earlier one; the sources are not owned by
    // libzip and are read at zip_close, so the entries must live until then.
    fs::path Archive(const std::vector<Entry>& entries) {
        const fs::path path = root / "update.zip";
        fs::remove(path);
        int error = 0;
        zip_t* zip = zip_open(path.c_str(), ZIP_CREATE, &error);
        for (const Entry& e : entries) {
            zip_source_t* source = zip_source_buffer(zip, e.content.data(), e.content.size(), 0);
            const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, 0);
            // Under the Unix host convention the high 16 bits of the external attributes hold the
            // file mode, here a symbolic link.
            if (e.link)
                zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                                 ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
        }
        zip_close(zip);
        return path;
    }
    std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lists every path under root relative to it, except the archive, sorted, so an untouched
    // install shows only "updates".
    std::vector<std::string> Names() {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.path().filename() != "update.zip")
                found.push_back(fs::relative(e.path(), root).string());
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path root;
};

// Each case puts a good entry first and a hostile one second; nothing may be written, not even the
// good entry, and the refused entry's name must come back as stored.
TEST_F(UpdateArchive, HostileEntriesInstallNothing) {
    struct Case {
        const char* what;
        Entry hostile;
        ArchiveError error;
    };
    const std::vector<Case> cases{
        {"climbs out", {"../x", "evil"}, ArchiveError::UnsafeName},
        {"climbs out of a folder", {"sub/../../x", "evil"}, ArchiveError::UnsafeName},
        {"absolute", {"/tmp/x", "evil"}, ArchiveError::UnsafeName},
        {"backslashes climb too", {"..\\x", "evil"}, ArchiveError::UnsafeName},
        {"a drive", {"C:\\x", "evil"}, ArchiveError::UnsafeName},
        {"a link", {"link.rfd", "/etc/passwd", true}, ArchiveError::Link},
        {"markup in a name", {"<img src=x>OK.rfd", "/etc/passwd", true}, ArchiveError::Link},
    };
    for (const Case& c : cases) {
        const fs::path zip = Archive({{"good.rfd", "first"}, c.hostile});
        const ArchiveResult result = InstallUpdateArchive(zip, root / "updates");
        EXPECT_EQ(result.Error, c.error) << c.what;
        // The name as it stands in the archive, for the message to show as plain text.
        EXPECT_EQ(result.Entry, c.hostile.name) << c.what;
        EXPECT_EQ(Names(), (std::vector<std::string>{"updates"})) << c.what;
    }
}

// Every entry's declared size says 1 byte; the bytes that come out are what counts.
TEST_F(UpdateArchive, TheCapHoldsForTheBytesThatReallyComeOut) {
    // Five entries of 1 MiB of zeros compress to little, so the archive itself stays small.
    std::vector<Entry> entries;
    for (int i = 0; i < 5; ++i)
        entries.push_back({"part" + std::to_string(i) + ".rfi", std::string(1 << 20, '\0')});
    const fs::path zip = Archive(entries);
    // Rewrites the uncompressed-size field in every local file header (offset 22) and central
    // directory header (offset 24) to a little-endian 1.
    std::string bytes = Read(zip);
    const std::vector<std::pair<std::string, std::size_t>> sizeAt{{"PK\x03\x04", 22},
                                                                  {"PK\x01\x02", 24}};
    int patched = 0;
    for (const auto& [signature, offset] : sizeAt)
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4), ++patched)
            bytes.replace(at + offset, 4, std::string("\x01\0\0\0", 4));
    // Five entries each have one local and one central header, hence ten patches.
    ASSERT_EQ(patched, 10);
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
    // The limits of 2 MiB and 3 MiB are below the 5 MiB the entries really expand to, though the
    // declared sizes add up to only 5 bytes.
    const ArchiveLimits limits{4096, 2 << 20, 3 << 20};
    const ArchiveResult result = InstallUpdateArchive(zip, root / "updates", {}, {}, limits);
    EXPECT_EQ(result.Error, ArchiveError::TooLarge);
    EXPECT_EQ(Names(), (std::vector<std::string>{"updates"}));
}

// An archive's set is checked whole (its list and every image) before it replaces anything;
// the update it would replace stays as it was.
TEST_F(UpdateArchive, ASetIsCheckedWholeBeforeItReplacesAnything) {
    // Method 2 over CRCSize equal to the image's 16 bytes makes the record's check value the
    // CRC-32 of the whole image.
    const std::string image = "sixteen bytes...";
    ReflashInfo info;
    info.VehicleID = 6;
    info.ReflashDatabase = "set.rfd";
    info.ChecksumMethod = 2;
    info.CRCSize = static_cast<int64_t>(image.size());
    ReflashDatabase db;
    db.Major = 1;
    db.Records.push_back({"img.rfi", "Update A", 11, 22, eculink::Crc32(image), 0});
    // Encodes a built database with the database keys, optionally cutting the last cut bytes to
    // damage it.
    const auto list = [](const ReflashDatabase& d, std::size_t cut = 0) {
        const std::string plain = BuildReflashDatabase(d);
        return DiagDecoder::EncodeBytes(plain.substr(0, plain.size() - cut), kDatabaseKey1,
                                        kDatabaseKey2);
    };
    // Image files are run-length coded with fill 0xFF, then encoded with 11 and 22, the same two
    // numbers stored in the record.
    const auto coded = [](const std::string& bytes) {
        return DiagDecoder::EncodeBytes(CompressRuns(bytes, 0xFF), 11, 22);
    };
    // A list with Major 2 must be refused as needing a newer tool.
    ReflashDatabase newer = db;
    newer.Major = 2;
    const Entry goodImage{"img.rfi", coded(image)};
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        SetProblem problem;
        std::string file;
    };
    const std::vector<Case> cases{
        {"a list that needs a newer tool",
         {{"set.rfd", list(newer)}, goodImage},
         SetProblem::ListNeedsNewerTool,
         "set.rfd"},
        {"a list cut short",
         {{"set.rfd", list(db, 1)}, goodImage},
         SetProblem::ListDamaged,
         "set.rfd"},
        {"an image missing", {{"set.rfd", list(db)}}, SetProblem::ImageMissing, "img.rfi"},
        {"an image that is not the one listed",
         {{"set.rfd", list(db)}, {"img.rfi", coded("sixteen bytes!!!")}},
         SetProblem::ImageMismatch,
         "img.rfi"},
        {"an image that does not decode",
         {{"set.rfd", list(db)}, {"img.rfi", DiagDecoder::EncodeBytes("\xFF\xFF\xFF\xFF", 11, 22)}},
         SetProblem::ImageDamaged,
         "img.rfi"},
        {"another vehicle's set only",
         {{"other.rfd", list(db)}, goodImage},
         SetProblem::ListMissing,
         "set.rfd"},
    };
    // An installed set.rfd that every refused case must leave exactly as it is.
    std::ofstream(root / "updates" / "set.rfd") << "the update installed before";
    // Checks the extracted files as vehicle 6's set, using info to find the list and verify each
    // image.
    const ExtractedCheck check = [&](const fs::path& extracted) {
        return CheckExtractedSets(extracted, ReflashFolders{root / "updates", {}}, {info}, 6);
    };
    // Every case is refused as a set, naming the problem and the file it concerns, with the
    // updates folder unchanged.
    for (const Case& c : cases) {
        const ArchiveResult result =
            InstallUpdateArchive(Archive(c.entries), root / "updates", check);
        EXPECT_EQ(result.Error, ArchiveError::SetRefused) << c.what;
        EXPECT_EQ(result.Set.Problem, c.problem) << c.what;
        EXPECT_EQ(result.Set.File, c.file) << c.what;
        EXPECT_EQ(Names(), (std::vector<std::string>{"updates", "updates/set.rfd"})) << c.what;
        EXPECT_EQ(Read(root / "updates" / "set.rfd"), "the update installed before") << c.what;
    }
    // A whole set replaces the old one, whose name differs in case, and leaves nothing behind.
    std::size_t done = 0;
    // The progress callback keeps the last count reported, which must reach the archive's two
    // entries; the upper-case names replace the lower-case set.rfd, which disappears.
    const ArchiveResult result = InstallUpdateArchive(
        Archive({{"SET.RFD", list(db)}, {"IMG.RFI", coded(image)}}), root / "updates", check,
        [&](std::size_t n, std::size_t) { done = n; });
    EXPECT_EQ(result.Error, ArchiveError::None);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"updates", "updates/IMG.RFI", "updates/SET.RFD"}));
}

// Two names differing only in case, plus a lower-case file already installed: the first spelling
// found in the archive is kept, while the content comes from the last entry, "second" and "b".
TEST_F(UpdateArchive, NamesThatDifferOnlyInCaseAreOneFile) {
    std::ofstream(root / "updates" / "kokusan.rfd") << "old set";
    const fs::path zip = Archive({{"Kokusan.RFD", "first"},
                                  {"KOKUSAN.RFD", "second"},
                                  {"Img/A.rfi", "a"},
                                  {"img/a.RFI", "b"}});
    EXPECT_EQ(InstallUpdateArchive(zip, root / "updates").Error, ArchiveError::None);
    EXPECT_EQ(Names(), (std::vector<std::string>{"updates", "updates/Img", "updates/Img/A.rfi",
                                                 "updates/Kokusan.RFD"}));
    EXPECT_EQ(Read(root / "updates" / "Kokusan.RFD"), "second");
    EXPECT_EQ(Read(root / "updates" / "Img" / "A.rfi"), "b");
    // The installed folder does not exist here; Read still finds the update case-insensitively and
    // returns std::nullopt for a name found nowhere.
    const ReflashFolders folders{root / "updates", root / "installed"};
    EXPECT_EQ(folders.Read("kokusan.rfd"), "second");
    EXPECT_EQ(folders.Read("missing.rfd"), std::nullopt);
}

// A file that does not open as an archive writes nothing.
TEST_F(UpdateArchive, AnArchiveThatIsNoneInstallsNothing) {
    std::ofstream(root / "update.zip") << "not a zip";
    EXPECT_EQ(InstallUpdateArchive(root / "update.zip", root / "updates").Error,
              ArchiveError::CannotOpen);
    EXPECT_EQ(Names(), (std::vector<std::string>{"updates"}));
}

// Read matches names case-insensitively and looks in the updates folder before the installed one,
// so SET.rfd finds the installed file until an update named Set.RFD appears.
TEST(ReflashFolderLookup, UpdatesComeBeforeTheInstalledSet) {
    const fs::path root = fs::temp_directory_path() / "reflash-folders-test";
    fs::remove_all(root);
    fs::create_directories(root / "u");
    fs::create_directories(root / "i");
    std::ofstream(root / "i" / "set.rfd") << "installed";
    std::ofstream(root / "i" / "only.rfd") << "only";
    const ReflashFolders folders{root / "u", root / "i"};
    EXPECT_EQ(folders.Read("SET.rfd"), "installed");
    std::ofstream(root / "u" / "Set.RFD") << "update";
    EXPECT_EQ(folders.Read("set.rfd"), "update");
    EXPECT_EQ(folders.Read("only.rfd"), "only");
    fs::remove_all(root);
}

} // namespace
} // namespace tolvar
