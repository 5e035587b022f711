// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A scripted comm server and main window for the binding's tests.
#include "binding/middle_layer.h"

#include <map>
#include <string>
#include <vector>

namespace tolvar::testing {

// One call recorded by the scripted server: its name and up to two numbers, which stay 0 where a
// call carries fewer. The defaulted equality compares all three fields, so a test can compare a
// whole log against an expected list.
struct ServerCall {
    std::string member;
    int a = 0;
    int b = 0;
    bool operator==(const ServerCall&) const = default;
};

// A comm server that appends its calls, in order, to a log the test owns, so that vector must
// outlive the server. Its queries answer from the public fields, which a test may set before or
// during a run.
class ScriptedServer final : public CommServer {
public:
    explicit ScriptedServer(std::vector<ServerCall>& log) : log_(log) {}
    void ClearItems() override { log_.push_back({"ClearItems"}); }
    void AddItem(int16_t item, int32_t addr, int16_t size, int32_t kind) override {
        // Only the item and the address go to the log. The size and kind go to sizes, so the log
        // can be compared without them.
        log_.push_back({"AddItem", item, addr});
        sizes.push_back({"size", size, kind});
    }
    void SetClientName(const std::string& name) override { clientName = name; }
    std::string ClientName() override { return clientName; }
    void SetDebugMode(bool) override {}
    void SetDevice(int32_t value) override { device = value; }
    int32_t Device() override { return device; }
    bool Ready() override { return ready; }
    std::string IdSoftware() override { return software; }
    std::string IdHardware() override { return hardware; }
    std::string IdCustomer() override { return customer; }
    // Ready() stays false until this runs, so a test sees the link as ready only after the task
    // has been started.
    void RunTask(bool) override {
        log_.push_back({"RunTask"});
        ready = true;
    }
    void InitComm(int16_t port) override { log_.push_back({"InitComm", port}); }
    void Watch(int16_t item, int16_t priority) override {
        log_.push_back({"Watch", item, priority});
    }
    void SetPullup(bool on) override { pullup = on; }
    void ClearFaults() override {}
    std::string GetInfo(int16_t index) override { return "page " + std::to_string(index); }
    void Command(int16_t command) override { log_.push_back({"command", command}); }
    // The flag is logged as 1 or 0.
    void SetBaseTimingMode(bool on) override { log_.push_back({"BaseTimingMode", on}); }
    RawData FlashIdent() override {
        log_.push_back({"FlashIdent"});
        return int32_t{0};
    }
    int16_t FlashInit() override {
        log_.push_back({"FlashInit"});
        // Returns blockSize, which is 128 unless a test changes it.
        return blockSize;
    }
    void FlashReadCalText() override { log_.push_back({"FlashReadCalText"}); }
    void FlashWrite(const std::vector<uint8_t>& block) override {
        // Only the length of the block is logged, not its bytes.
        log_.push_back({"FlashWrite", static_cast<int>(block.size())});
    }
    void FlashVerify(int32_t target) override { log_.push_back({"FlashVerify", target}); }
    void FlashAbort() override { log_.push_back({"FlashAbort"}); }

    std::string clientName = "client";
    int32_t device = 0;
    bool ready = false;
    bool pullup = true;
    std::string software = "Weber Controller";
    std::string hardware = "ME744-11";
    std::string customer;
    std::vector<ServerCall> sizes;
    int16_t blockSize = 128;

private:
    // A reference to the caller's vector, so several servers made in turn all append to one log.
    std::vector<ServerCall>& log_;
};

// A screen that declares what the test needs of it.
class NamedScreen final : public Screen {
public:
    explicit NamedScreen(std::string name) : name_(std::move(name)) {}
    std::string FormName() const override { return name_; }
    // Counts each call and answers with reportsClearing, which is false by default; the bool
    // argument is ignored.
    bool CodesCleared(bool) override {
        ++cleared;
        return reportsClearing;
    }
    bool ShowsBaseTiming() const override { return baseTiming; }
    // Records the item's tag with the value and the time stamp, so a test can check what reached
    // the screen and in what order.
    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override {
        data.push_back({item.tag, value, ts});
    }
    void GotFaultCodes(int position, const std::string& list) override {
        faults.emplace_back(position, list);
    }
    void EcuIdStatus(const std::string& note) override { notes.push_back(note); }
    struct Delivered {
        std::string tag;
        ShownValue value;
        int32_t ts;
    };
    std::vector<Delivered> data;
    std::vector<std::pair<int, std::string>> faults;
    std::vector<std::string> notes;
    int cleared = 0;
    bool reportsClearing = false;
    bool baseTiming = false;

private:
    std::string name_;
};

// A binding host that records what the binding shows and reports. It answers every setting query
// with a fixed value or a public field.
class ScriptedHost final : public BindingHost {
public:
    // This stays null until a test sets screen, so by default the binding sees no open screen.
    Screen* CurrentScreen() override { return screen; }
    void ShowMessage(const std::string& text, int timeoutMs, bool) override {
        messages.emplace_back(text, timeoutMs);
    }
    void ShowProgress(const std::string&) override {}
    void HideProgress() override {}
    void CloseModalDialogs() override {}
    void ProcessUiEvents() override {}
    bool ShuttingDown() const override { return false; }
    int16_t ConfiguredPort() const override { return 1; }
    uint32_t DebugBits() const override { return debug; }
    bool MetricUnits() const override { return true; }
    std::string ProgramFolder() const override { return "/nonexistent"; }
    std::string MainCaption() const override { return "Tolvar Diagnostic System"; }
    void VehicleSelected(int32_t id) override { storedVehicle = id; }
    void ShowVehicleOnStartScreen(const std::string& splash, const std::string& text) override {
        startScreen = {splash, text};
    }
    void HandleCommStatus(int32_t status) override { statuses.push_back(status); }

    Screen* screen = nullptr;
    uint32_t debug = 0;
    int32_t storedVehicle = 0;
    std::pair<std::string, std::string> startScreen;
    std::vector<std::pair<std::string, int>> messages;
    std::vector<int32_t> statuses;
};

} // namespace tolvar::testing
