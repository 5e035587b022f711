// SPDX-License-Identifier: GPL-3.0-or-later
// The reflash wizard against a fake comm server whose notes come when the test says, on a
// clock the test moves.
#include "binding/screen_services.h"
#include "crc32.h"
#include "database/diag_decoder.h"
#include "ecu_enums.h"
#include "reflash/reflash_workflow.h"
#include "reflash/run_length.h"
#include "texts/text_table.h"

#include <gtest/gtest.h>

#include <map>

namespace tolvar {
namespace {

using namespace eculink;

// Records the calls; a call returns before any of its notes, like a D-Bus call.
class FakeFlashServer final : public FlashService {
public:
    RawData FlashIdent() override {
        calls.push_back("FlashIdent");
        return int32_t{0};
    }
    int16_t FlashInit() override {
        calls.push_back("FlashInit");
        return blockSize;
    }
    void FlashReadCalText() override {}
    void FlashWrite(const std::vector<uint8_t>& block) override {
        calls.push_back("FlashWrite");
        written.insert(written.end(), block.begin(), block.end());
    }
    void FlashVerify(int32_t target) override {
        calls.push_back("FlashVerify");
        verifyTarget = static_cast<uint32_t>(target);
    }
    void FlashAbort() override { calls.push_back("FlashAbort"); }
    void SwitchDevice(int32_t) override {}
    bool FlashStatusReceived() const override { return received; }
    int FlashStatus() const override { return status; }
    void ForgetFlashStatus() override {
        received = false;
        status = flashBusy;
    }
    void Note(int mode) {
        received = true;
        status = mode;
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    int16_t blockSize = 4;
    std::vector<std::string> calls;
    std::vector<uint8_t> written;
    uint32_t verifyTarget = 0;
    bool received = false;
    int status = flashIdle;
};

class FakeHost final : public ReflashHost {
public:
    void ViewChanged() override {}
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool OfferUpdateArchive() override {
        ++archiveOffers;
        return false;
    }
    std::optional<std::string> ReadReflashFile(const std::string& name) override {
        const auto file = files.find(name);
        if (file == files.end())
            return std::nullopt;
        return file->second;
    }
    std::string ControllerPartNumber() override { return partNumber; }
    bool PartNumberListed(const std::string& partNo) override { return partNo == "K-1"; }
    void Leave() override { left = true; }

    std::map<std::string, std::string> files;
    std::vector<std::string> messages;
    std::string partNumber = "K-1";
    int archiveOffers = 0;
    bool left = false;
};

constexpr uint8_t kFill = 0xFF;

class ReflashRun : public ::testing::Test {
protected:
    ReflashRun() {
        info.VehicleID = 6;
        info.StartBlock = 1;
        info.EndBlock = 4;
        info.ChecksumMethod = 2;
        info.ReflashDatabase = "set.rfd";
        info.FailedIdentTag = "RefFailedIdentKokusan";
        info.VerifyTimeout = 20000;
        for (int i = 0; i < 16; ++i)
            image.push_back(static_cast<char>(i * 7));
        Install(image);
    }
    void Install(const std::string& bytes, uint32_t check = 0, bool useCheck = false) {
        info.CRCSize = static_cast<int64_t>(bytes.size());
        ReflashDatabase db;
        db.Major = 1;
        db.Records.push_back(
            {"img.rfi", "Update A", 11, 22, useCheck ? check : eculink::Crc32(bytes), 0});
        host.files["set.rfd"] =
            DiagDecoder::EncodeBytes(BuildReflashDatabase(db), kDatabaseKey1, kDatabaseKey2);
        host.files["img.rfi"] = DiagDecoder::EncodeBytes(CompressRuns(bytes, kFill), 11, 22);
    }
    ReflashWorkflow& Start() {
        flow = std::make_unique<ReflashWorkflow>(
            info, server, texts, host, [this] { return now; }, debugBits);
        flow->Start();
        return *flow;
    }
    void Pass(int ms) {
        for (int t = 0; t < ms; t += 25) {
            now += 25;
            flow->Tick();
        }
    }
    // Through choice, check and identification to the point where Continue prepares.
    void Identified() {
        Start();
        flow->Select(0);
        flow->Continue();
        ASSERT_EQ(flow->View().Step, ReflashStep::Identifying);
        server.Note(flashReady);
        Pass(25);
        ASSERT_TRUE(flow->View().ContinueEnabled);
    }
    void Prepared() {
        Identified();
        flow->Continue();
        Pass(100);
        server.Note(flashReady);
        Pass(25);
        ASSERT_EQ(flow->View().Step, ReflashStep::Write);
    }

