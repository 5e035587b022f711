// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reflash/reflash_database.h"
#include "reflash/reflash_info.h"
#include "reflash/reflash_set.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

class FlashService;
class TextTable;

// The steps of the reflash wizard. Identification runs as step 10 with label 3 lit.
enum class ReflashStep : int {
    Inert = 0,
    Choose = 1,
    Integrity = 2,
    Identify = 3,
    Prepare = 4,
    Write = 5,
    StartVerify = 6,
    Report = 7,
    Leave = 8,
    Identifying = 10,
    ProgramEnable = 20,
};

// The instruction panel's colours.
enum class InstructionTone { Info, Warning, Alarm }; // white on blue, red on yellow, yellow on red

// What the screen shows; the workflow changes it and tells the host.
struct ReflashView {
    ReflashStep Step = ReflashStep::Choose;
    int LitLabel = 1;    // step label 1..6 lit, 0 none
    std::string Picture; // "FloppyOpen", "Integrity", "Safe", "Checklist", "Flash", "Success"
    bool PictureVisible = true;
    std::string Instruction; // translated
    InstructionTone Tone = InstructionTone::Info;
    bool StepsVisible = true; // the step labels, their frame, the marker and the pictures
    bool IconsVisible = false;
    bool ChoiceVisible = false; // the list and the version labels
    bool UpdateVisible = false; // the update button: wherever an update may be chosen
    std::string Version;        // "v1.0"
    std::vector<ReflashListEntry> Entries;
    int Selected = -1; // the entry chosen, -1 none
    bool ProgressVisible = false;
    int ProgressMaximum = 100;
    int ProgressValue = 0;
    bool ClockVisible = false;
    std::string Clock; // "m:ss" since writing began
    bool ContinueEnabled = false;
    std::string ContinueCaption; // translated
    bool CancelEnabled = true;
    // In debug mode the title follows the writing: blocks done, waits, the longest wait.
    std::string DebugTitle;
};

// What the workflow needs of the screen and the rest of the tool.
class ReflashHost {
public:
    virtual ~ReflashHost() = default;
    virtual void ViewChanged() = 0;
    // A message the technician confirms (the tool's message box).
    virtual void ShowMessage(const std::string& text) = 0;
    // The update archive: chosen and installed; false when not (its messages are shown).
    virtual bool OfferUpdateArchive() = 0;
    // How many places keep reflash sets, first choice first (the updates the technician
    // installed, then the set installed with the tool).
    virtual int ReflashPlaces() = 0;
    // A reflash file by name from that place, or failing that from the places after it;
    // nothing when missing.
    virtual std::optional<std::string> ReadReflashFile(int place, const std::string& name) = 0;
    // The controller's part number as the server reports it after identification.
    virtual std::string ControllerPartNumber() = 0;
    virtual bool PartNumberListed(const std::string& partNo) = 0;
    // Back to the start screen.
    virtual void Leave() = 0;
};

// An update whose writing began and did not end verified: the controller may hold no program
// until it is written again, and its boot code cannot say which part it is. Kept beyond the
// screen and a new choice of the vehicle.
struct UnfinishedReflash {
    static constexpr bool kOutlivesVehicleChoice = true;
    int32_t Device = 0;
    std::string List; // the reflash database it was listed in, folded case
    std::string FileName;
    uint32_t CheckValue = 0;
};

// The reflash wizard as an event-driven state machine: buttons and the server's notes move
// it on, Tick (every few tens of ms) ends waits and runs the next block, and nothing waits in
// a nested event loop, so Cancel never runs while a step is half done. Each Flash call first
// marks the status busy and forgets the last note, so no wait ends on a stale note.
class ReflashWorkflow {
public:
    using Clock = std::function<int64_t()>; // monotonic ms

    // Bounds the screen waits with where the server gives no figure.
    static constexpr int kIdentifyLimitMs = 5000;
    static constexpr int kIdentifyRetryMs = 1500;
    static constexpr int kPrepareLimitMs = 90000;
    static constexpr int kBlockLimitMs = 12500;
    static constexpr int kVerifyLimitMs = 90000; // when VerifyTimeout is 0
    static constexpr int kVerifyProgressFromMs = 6000;
    static constexpr int kUncheckedVehicle = 8;
    static constexpr int kCyclePowerVehicle = 9;
    // The blocks of the Weber-M7's first segment, which it checks but never lets be written.
    static constexpr int kUnsentWeberM7Blocks = 4;

    ReflashWorkflow(ReflashInfo info, FlashService& flash, const TextTable& texts,
                    ReflashHost& host, UnfinishedReflash& unfinished, Clock clock,
                    uint32_t debugBits);

    const ReflashView& View() const { return view_; }
    const ReflashInfo& Info() const { return info_; }
    // The server is in flash mode (from FlashIdent until the final FlashAbort).
    bool Flashing() const { return flashing_; }
    // Blocks are being written or the controller prepared or verified: nothing may leave.
    bool Programming() const;

    void Start();
    void Continue();
    void Cancel();
    // The list entry chosen (its position in View().Entries).
    void Select(int entry) { selected_ = view_.Selected = entry; }
    // The update button: install an archive and show the list again.
    void UpdateArchive();
    // The screen closes: the flash run ends with one FlashAbort.
    void Close();
    void Tick();

    // What step 2 made of the chosen update: the image and the value FlashVerify is given.
    const std::string& Image() const { return image_; }
    uint32_t ExpectedValue() const { return expected_; }

private:
    enum class Wait { None, Identify, IdentifyPause, Prepare, Block, Verify };

    void show(ReflashStep step);
    void instruct(const std::string& text, InstructionTone tone);
    std::string prefixed(const std::string& key) const;
    void changed();

    void choose();
    bool loadDatabase();
    void chooseUnfinished();
    bool isUnfinished(const ReflashFileRecord& update) const;
    bool resumesUnfinished(const std::string& partNo) const;
    ReflashReader reader(int place);
    void checkIntegrity();
    void offerArchive();
    void identify(bool retry);
    void identified();
    void identificationFailed();
    void prepare();
    void startWriting();
    void writeBlock();
    void blockDone();
    void writingEnded();
    void verify();
    void report(bool verifyOk);
    void renderUseless();
    void offerRestart();
    void resume();
    void abortFlash();
    void timedOut(int64_t elapsed);
    void await(Wait wait, int limitMs);
    // A flash step's wait ended (debug titles, the longest block wait).
    void waited(Wait wait, int64_t elapsed);
    void updateClock();
    std::string failureKey(int status) const;

    ReflashInfo info_;
    FlashService& flash_;
    const TextTable& texts_;
    ReflashHost& host_;
    UnfinishedReflash& unfinished_;
    Clock clock_;
    bool debug_;
    bool showsWaits_;

    ReflashView view_;
    ReflashDatabase database_;
    int place_ = 0; // where the list came from
    int selected_ = -1;
    std::optional<ReflashFileRecord> record_;
    std::string image_;
    uint32_t expected_ = 0;
    int blockSize_ = 0;
    int block_ = 0;
    bool allWritten_ = false;
    bool flashing_ = false;
    bool inert_ = false;
    bool closed_ = false;
    bool restartOffered_ = false;
    ReflashStep failedStep_ = ReflashStep::Choose;
    Wait wait_ = Wait::None;
    int64_t waitStart_ = 0;
    int waitLimit_ = 0;
    int64_t writeStart_ = 0;
    int lastClockSecond_ = -1;
    int64_t longestBlockWait_ = 0;
    bool ticking_ = false;
};

} // namespace tolvar
