// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Weber-11 and Weber-M7 reflash as the tool runs it: the reflash workflow, its 25 ms
// tick and the demo's update sets, over the comm engine and a paced simulated controller on the
// virtual clock at 57600 baud. Prints the writing time against the line limit of its transfer
// messages (the model of flash_bench), how long the whole run took, and whether the
// controller's flash now holds the chosen image.
#include "bench_support.h"
#include "binding/screen_services.h"
#include "controllers.h"
#include "line_limit.h"
#include "reflash/reflash_folders.h"
#include "reflash/reflash_workflow.h"
#include "texts/text_table.h"
#include "virtual_kline.h"

#include <cstdio>

namespace {

using namespace eculink;

// The reflash screen ticks its workflow this often.
constexpr int kTickMs = 25;
constexpr std::size_t kTransferBytes = 132;

// The flash service of the tool's binding, on the engine in this process.
class EngineFlash final : public tolvar::FlashService, public QuietEvents {
public:
    clsEcu2000* server = nullptr;

    tolvar::RawData FlashIdent() override {
        server->FlashIdent();
        return int32_t{0};
    }
    int16_t FlashInit() override { return server->FlashInit(); }
    void FlashReadCalText() override {}
    void FlashWrite(const std::vector<uint8_t>& block) override {
        server->FlashWrite(Bytes(block.begin(), block.end()));
    }
    void FlashVerify(int32_t target) override { server->FlashVerify(target); }
    void FlashAbort() override { server->FlashAbort(); }
    void SwitchDevice(int32_t) override {}
    bool FlashStatusReceived() const override { return received_; }
    int FlashStatus() const override { return status_; }
    void ForgetFlashStatus() override {
        received_ = false;
        status_ = flashBusy;
    }
    void DamnIt(const std::string& note) override {
        if (note.rfind("flashStatus=", 0) != 0 || note.size() <= 12)
            return;
        received_ = true;
        status_ = note.back() - '0';
    }

private:
    bool received_ = false;
    int status_ = flashIdle;
};

class BenchHost final : public tolvar::ReflashHost {
public:
    explicit BenchHost(const EngineFlash& flash) : flash_(flash) {}
    void ViewChanged() override {}
    void ShowMessage(const std::string& text) override {
        std::printf("  message: %s\n", text.c_str());
    }
    bool OfferUpdateArchive() override { return false; }
    int ReflashPlaces() override { return 1; }
    std::optional<std::string> ReadReflashFile(int, const std::string& name) override {
        return folders_.Read(name);
    }
    std::string ControllerPartNumber() override { return flash_.server->idCustomer(); }
    bool PartNumberListed(const std::string& partNo) override { return partNo == partNo_; }
    std::string partNo_;
    void Leave() override {}

private:
    const EngineFlash& flash_;
    tolvar::ReflashFolders folders_{{}, TOLVAR_DATA_DIR "/reflash"};
};

// A demo vehicle's reflash as its ReflashInfo row gives it.
struct DemoReflash {
    const char* name;
    ecuDevices device;
    int vehicle;
    const char* database;
    const char* partNo;
};

void measure(const DemoReflash& demo) {
    VirtualClock clock;
    ecusim::VirtualKLine line(clock);
    ecusim::VirtualEcu ecu(line,
                           ecusim::MakeController(demo.device, ecusim::ControllerState::Normal));
    line.attach(&ecu);
    EngineFlash flash;
    bench::BenchServer bench(clock, line, flash, demo.device);
    flash.server = &bench.server;
    bench.server.InitComm(1);

    tolvar::ReflashInfo info;
    info.VehicleID = demo.vehicle;
    info.EndBlock = 32;
    info.ChecksumMethod = 3;
    info.VerifyTimeout = 30000;
    info.ReflashDevice = demo.device;
    info.ReflashDatabase = demo.database;
    const tolvar::TextTable texts;
    BenchHost host(flash);
    host.partNo_ = demo.partNo;
    const auto nowMs = [&clock] { return clock.monotonicNs() / kNsPerMs; };
    tolvar::UnfinishedReflash unfinished;
    tolvar::ReflashWorkflow flow(info, flash, texts, host, unfinished, nowMs, 0);
    using tolvar::ReflashStep;
    // The engine's request loop pumps the clock until it is told to end: the technician's
    // presses and the workflow's tick run as events inside it.
    int64_t started = 0, writeStart = 0, writeEnd = 0, ended = 0;
    std::function<void()> tick = [&] {
        if (started == 0) {
            started = nowMs();
            flow.Start();
            flow.Select(0);
            flow.Continue();
        }
        flow.Tick();
        const tolvar::ReflashView& view = flow.View();
        if (view.Step == ReflashStep::Identifying && view.ContinueEnabled)
            flow.Continue();
        if (view.Step == ReflashStep::Write && writeStart == 0)
            writeStart = nowMs();
        if (writeStart != 0 && writeEnd == 0 && view.Step != ReflashStep::Write)
            writeEnd = nowMs();
        const bool over = (view.Step == ReflashStep::Report && view.ContinueEnabled) ||
                          view.Step == ReflashStep::Inert;
        if (over) {
            ended = nowMs();
            bench.thread.haveShutDown = true;
            bench.thread.wide.gWeberRunning = false;
            return;
        }
        clock.atLoop(clock.monotonicNs() + kTickMs * kNsPerMs, tick);
    };
    // The tool starts once the link is up.
    clock.atLoop(clock.monotonicNs() + 5000 * kNsPerMs, tick);
    clock.runForMs(3600 * 1000);

    const double messages = static_cast<double>(bench.thread.message.sentDataPackets);
    const bench::ExchangeLimit transfer{kTransferBytes, 5, 57600, ecu.replyDelayMs()};
    const double limitS = messages * transfer.ms() / 1000.0;
    const double writeS = static_cast<double>(writeEnd - writeStart) / 1000.0;
    const Bytes flashed = ecu.controller().flashMemory();
    // The Weber image files hold the last 64 KiB page after the first: the flash in address
    // order is the first page, the last page, then the pages between.
    constexpr std::size_t kPage = 64 * 1024;
    const std::string& image = flow.Image();
    const std::string inAddressOrder = image.substr(0, kPage) + image.substr(image.size() - kPage) +
                                       image.substr(kPage, image.size() - 2 * kPage);
    std::printf("%s reflash through the tool's workflow: %s; the flash %s the chosen image\n",
                demo.name, flow.View().Instruction.c_str(),
                flashed == Bytes(inAddressOrder.begin(), inAddressOrder.end()) ? "holds"
                                                                               : "does NOT hold");
    // The message layer's P3 gap before every request is required, as in the engine's bench.
    const double limitWithGapsS =
        limitS + messages * bench::TesterPauseMs(0, bench.thread.timing.p3Min) / 1000.0;
    std::printf("  writing %.1f s for %.0f transfer messages, line limit %.1f s (P2 %d ms), "
                "ratio %.3f; with the P3 gaps %.1f s, ratio %.3f\n",
                writeS, messages, limitS, ecu.replyDelayMs(), limitS / writeS, limitWithGapsS,
                limitWithGapsS / writeS);
    std::printf("  whole run from the choice to the report %.1f s\n",
                static_cast<double>(ended - started) / 1000.0);
}

} // namespace

int main() {
    measure({"Weber-11", ecuWeber11, 2, "weber11.rfd", "ME744-OTP"});
    measure({"Weber-M7", ecuWeberM7, 4, "weberm7.rfd", "CAL-M7-0042"});
    return 0;
}
