// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace eculink::test {

// Bytes from blank-separated hexadecimal digits: "83 F1 11".
Bytes hex(const std::string& text);

// A serial port on the virtual clock whose peer is a script: bytes and line events
// arrive when the test says, and what the engine writes can answer through onWrite.
class ScriptedSerialLine final : public SerialLine {
public:
    struct Port {
        int openDelayMs = 0;
        bool modemLines = false; // loops RTS to CTS and DTR to DSR and carrier detect
    };

    explicit ScriptedSerialLine(VirtualClock& clock) : clock_(clock) {}

    // Bytes reach the driver after delayMs; the engine hears of them when it pumps.
    void arrive(const Bytes& bytes, int delayMs = 0);
    void event(SerialEvent event, int delayMs = 0);
    // The port's device appears after delayMs (an adapter plugged in), waking the loop.
    void plugIn(int portNumber, int delayMs);

    std::map<int, Port> ports;
    std::function<void(const Bytes&)> onWrite;
    Bytes written;
    std::vector<int> rates;
    int openCount = 0;

    void setEventHandler(EventHandler handler) override { handler_ = std::move(handler); }
    bool open(int portNumber) override;
    void close() override { open_ = 0; }
    bool isOpen() const override { return open_ != 0; }
    bool portReady(int portNumber) override { return ports.count(portNumber) != 0; }
    int openPort() const { return open_; }
    bool isModemPort(int) override { return false; }
    bool setBaudRate(int baud) override;
    int baudRate() const override { return rate_; }
    std::size_t bytesWaiting() override { return driver_.size(); }
    Bytes readAll() override;
    bool write(const Bytes& bytes) override;
    void flushInput() override { driver_.clear(); }
    bool setBreak(bool on) override { return isOpen() && (breakOn_ = on, true); }
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool dtr() const override { return dtr_; }
    bool rts() const override { return rts_; }
    std::optional<ModemLines> modemLines() override;

private:
    VirtualClock& clock_;
    EventHandler handler_;
    int open_ = 0;
    int rate_ = 0;
    bool dtr_ = false;
    bool rts_ = false;
    bool breakOn_ = false;
    Bytes driver_;
};

struct RecordedEvent {
    std::string name;
    int item = 0;
    std::string text;
    int32_t number = 0;
};

class RecordingEvents final : public ClientEvents {
public:
    void CommStatus(ecuStatus signal) override;
    void NewData(int16_t itemNum, uint32_t timeStamp, const RawValue& rawData) override;
    void NewFaults(int16_t itemNum, uint32_t timeStamp, const std::string& faultCodes) override;
    void NewFlags(int16_t itemNum, uint32_t timeStamp, int32_t rawFlags) override;
    void FaultsCleared(bool success) override { all.push_back({"FaultsCleared", 0, "", success}); }
    void CommandComplete(bool success) override {
        all.push_back({"CommandComplete", 0, "", success});
    }
    void DamnIt(const std::string& note) override {
        all.push_back({"DamnIt", 0, note, 0});
        if (onDamnIt)
            onDamnIt(note);
    }
    std::function<void(const std::string&)> onDamnIt;

    std::vector<int> statuses() const;
    std::vector<RecordedEvent> all;
};

class FakeHost final : public ServerHost {
public:
    bool clientWindowExists(const std::string& caption) override {
        ++presenceChecks;
        return windows.count(caption) != 0;
    }
    void showDiagnostic(const std::string& title, const std::string& text) override {
        diagnostics.push_back(title + "|" + text);
    }
    void setRealtimePriority(bool realtime) override { priorities.push_back(realtime); }
    uint32_t threadId() const override { return 4242; }
    void endProcess() override {
        if (failToEnd)
            throw std::runtime_error("5 (cannot unload)");
        ended = true;
    }

    std::set<std::string> windows;
    std::vector<std::string> diagnostics;
    std::vector<bool> priorities;
    int presenceChecks = 0;
    bool ended = false;
    bool failToEnd = false;
};

// One comm server on the virtual clock with a scripted port, its log folder a fresh
// temporary directory.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    void start() { ecu.RunTask(false); }
    std::vector<std::string> readLog(const std::string& stem, bool dated) const;

    std::filesystem::path logFolder;
    VirtualClock clock;
    ScriptedSerialLine serial{clock};
    FakeHost host;
    RecordingEvents events;
    CommThread thread;
    clsEcu2000 ecu;
};

} // namespace eculink::test
