// SPDX-License-Identifier: GPL-3.0-or-later
// The demo's reflash sets: every update of every vehicle decodes, passes its vehicle's check
// and is as long as the blocks written from it.
#include "database/diag_decoder.h"
#include "reflash/image_check.h"
#include "reflash/reflash_database.h"
#include "reflash/reflash_folders.h"
#include "reflash/reflash_info.h"
#include "reflash/run_length.h"
#include "weber_controller.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvar {
namespace {

TEST(DemoReflashSets, EveryUpdatePassesItsVehiclesCheck) {
    DiagDatabase vehicles;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", vehicles);
    const ReflashFolders folders{{}, TOLVAR_DATA_DIR "/reflash"};
    // The block sizes the comm server gives for the reflash devices.
    const std::map<int32_t, std::size_t> blockSize{{32, 16384}, {128, 16384}, {64, 4096}};
    int checked = 0;
    for (int32_t vehicle : {2, 3, 4, 6}) {
        const auto info = ReadReflashInfo(vehicles, vehicle);
        ASSERT_TRUE(info) << vehicle;
        const auto file = folders.Read(info->ReflashDatabase);
        ASSERT_TRUE(file) << info->ReflashDatabase;
        const auto db =
            ParseReflashDatabase(DiagDecoder::Decode(*file, kDatabaseKey1, kDatabaseKey2));
        ASSERT_TRUE(db && !db->Records.empty()) << info->ReflashDatabase;
        for (const ReflashFileRecord& record : db->Records) {
            const auto coded = folders.Read(record.FileName);
            ASSERT_TRUE(coded) << record.FileName;
            const auto image = ExpandRuns(
                DiagDecoder::DecodeBytes(*coded, record.Key1, record.Key2), info->RleByte);
            ASSERT_TRUE(image) << record.FileName;
            EXPECT_EQ(image->size(), info->EndBlock * blockSize.at(info->ReflashDevice))
                << record.FileName;
            // The Weber-M7 keeps its first page: an update must leave it as it is.
            if (info->ReflashDevice == eculink::ecuWeberM7) {
                EXPECT_EQ(
                    image->substr(0, 0x10000),
                    ecusim::WeberController(eculink::ecuWeberM7).flashMemory().substr(0, 0x10000));
            }
            const ImageCheck check = CheckImage(info->ChecksumMethod, *image, info->CRCSize);
            EXPECT_EQ(check.Result, ImageCheck::Value) << record.FileName;
            EXPECT_EQ(check.Computed, record.CheckValue) << record.FileName;
            ++checked;
        }
    }
    EXPECT_GT(checked, 4);
}

TEST(DemoReflashSets, ThePartNumbersAreThoseTheServerReports) {
    DiagDatabase vehicles;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", vehicles);
    EXPECT_TRUE(PartNumberListed(vehicles, 2, "ME744-OTP"));
    EXPECT_TRUE(PartNumberListed(vehicles, 4, "CAL-M7-0042"));
    // The Kokusan's option byte 81 arrives as the character U+0081 in UTF-8.
    EXPECT_TRUE(PartNumberListed(vehicles, 6,
                                 "\xC2\x81"
                                 "EC8-2011-SDI"));
    EXPECT_FALSE(PartNumberListed(vehicles, 6, "EC8-2011-SDI"));
    EXPECT_FALSE(PartNumberListed(vehicles, 6, "x' OR '1'='1"));
}

} // namespace
} // namespace tolvar
