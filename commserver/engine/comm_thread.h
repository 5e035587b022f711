// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "client_events.h"
#include "clock.h"
#include "engine_state.h"
#include "family_engine.h"
#include "family_parts.h"
#include "kline_frame.h"
#include "serial_line.h"
#include "server_host.h"
#include "server_state.h"
#include "trace_log.h"
#include "watch_table.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eculink {

class clsEcu2000;

// The protocol engine: the hidden worker of the server that owns the port, the timers,
// the watch table and all protocol state. Everything runs on one event loop; waits pump
// it, so client calls and timer ticks run between protocol steps.
class CommThread final : private TraceContext, private FamilyLink {
public:
    CommThread(Clock& clock, SerialLine& serial, ServerHost& host, ServerIdentity identity);
    ~CommThread() override;
    CommThread(const CommThread&) = delete;
    CommThread& operator=(const CommThread&) = delete;

    // Life of the engine.
    void load();
    bool clientGone() override;
    void checkClientGone() override;
    void dieGracefully();
    void showPostMortem();

    // Serial layer.
    // The longest a port may take to come up after the server's first open asks for it.
    static constexpr int kLaptopWakeMs = 1600;
    void openCommPort();
    bool overrideBaudrate(int baud) override;
    void commOutStr(const Bytes& outStr);
    Bytes commInStr();
    void findAvailablePorts(std::vector<bool>& portOK);
    void waitFor(int ms) override;
    void pauseBeforeRequest(int ms) override;
    // The pause asked for and the P3 wait before a request, as one wait.
    void waitBeforeRequest(int p3Ms);
    void waitForOK(int ms);
    // Waits like waitFor, ending early once done() holds; answers done().
    bool waitUntil(int ms, const std::function<bool()>& done);
    void sleepMs(int ms);
    void msgBoxDebug(const std::string& msg, const std::string& title) override;

    // The protocol engine of each device that has one.
    void registerFamily(ecuDevices device, FamilyEngine& engine) { families_[device] = &engine; }
    // The selected device's family readies its requests, as the server starts.
    void loadFamilyRequests();
    void nextWatchItem() override;
    // The state a family engine works on, handed to it as it is built.
    FamilyParts familyParts();

    // Link start and supervision.
    void do5BaudInit() override;
    void statusNotify(ecuStatus status) override;
    bool connectionIsBad() override;
    bool fichtCableTest();
    bool smartCableTest();

    // ISO 14230 message layer.
    Exchange isoSendCommand(const Bytes& packet) override;
    void isoSend2kPacket(const Bytes& packet);
    bool isoWaitForEchoBack();
    bool isoWaitForReply();
    void isoWaitForN(std::size_t n);
    void presetTimingParams() override;
    void doFastInit() override;

    // The older request path (Visteon identification).
    int sendCommand(const Bytes& packet, bool noReply = false);
    void sendPacket(const Bytes& packet);
    void waitForN(std::size_t n);
    void waitForEchoback();
    void waitForReply();
    int getResponseCode() const;
    bool checkConnection();
    void identifyVisteon();

    // Records.
    void logIt(const std::string& text) override { trace.logIt(text); }
    bool tracing() const override { return mbDebugMode; }
    void logEvent(const std::string& text) { trace.logEvent(text); }
    std::string buildInfoPage(int index);

    // Engine state other parts of the server name.
    ServerState wide;
    TraceLog trace;
    WatchTable watchTable;
    clsEcu2000* objBoschECU = nullptr;

    std::string caption;
    int32_t eraseCount = 0;
    int16_t numPort = 1;
    bool holdThePhone = false;
    bool haveShutDown = false;
    bool mbDebugMode = false;
    bool mbTimingMode = false;
    std::string msClientName;
    uint32_t timePortOpened = 0;
    uint32_t gWatchTimer = 0;

    // Owned by the message layer (timing, message), the serial layer (rx) and the flash
    // steps (flash, whose block and checksum the client's calls leave there).
    LinkTiming timing;
    MessageState message;
    ReceiveState rx;
    FlashProgress flash;
    // Shared with the family engines, which get them with the parts above (familyParts).
    LinkSession session;
    ClientRequests requests;
    FrameCache dataFrames;
    // The wake-up pattern's phases as last timed: sync, low, high.
    std::array<int64_t, 3> lastFastInitPhasesNs{};
    bool firstOpenDone = false;

    std::unique_ptr<Timer> tmrWatchDog;
    std::unique_ptr<Timer> tmrSampleRate;
    std::unique_ptr<Timer> tmrDieIfNotSet;

    Clock& clock() override { return clock_; }
    clsEcu2000& client() override { return *objBoschECU; }
    SerialLine& serial() { return serial_; }

private:
    // TraceContext
    bool recordingEnabled() const override { return mbDebugMode; }
    bool abortFlagged() const override { return wide.gFlashAbort; }
    int32_t currentEraseCount() const override { return eraseCount; }
    std::string currentClientName() const override { return msClientName; }
    bool suspendWatchdog() override;
    void resumeWatchdog() override;

    // The first open waits while the port is not ready yet, at most kLaptopWakeMs.
    void awaitPortWake();
    void onSerialEvent(SerialEvent event, int code);
    void readIntoInPkt();
    void logCommError(const std::string& text);
    void clearAbortOnError();
    bool maskNoiseEvents();
    bool isModemPort(int n);
    void onWatchDogTick();
    void onSampleRateTick();
    void onDieIfNotSetTick();
    FamilyEngine* family();
    // Where requests go: the selected family's controller, or the engine address.
    uint8_t targetAddress();
    std::string watchTablePage();

    std::map<ecuDevices, FamilyEngine*> families_;
    Clock& clock_;
    SerialLine& serial_;
    ServerHost& host_;
    // When the echo test's packet went out (monotonic ns).
    int64_t cableDetectSentNs_ = 0;
    bool clientGoneToggle_ = false;
    bool watchdogWasOn_ = false;
};

std::string VbBool(bool value);

} // namespace eculink
