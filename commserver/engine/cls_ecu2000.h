// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client_events.h"
#include "comm_thread.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eculink {

// The server's automation object: the members a client calls, thin by design. Almost
// everything is stored for the protocol engine to act on at its next step; InitComm and
// PortsFree act at once.
class clsEcu2000 {
public:
    clsEcu2000(CommThread& thread, ClientEvents& events, ServerHost& host);

    // Public variables.
    int16_t ecuActive = 0;
    FlashModes ecuFlashMode = flashIdle;
    std::string ecuResults;
    bool ecuGetCalText = false;

    void TellClient(const std::string& note);
    bool Ready() const { return wide().Ready; }
    bool Busy() const { return wide().Busy; }
    void setBusy(bool busy) { wide().Busy = busy; }
    ecuStatus State() const { return wide().State; }
    std::string Results() const { return ecuResults; }
    bool Pullup();
    void setPullup(bool asserted);
    int16_t portNum() const { return thread_.numPort; }
    bool DebugMode() const { return wide().DebugMode; }
    void setDebugMode(bool on);
    ecuDevices Device() const { return wide().Device; }
    void setDevice(ecuDevices device);
    bool BaseTimingMode() const { return wide().BaseTimingMode; }
    void setBaseTimingMode(bool on);
    std::string ClientName() const { return wide().ClientName; }
    void setClientName(const std::string& name);
    std::string idHardware() const { return wide().ECU_IdInfo[0]; }
    std::string idSoftware() const { return wide().ECU_IdInfo[1]; }
    std::string idCustomer() const { return wide().ECU_IdInfo[2]; }
    uint32_t ThreadID() const { return host_.threadId(); }

    // Throws WatchTableRangeError for an item number outside 1..200.
    void AddItem(int16_t itemNum, int32_t addr, int16_t size, ecuKind kind);
    void Watch(int16_t itemNum, int16_t priority);
    void ClearItems();
    int16_t NumActive() const { return thread_.watchTable.NumActive(); }
    void ClearFaults();
    std::vector<bool> PortsFree(std::vector<bool> freePorts);
    void MellowOut();
    void InitComm(int16_t port);
    void command(int16_t cmdOp);
    std::string GetInfo(int16_t index);

    void FlashIdent();
    int16_t FlashInit();
    void FlashReadCalText();
    FlashModes FlashStatus() const { return ecuFlashMode; }
    void FlashWrite(const Bytes& dataBlock);
    void FlashVerify(int32_t targetValue);
    void FlashAbort();

    void PacketNotify(const RawValue& rawInfo);
    void RunTask(bool asynch);

    // Entry points of the engine.
    void RaiseCommStatus(ecuStatus status) { events_.CommStatus(status); }
    void RaiseNewFaults(const std::string& faultCodes);
    void RaiseFaultsCleared(bool success) { events_.FaultsCleared(success); }
    void RaiseCommandComplete(bool success) { events_.CommandComplete(success); }
    void ResetIdInfo();
    // Moves the flash state on and tells the client ("flashStatus=" n).
    void NotifyFlashStatus(FlashModes mode);

    int16_t flashWriteCounter() const { return writeCounter_; }

private:
    ServerState& wide() { return thread_.wide; }
    const ServerState& wide() const { return thread_.wide; }
    void StartCommThread();
    void tellBusy();

    CommThread& thread_;
    ClientEvents& events_;
    ServerHost& host_;
    int16_t writeCounter_ = 0;
    bool startPending_ = false;
};

} // namespace eculink
