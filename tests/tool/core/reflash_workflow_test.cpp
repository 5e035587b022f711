// SPDX-License-Identifier: GPL-3.0-or-later
// The reflash wizard against a fake comm server whose notes come when the test says, on a
// clock the test moves.
#include "binding/screen_services.h"
#include "crc32.h"
#include "database/diag_decoder.h"
#include "ecu_enums.h"
#include "reflash/image_check.h"
#include "reflash/reflash_workflow.h"
#include "reflash/run_length.h"
#include "texts/text_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace tolvar {
namespace {

using namespace eculink;

// Records the calls; a call returns before any of its notes, like a D-Bus call.
class FakeFlashServer final : public FlashService {
public:
    // FlashIdent only records the call and returns a zero RawData; the workflow learns the
    // identification outcome from a later Note, never from this return value.
    RawData FlashIdent() override {
        calls.push_back("FlashIdent");
        return int32_t{0};
    }
    // The returned blockSize sets the bytes per block: with StartBlock 1 to EndBlock 4, the
    // default 4 splits the 16-byte fixture image into four writes.
    int16_t FlashInit() override {
        calls.push_back("FlashInit");
        return blockSize;
    }
    void FlashReadCalText() override {}
    // Every block is appended in arrival order, so after a full run the concatenation can be
    // compared byte for byte with the image.
    void FlashWrite(const std::vector<uint8_t>& block) override {
        calls.push_back("FlashWrite");
        written.insert(written.end(), block.begin(), block.end());
    }
    // The target is kept as unsigned so tests can compare it directly with eculink::Crc32 of the
    // image.
    void FlashVerify(int32_t target) override {
        calls.push_back("FlashVerify");
        verifyTarget = static_cast<uint32_t>(target);
    }
    void FlashAbort() override { calls.push_back("FlashAbort"); }
    void SwitchDevice(int32_t) override {}
    bool FlashStatusReceived() const override { return received; }
    int FlashStatus() const override { return status; }
    // Forgetting resets the status to flashBusy, not flashIdle, so a wait that polls before the
    // next Note sees a busy controller.
    void ForgetFlashStatus() override {
        received = false;
        status = flashBusy;
    }
    // A note stays received until the workflow calls ForgetFlashStatus, so one Note satisfies
    // whichever wait polls first, including a later wait if nothing forgets it.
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
    // Each offer merges the archive into updates and counts itself; it reports success only when
    // the archive holds at least one file.
    bool OfferUpdateArchive() override {
        ++archiveOffers;
        updates.insert(archive.begin(), archive.end());
        return !archive.empty();
    }
    int ReflashPlaces() override { return 2; }
    // The countdown picks the folders to search. For place 0, the first check sees 0 > 0 as false,
    // so updates is searched and then files. For place 1, updates is skipped and only files is
    // searched.
    std::optional<std::string> ReadReflashFile(int place, const std::string& name) override {
        for (const auto* folder : {&updates, &files}) {
            if (place-- > 0)
                continue;
            if (const auto file = folder->find(name); file != folder->end())
                return file->second;
        }
        return std::nullopt;
    }
    std::string ControllerPartNumber() override { return partNumber; }
    // Only "K-1" passes, so the fixture's default part number is accepted and any other is
    // refused.
    bool PartNumberListed(const std::string& partNo) override { return partNo == "K-1"; }
    void Leave() override { left = true; }