    ReflashInfo info;
    std::string image;
    FakeFlashServer server;
    FakeHost host;
    TextTable texts;
    int64_t now = 0;
    uint32_t debugBits = 0;
    std::unique_ptr<ReflashWorkflow> flow;
};

TEST_F(ReflashRun, WritesEveryBlockInOrderAndVerifiesWithTheChosenUpdatesValue) {
    Prepared();
    for (int block = 1; block <= 4; ++block) {
        EXPECT_EQ(server.Count("FlashWrite"), block);
        EXPECT_EQ(flow->View().ProgressValue, block);
        server.Note(flashReady);
        Pass(25);
    }
    EXPECT_EQ(std::string(server.written.begin(), server.written.end()), image);
    EXPECT_EQ(server.Count("FlashVerify"), 1);
    EXPECT_EQ(server.verifyTarget, eculink::Crc32(image));
    server.Note(flashReady);
    Pass(25);
    EXPECT_EQ(flow->View().Step, ReflashStep::Report);
    EXPECT_EQ(flow->View().Instruction, "*RefSuccess*");
    EXPECT_EQ(server.calls.back(), "FlashAbort");
    flow->Continue();
    EXPECT_TRUE(host.left);
}

TEST_F(ReflashRun, InDebugModeTheTitleFollowsTheBlocksAndTheWaits) {
    debugBits = 1u << 20;
    Prepared();
    Pass(50);
    EXPECT_EQ(flow->View().DebugTitle, "Waiting for CheckBusyWaitOK; " + std::to_string(flashBusy));
    server.Note(flashReady);
    Pass(25);
    EXPECT_EQ(flow->View().DebugTitle, "Done writing block #001");
    for (int block = 2; block <= 4; ++block) {
        Pass(block == 3 ? 500 : 0);
        server.Note(flashReady);
        Pass(25);
    }
    // The third block waited longest: 500 ms before its note, and the tick that saw it.
    EXPECT_EQ(flow->View().DebugTitle, "Done w/ Reflash.  MaxBusyWait: 525");
}

TEST_F(ReflashRun, ACallThatReturnsBeforeItsBusyNoteIsStillAwaited) {
    Identified();
    // The last identification left a ready note behind; the preparation must not end on it.
    flow->Continue();
    Pass(1000);
    EXPECT_EQ(server.Count("FlashWrite"), 0);
    server.Note(flashBusy);
    Pass(5000);
    EXPECT_EQ(server.Count("FlashWrite"), 0);
    server.Note(flashReady);
    Pass(25);
    EXPECT_EQ(server.Count("FlashWrite"), 1);
}

TEST_F(ReflashRun, CancelDuringABlockSendsOneAbortAndNoFurtherBlock) {
    Prepared();
    server.Note(flashReady);
    Pass(25);
    ASSERT_EQ(server.Count("FlashWrite"), 2);
    flow->Cancel();
    flow->Continue(); // restart offered, but the run in progress is gone: nothing nests
    server.Note(flashReady);
    Pass(1000);
    EXPECT_EQ(server.Count("FlashAbort"), 1);
    EXPECT_EQ(server.Count("FlashWrite"), 2);
}

TEST_F(ReflashRun, CancelShowsTheCancelledTextAndOffersARestart) {
    Prepared();
    flow->Cancel();
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
    EXPECT_EQ(flow->View().Instruction, "*RefCancelled*");
    EXPECT_EQ(flow->View().ContinueCaption, "*RefRestartCaption*");
    flow->Cancel();
    EXPECT_TRUE(host.left);
}

TEST_F(ReflashRun, AShortImageIsRefusedBeforeTheControllerIsTouched) {
    server.blockSize = 8; // four blocks of 8 need 32 bytes; the image has 16
    Identified();
    flow->Continue();
    EXPECT_EQ(server.calls, (std::vector<std::string>{"FlashIdent", "FlashInit", "FlashAbort"}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*RefShortImage*"}));
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
}

TEST_F(ReflashRun, EveryWaitEndsWhenTheControllerStopsAnswering) {
    Prepared();
    Pass(ReflashWorkflow::kBlockLimitMs + 100);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("*RefTimeOut*: ", 0), 0u);
    EXPECT_EQ(server.Count("FlashAbort"), 1);
    EXPECT_EQ(server.Count("FlashVerify"), 0);
    EXPECT_EQ(flow->View().Instruction, "*RefFailure*");
    EXPECT_TRUE(flow->View().ContinueEnabled);
}

TEST_F(ReflashRun, AFailedIdentificationIsRetriedUntilTheControllerAnswers) {
    Start();
    flow->Select(0);
    flow->Continue();
    server.Note(flashFailedPrep);
    Pass(25);
    EXPECT_EQ(flow->View().Instruction, "*RefFailedIdentKokusan*");
    Pass(ReflashWorkflow::kIdentifyRetryMs);
    EXPECT_EQ(server.Count("FlashIdent"), 2);
    // No note at all: after the identification's limit it is tried again.
    Pass(ReflashWorkflow::kIdentifyLimitMs + ReflashWorkflow::kIdentifyRetryMs + 50);
    EXPECT_EQ(server.Count("FlashIdent"), 3);
    server.Note(flashReady);
    Pass(25);
    EXPECT_TRUE(flow->View().ContinueEnabled);
    EXPECT_EQ(server.Count("FlashAbort"), 0);
}

TEST_F(ReflashRun, AControllerWithAnotherPartNumberIsNotFlashed) {
    host.partNumber = "K-2";
    Start();
    flow->Select(0);
    flow->Continue();
    server.Note(flashReady);
    Pass(25);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*InvalidECU*"}));
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
    EXPECT_EQ(server.Count("FlashInit"), 0);
}

TEST_F(ReflashRun, AFailedPreparationShowsTheTextOfItsStatus) {
    const std::map<int, std::string> failures{{flashFailedUnlock, "*RefUnlockFail*"},
                                              {flashFailedErase, "*RefEraseFail*"},
                                              {flashFailedLowBatt, "*RefLowBattery*"},
                                              {flashFailedNoPE, "*RefNoProgramEnable*"}};
    for (const auto& [status, text] : failures) {
        Identified();
        flow->Continue();
        server.Note(status);
        Pass(25);
        EXPECT_EQ(flow->View().Instruction, text) << status;
        EXPECT_EQ(server.Count("FlashWrite"), 0);
        server.calls.clear();
    }
}

TEST_F(ReflashRun, ADamagedOrMismatchedImageIsNotFlashedAndAnArchiveIsOffered) {
    Install(image, 0x1234, true);
    Start();
    flow->Select(0);
    flow->Continue();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*BadChecksum*\n"}));
    EXPECT_EQ(host.archiveOffers, 1);
    EXPECT_TRUE(server.calls.empty());
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
}

TEST_F(ReflashRun, AMissingDatabaseOffersAnUpdateArchive) {
    host.files.clear();
    Start();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*NoReflashDB*"}));
    EXPECT_EQ(host.archiveOffers, 1);
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
}

TEST_F(ReflashRun, ARestartAfterAFailedWriteChecksTheImageAgain) {
    Prepared();
    server.Note(flashFailedWrite);
    Pass(25);
    EXPECT_EQ(flow->View().Instruction, "*RefFailure*");
    EXPECT_EQ(server.Count("FlashVerify"), 0);
    flow->Continue();
    EXPECT_EQ(flow->View().Step, ReflashStep::Identifying);
    EXPECT_EQ(server.Count("FlashIdent"), 2);
}

TEST_F(ReflashRun, AWeberM7ImageThatChangesTheFirstSegmentIsRefusedWithItsReason) {
    info.ReflashDevice = ecuWeberM7;
    Prepared();
    for (int block = 1; block < 4; ++block) {
        server.Note(flashReady);
        Pass(25);
    }
    server.Note(flashFailedWrite); // the controller's check of the segment it keeps
    Pass(25);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*RefFirstSegmentChanged*"}));
    EXPECT_EQ(server.Count("FlashWrite"), 4);
    EXPECT_EQ(flow->View().Instruction, "*RefFailure*");
}

TEST_F(ReflashRun, ClosingMidRunAbortsOnce) {
    Prepared();
    flow->Close();
    flow->Close();
    Pass(100);
    EXPECT_EQ(server.Count("FlashAbort"), 1);
    EXPECT_EQ(server.Count("FlashWrite"), 1);
}

} // namespace
} // namespace tolvar
