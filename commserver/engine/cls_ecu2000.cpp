// SPDX-License-Identifier: GPL-3.0-or-later
#include "cls_ecu2000.h"

namespace eculink {

namespace {

// The devices FlashIdent acts for; for any other device it returns before touching the flash mode
// or the request.
bool hasFlashEngine(ecuDevices device) {
    return device == ecuWeber11 || device == ecuKokusan || device == ecuWeberM7;
}

} // namespace

clsEcu2000::clsEcu2000(CommThread& thread, ClientEvents& events, ServerHost& host)
    : thread_(thread), events_(events), host_(host) {
    // Until an identification fills them, idHardware, idSoftware and idCustomer answer "UNKNOWN".
    ResetIdInfo();
}

void clsEcu2000::TellClient(const std::string& note) {
    events_.DamnIt(note);
}

bool clsEcu2000::Pullup() {
    if (!thread_.serial().isOpen()) {
        thread_.msgBoxDebug("Pullup: the port is not open", " Error in CommServer");
        return false;
    }
    return thread_.serial().dtr();
}

void clsEcu2000::setPullup(bool asserted) {
    if (!thread_.serial().isOpen() || !thread_.serial().setDtr(asserted))
        thread_.msgBoxDebug("Pullup: the port is not open", " Error in CommServer");
}

void clsEcu2000::setDebugMode(bool on) {
    wide().DebugMode = on;
    thread_.mbDebugMode = on;
}

void clsEcu2000::setDevice(ecuDevices device) {
    thread_.logIt("++ Client changing session.device, from " +
                  std::to_string(thread_.session.device) + " to " + std::to_string(device));
    thread_.session.device = device;
    wide().Device = device;
}

void clsEcu2000::setBaseTimingMode(bool on) {
    wide().BaseTimingMode = on;
    thread_.mbTimingMode = on;
}

void clsEcu2000::setClientName(const std::string& name) {
    wide().ClientName = name;
    thread_.msClientName = name;
    thread_.caption = "Client: " + name;
    // Once the client has named itself, the DieIfNotSet timer is stopped, so its tick can no
    // longer overwrite msClientName with a placeholder name.
    thread_.tmrDieIfNotSet->setEnabled(false);
}

void clsEcu2000::AddItem(int16_t itemNum, int32_t addr, int16_t size, ecuKind kind) {
    thread_.watchTable.AddItem(itemNum, addr, size, kind);
}

void clsEcu2000::Watch(int16_t itemNum, int16_t priority) {
    // Each Watch adds the table's answer to ecuActive, and ClearItems sets it back to zero; the
    // cast is needed because int16_t plus int16_t is computed as int.
    ecuActive = static_cast<int16_t>(ecuActive + thread_.watchTable.Watch(itemNum, priority));
}

void clsEcu2000::ClearItems() {
    thread_.watchTable.ClearItems();
    ecuActive = 0;
}

void clsEcu2000::ClearFaults() {
    // Only a flag is set here; the request loop acts on it at its next step.
    thread_.requests.clearPending = true;
}

// The vector is taken by value, filled in place by findAvailablePorts, and handed back.
std::vector<bool> clsEcu2000::PortsFree(std::vector<bool> freePorts) {
    thread_.findAvailablePorts(freePorts);
    return freePorts;
}

void clsEcu2000::MellowOut() {
    thread_.holdThePhone = true;
    wide().Busy = true;
}

void clsEcu2000::InitComm(int16_t port) {
    thread_.numPort = port;
    thread_.logIt("InitComm: Lighting off Do5Baud, FlashMode is " + std::to_string(ecuFlashMode) +
                  ", portNum=" + std::to_string(port));
    thread_.do5BaudInit();
}

void clsEcu2000::command(int16_t cmdOp) {
    // Command 301 resets the identification first, so the getters do not report the old
    // controller's ids while the command is pending.
    if (cmdOp == 301)
        ResetIdInfo();
    thread_.requests.command = cmdOp;
}

std::string clsEcu2000::GetInfo(int16_t index) {
    return thread_.buildInfoPage(index);
}

void clsEcu2000::tellBusy() {
    events_.DamnIt("flashStatus=" + std::to_string(flashBusy));
}

void clsEcu2000::FlashIdent() {
    const ecuDevices device = thread_.session.device;
    if (!hasFlashEngine(device))
        return;
    // The mode is marked busy before the request goes in, so FlashStatus already reports busy when
    // this call returns.
    ecuFlashMode = flashBusy;
    tellBusy();
    thread_.logIt("## Client requesting Hard ID info from EEPROM...");
    thread_.requests.command = 106;
    // Kokusan uses its own run flag, and Weber11 and WeberM7 share the Weber flag; the sample-rate
    // timer is started only when that loop is not already marked running.
    bool& running = device == ecuKokusan ? wide().gKokusanRunning : wide().gWeberRunning;
    if (!running) {
        thread_.tmrSampleRate->setEnabled(true);
        running = true;
    }
}

int16_t clsEcu2000::FlashInit() {
    ecuFlashMode = flashBusy;
    // Resetting the counter makes the first FlashWrite after FlashInit log as #1.
    writeCounter_ = 0;
    tellBusy();
    thread_.logIt("## Client requesting FlashInit...");
    thread_.requests.command = 101;
    // The value returned depends on the device: 16384 for Weber11 and WeberM7, 4096 for Kokusan,
    // 250 for MSE11 and 1024 for any other device.
    switch (thread_.session.device) {
    case ecuWeber11:
    case ecuWeberM7:
        return 16384;
    case ecuKokusan:
        return 4096;
    case ecuMSE11:
        return 250;
    default:
        return 1024;
    }
}

void clsEcu2000::FlashReadCalText() {
    ecuGetCalText = true;
    thread_.logIt("## Client requesting ReadCalText, enabling SampleRateTimer");
    thread_.requests.command = 101;
}

void clsEcu2000::FlashWrite(const Bytes& dataBlock) {
    // For Ficht the block is stored and command -1234 is queued at once, without the flash-mode
    // check, the counter or the busy notice.
    if (thread_.session.device == ecuFicht) {
        thread_.flash.ecuFlashData = dataBlock;
        thread_.requests.command = -1234;
        return;
    }
    // For other devices a write is dropped while the mode is idle, which is the case before a
    // FlashInit, FlashIdent or FlashVerify has set it busy and after NotifyFlashStatus has set it
    // back to idle.
    if (ecuFlashMode == flashIdle)
        return;
    tellBusy();
    ++writeCounter_;
    ecuFlashMode = flashBusy;
    thread_.flash.ecuFlashData = dataBlock;
    thread_.logIt("## Client requesting FlashWrite #" + std::to_string(writeCounter_) +
                  "; dataSize: " + std::to_string(dataBlock.size()));
    thread_.requests.command = 102;
}

void clsEcu2000::FlashVerify(int32_t targetValue) {
    ecuFlashMode = flashBusy;
    tellBusy();
    thread_.flash.ecuChecksum = targetValue;
    thread_.logIt("## Client requesting FlashVerify, with CRC= " +
                  HexNumber(static_cast<uint32_t>(targetValue)));
    thread_.requests.command = 103;
}

void clsEcu2000::FlashAbort() {
    if (ecuFlashMode == flashIdle) {
        thread_.logIt("% Filtering FlashAbort requestfrom Client, because not in Flash mode");
        return;
    }
    // The flag is raised before command 104 is queued, so a flash step that is already running can
    // see the abort through abortFlagged.
    wide().gFlashAbort = true;
    thread_.logIt("## Client requesting FlashAbort, flag set...");
    thread_.requests.command = 104;
}

void clsEcu2000::PacketNotify(const RawValue& rawInfo) {
    const auto& table = thread_.watchTable;
    const uint32_t now = thread_.clock().tickMs();
    // With no item being scanned (watchIndex 0), the packet is reported as data for item 1.
    if (table.watchIndex == 0) {
        events_.NewData(1, now, rawInfo);
        return;
    }
    switch (table.entry(table.watchIndex).kind) {
    case ecuFlags: {
        // A flags item reports the integer held in the value, or 0 when the value holds some other
        // type; kinds other than flags and data raise no event.
        const auto* number = std::get_if<int32_t>(&rawInfo);
        events_.NewFlags(table.watchIndex, now, number ? *number : 0);
        break;
    }
    case ecuData:
        events_.NewData(table.watchIndex, now, rawInfo);
        break;
    default:
        break;
    }
}

void clsEcu2000::RaiseNewFaults(const std::string& faultCodes) {
    events_.NewFaults(thread_.watchTable.watchIndex, thread_.clock().tickMs(), faultCodes);
}

void clsEcu2000::NotifyFlashStatus(FlashModes mode) {
    ecuFlashMode = mode;
    events_.DamnIt("flashStatus=" + std::to_string(mode));
    // For example, a mode of flashReady sends "flashStatus=" followed by its number, and NameOf
    // logs it as "flashReady".
    thread_.logIt("## Notifying Client that FlashStatus went to: " + NameOf(mode, kFlashModeNames));
}

void clsEcu2000::ResetIdInfo() {
    wide().ECU_IdInfo = {"UNKNOWN", "UNKNOWN", "UNKNOWN"};
}

void clsEcu2000::RunTask(bool asynch) {
    if (asynch) {
        // startPending_ stops a second post while one is still queued, and Ready stops any start
        // once the server is up; the posted call runs the synchronous path after 1 ms.
        if (startPending_ || wide().Ready)
            return;
        startPending_ = true;
        thread_.clock().post(1, [this] {
            startPending_ = false;
            RunTask(false);
        });
        return;
    }
    if (wide().Ready)
        return;
    host_.setRealtimePriority(true);
    StartCommThread();
}

void clsEcu2000::StartCommThread() {
    // The order matters: objBoschECU must be set before anything calls client(), and Ready and the
    // ecuReady status come last, after the family has loaded its requests.
    thread_.load();
    thread_.caption = "HdnCommThd-ID: " + std::to_string(host_.threadId());
    thread_.objBoschECU = this;
    ecuFlashMode = flashIdle;
    thread_.loadFamilyRequests();
    wide().State = ecuReady;
    wide().Ready = true;
    RaiseCommStatus(ecuReady);
}

} // namespace eculink