    std::map<std::string, std::string> updates; // the technician's, before the installed files
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> archive; // what an offered archive installs
    std::vector<std::string> messages;
    std::string partNumber = "K-1";
    int archiveOffers = 0;
    bool left = false;
};

// kFill is the byte CompressRuns is given when the fixture packs the image.
constexpr uint8_t kFill = 0xFF;

class ReflashRun : public ::testing::Test {
protected:
    // The fixture image is 16 bytes with values 0, 7, …, 105, spread over blocks 1 to 4. The
    // database and image are installed into files, which is place 1.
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
    // CRCSize follows the image length. The single record stores the image's real Crc32 unless
    // useCheck is set, which lets a test plant a mismatching check value. The image is encoded
    // with the record's two keys, 11 and 22.
    void Install(const std::string& bytes, uint32_t check = 0, bool useCheck = false) {
        info.CRCSize = static_cast<int64_t>(bytes.size());
        ReflashDatabase db;
        db.Major = 1;
        db.Records.push_back(
            {"img.rfi", "Update A", 11, 22, useCheck ? check : eculink::Crc32(bytes), 0});
        host.files["set.rfd"] = Coded(db);
        host.files["img.rfi"] = DiagDecoder::EncodeBytes(CompressRuns(bytes, kFill), 11, 22);
    }
    static std::string Coded(const ReflashDatabase& db) {
        return DiagDecoder::EncodeBytes(BuildReflashDatabase(db), kDatabaseKey1, kDatabaseKey2);
    }
    // Each call replaces the previous workflow. The clock lambda reads now, so time moves only
    // through Pass. unfinished is a fixture member, so it carries over from one workflow to the
    // next.
    ReflashWorkflow& Start() {
        flow = std::make_unique<ReflashWorkflow>(
            info, server, texts, host, unfinished, [this] { return now; }, debugBits);
        flow->Start();
        return *flow;
    }
    // Time advances in 25 ms steps with one Tick per step. Pass(25) is one tick, Pass(0) is none,
    // and Pass(30) runs two ticks and adds 50 ms.
    void Pass(int ms) {
        for (int t = 0; t < ms; t += 25) {
            now += 25;
            flow->Tick();
        }
    }
    // Through choice, check and identification to the point where Continue prepares.
    void Identified() {
        Start();
        // Selecting entry 0 and continuing checks the image and starts identifying; a ready note
        // then enables Continue.
        flow->Select(0);
        flow->Continue();
        ASSERT_EQ(flow->View().Step, ReflashStep::Identifying);
        server.Note(flashReady);
        Pass(25);
        ASSERT_TRUE(flow->View().ContinueEnabled);
    }
    void Prepared() {
        Identified();
        // The 100 ms pass shows that the ready note left by identification does not end the
        // preparation. The fresh ready note that follows sends block 1 and reaches the Write step.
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
    UnfinishedReflash unfinished;
    int64_t now = 0;
    uint32_t debugBits = 0;
    std::unique_ptr<ReflashWorkflow> flow;
};

// Before the note for block n, exactly n writes have been sent and progress shows n. The fourth
// note triggers a verification with the record's check value, and the final note reports success.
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
    // A successful run still ends with FlashAbort as its last server call.
    EXPECT_EQ(server.calls.back(), "FlashAbort");
    flow->Continue();
    EXPECT_TRUE(host.left);
}

TEST_F(ReflashRun, InDebugModeTheTitleFollowsTheBlocksAndTheWaits) {
    debugBits = 1u << 20;
    Prepared();
    // With no note for 50 ms, the title shows the flashBusy value, which is what the fake reports
    // once the last note has been forgotten.
    Pass(50);
    EXPECT_EQ(flow->View().DebugTitle, "Waiting for CheckBusyWaitOK; " + std::to_string(flashBusy));
    server.Note(flashReady);
    Pass(25);
    EXPECT_EQ(flow->View().DebugTitle, "Done writing block #001");
    for (int block = 2; block <= 4; ++block) {
        // Pass(0) runs no tick, so only block 3 waits: 500 ms before its note, plus the 25 ms tick
        // that sees it.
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
    // The leftover ready note has to be ignored: a second of waiting sends no block.
    Pass(1000);
    EXPECT_EQ(server.Count("FlashWrite"), 0);
    // A busy note followed by five seconds of waiting still writes nothing; only the ready note
    // after it sends the first block.
    server.Note(flashBusy);
    Pass(5000);
    EXPECT_EQ(server.Count("FlashWrite"), 0);
    server.Note(flashReady);
    Pass(25);
    EXPECT_EQ(server.Count("FlashWrite"), 1);
}

TEST_F(ReflashRun, CancelDuringABlockSendsOneAbortAndNoFurtherBlock) {
    Prepared();
    // This note completes block 1 and sends block 2, giving the two writes asserted next.
    server.Note(flashReady);
    Pass(25);
    ASSERT_EQ(server.Count("FlashWrite"), 2);
    flow->Cancel();
    flow->Continue(); // restart offered, but the run in progress is gone: nothing nests
    server.Note(flashReady);
    // The late ready note and the idle second bring neither a third block nor a second abort.
    Pass(1000);
    EXPECT_EQ(server.Count("FlashAbort"), 1);
    EXPECT_EQ(server.Count("FlashWrite"), 2);
}

TEST_F(ReflashRun, CancelShowsTheCancelledTextAndOffersARestart) {
    Prepared();
    // The first Cancel stops the run and offers a restart. A second Cancel from the inert screen
    // leaves through the host.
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
    // The size check runs after FlashInit has reported the block size, and it ends with an abort
    // before any block is written.
    EXPECT_EQ(server.calls, (std::vector<std::string>{"FlashIdent", "FlashInit", "FlashAbort"}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*RefShortImage*"}));
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
}

TEST_F(ReflashRun, EveryWaitEndsWhenTheControllerStopsAnswering) {
    Prepared();
    // No note ever arrives, so the block wait gives up once kBlockLimitMs has passed.
    Pass(ReflashWorkflow::kBlockLimitMs + 100);
    ASSERT_EQ(host.messages.size(), 1u);
    // rfind with position 0 returns 0 only when the message starts with the timeout prefix.
    EXPECT_EQ(host.messages[0].rfind("*RefTimeOut*: ", 0), 0u);
    EXPECT_EQ(server.Count("FlashAbort"), 1);
    // The timeout aborts instead of verifying, and Continue stays enabled for a restart.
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
    // The failure instruction comes from the fixture's FailedIdentTag, and no abort is sent
    // between attempts.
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
    // The controller reports a part number the host does not list, so the run stops after
    // identification, before FlashInit.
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
    // Each round calls Identified, which restarts the workflow through Start. Clearing calls
    // afterwards makes the next round's write count start from zero.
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
    // The record's check value is set to 0x1234 instead of the image's Crc32, so the image check
    // fails.
    Install(image, 0x1234, true);
    Start();
    flow->Select(0);
    flow->Continue();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"*BadChecksum*\n"}));
    EXPECT_EQ(host.archiveOffers, 1);
    // The check happens before any server call, so the controller is never contacted.
    EXPECT_TRUE(server.calls.empty());
    EXPECT_EQ(flow->View().Step, ReflashStep::Inert);
}

TEST_F(ReflashRun, AMissingDatabaseOffersAnUpdateArchive) {
    // With no database at either place, Start itself reports the problem and offers an archive.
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

TEST_F(ReflashRun, AnUnusableUpdateSetNeverHidesTheInstalledOne) {
    ReflashDatabase newer;
    newer.Major = 2;
    newer.Records.push_back({"new.rfi", "Update B", 1, 2, 0, 0});
    // good is the decoded installed set, so the truncations below cut its plain bytes before they
    // are encoded again. "lists nothing" keeps only the header.
    const std::string good =
        DiagDecoder::Decode(host.files["set.rfd"], kDatabaseKey1, kDatabaseKey2);
    const std::map<std::string, std::string> cases{
        {"needs a newer tool", BuildReflashDatabase(newer)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"lists nothing", good.substr(0, kReflashHeaderLength)},
    };
    for (const auto& [what, list] : cases) {
        // Each unusable set goes into updates, which is searched first. The test expects the
        // installed list in files to be used instead, with no message.
        host.updates["set.rfd"] = DiagDecoder::EncodeBytes(list, kDatabaseKey1, kDatabaseKey2);
        Start();
        EXPECT_EQ(flow->View().Step, ReflashStep::Choose) << what;
        ASSERT_EQ(flow->View().Entries.size(), 1u) << what;
        EXPECT_EQ(flow->View().Entries[0].Title, "Update A") << what;
        EXPECT_TRUE(flow->View().UpdateVisible) << what;
        EXPECT_TRUE(host.messages.empty()) << what;
    }
}

TEST_F(ReflashRun, WithoutAUsableSetTheCauseIsNamedAndAnUpdateMayStillBeOpened) {
    ReflashDatabase newer;
    newer.Major = 2;
    newer.Records.push_back({"img.rfi", "Update B", 11, 22, 0, 0});
    // Unlike the previous test, good stays encoded here, so cutting ten bytes damages the coded
    // file itself.
    const std::string good = host.files["set.rfd"];
    struct Case {
        const char* what;
        std::string list;
        std::vector<std::string> messages;
        std::string instruction;
    };
    const std::vector<Case> cases{
        {"needs a newer tool", Coded(newer), {}, "*UnsupportedReflashDB*"},
        {"cut short", good.substr(0, good.size() - 10), {"*RefListDamaged*"}, "*RefCancelled*"},
    };
    for (const Case& c : cases) {
        host.files["set.rfd"] = c.list;
        // Clearing updates is needed because the previous round's UpdateArchive merged the good
        // set into it, which would otherwise hide this round's broken set.
        host.updates.clear();
        host.messages.clear();
        host.archive.clear();
        Start();
        EXPECT_EQ(host.messages, c.messages) << c.what;
        EXPECT_EQ(flow->View().Step, ReflashStep::Inert) << c.what;
        EXPECT_EQ(flow->View().Instruction, c.instruction) << c.what;
        ASSERT_TRUE(flow->View().UpdateVisible) << c.what;
        // The update button brings a good set, and the screen comes back to the list.
        host.archive["set.rfd"] = good;
        // The archive's good set is merged into updates, place 0, and the workflow reloads it and
        // returns to the list with Continue enabled.
        flow->UpdateArchive();
        EXPECT_EQ(flow->View().Step, ReflashStep::Choose) << c.what;
        EXPECT_EQ(flow->View().Entries.size(), 1u) << c.what;
        EXPECT_TRUE(flow->View().ContinueEnabled) << c.what;
    }
}

TEST_F(ReflashRun, ARefusedImageNamesItsCauseAndTheControllerIsNotTouched) {
    struct Case {
        const char* what;
        int method;
        std::optional<std::string> file;
        std::string message;
        int archiveOffers;
    };
    const std::string coded = host.files["img.rfi"];
    const std::vector<Case> cases{
        {"missing", 2, std::nullopt, "*NoReflashBinary*", 1},
        {"a run marker without its count", 2,
         DiagDecoder::EncodeBytes(std::string(5, '\xFF'), 11, 22), "*RefImageDamaged*", 1},
        {"a check method stored as text", kUnreadableChecksumMethod, coded, "*RefUnknownCheck*", 0},
        {"a check method no tool has", 4, coded, "*RefUnknownCheck*", 0},
    };
    for (const Case& c : cases) {
        info.ChecksumMethod = c.method;
        // The image is erased and then put back only when the case supplies one, so the "missing"
        // case really has no image.
        host.files.erase("img.rfi");
        if (c.file)
            host.files["img.rfi"] = *c.file;
        host.messages.clear();
        host.archiveOffers = 0;
        Start();
        flow->Select(0);
        flow->Continue();
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.what;
        // Only unreadable or missing images lead to an archive offer; an unknown check method does
        // not.
        EXPECT_EQ(host.archiveOffers, c.archiveOffers) << c.what;
        EXPECT_EQ(flow->View().Step, ReflashStep::Inert) << c.what;
        EXPECT_TRUE(server.calls.empty()) << c.what;
    }
}

// A Kokusan whose writing stopped has no program; its boot code names no part number. It
// takes the update it was being given again, in the same run or after the vehicle was chosen
// again, and no other.
TEST_F(ReflashRun, AnErasedKokusanIsWrittenAgainWithTheUpdateItWasGiven) {
    info.ReflashDevice = ecuKokusan;
    ReflashDatabase db;
    db.Major = 1;
    db.Records = {{"img.rfi", "Update A", 11, 22, eculink::Crc32(image), 0},
                  {"img2.rfi", "Update B", 11, 22, eculink::Crc32(image), 0}};
    host.files["set.rfd"] = Coded(db);
    host.files["img2.rfi"] = host.files["img.rfi"];
    // A negative entry keeps the current selection and skips Select.
    auto identify = [&](int entry) {
        if (entry >= 0)
            flow->Select(entry);
        flow->Continue();
        server.Note(flashReady);
        Pass(25);
    };
    Start();
    // The run is given entry 1, "Update B". After the preparation note and the block 1 note,
    // Cancel stops it with the write unfinished.
    identify(1);
    flow->Continue();
    server.Note(flashReady);
    Pass(25);
    server.Note(flashReady); // block 1 written
    Pass(25);
    flow->Cancel();
    host.partNumber = "EC8201"; // what the comm server reports for an erased Kokusan
    flow->Continue();           // the restart checks the file and identifies again
    server.Note(flashReady);
    Pass(25);
    EXPECT_TRUE(flow->View().ContinueEnabled) << flow->View().Instruction;
    EXPECT_TRUE(host.messages.empty());

    Start(); // the vehicle chosen again: the update is chosen for the technician
    EXPECT_EQ(flow->View().Selected, 1);
    // Choosing entry 0 for the erased controller is refused as a wrong controller, because only
    // the update it was being given is accepted.
    identify(0);
    EXPECT_EQ(host.messages, std::vector<std::string>{"*InvalidECU*"});
    host.messages.clear();
    Start();
    identify(-1);
    ASSERT_TRUE(flow->View().ContinueEnabled) << flow->View().Instruction;
    flow->Continue();
    for (int note = 0; note < 6; ++note) { // preparation, four blocks, verification
        server.Note(flashReady);
        Pass(25);
    }
    EXPECT_EQ(flow->View().Instruction, "*RefSuccess*");
    EXPECT_TRUE(host.messages.empty());
    // A complete run clears the unfinished record that the earlier workflows had kept.
    EXPECT_TRUE(unfinished.FileName.empty());
}

} // namespace
} // namespace tolvar
