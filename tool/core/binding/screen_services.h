// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/record_buffer.h"
#include "conversion/value_conversion.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

// The snapshot trigger: a data item compared with a value, or a trouble code appearing.
struct TriggerDefinition {
    bool defined = false;
    int32_t kind = 0;       // 0 data item, 1 trouble code
    int16_t item = 0;       // ReqID of the item compared, or of "TCTrigger"
    int32_t comparison = 0; // 0 equal to, 1 greater than, 2 less than
    double value = 0;       // the threshold; for a code its position, -1 for any code
};

// The trigger the live screens watch and the setup screen defines, kept for the run.
struct SnapshotTrigger {
    TriggerDefinition TriggerSetup;
    bool TriggerArmed = false;
    int32_t TriggerTime = 0; // relative ms of the trigger mark
};

// The vehicle's settings kept after a vehicle selection.
struct VehicleSettings {
    int32_t VehicleID = 0;
    std::string DiagNoCommsText;
    std::string NoCodesLink, NoCodesTag, QuickstartLink, Manual, DiagnosticDB, ReflashDB;
    std::string Brand;
    int32_t BrandAccess = 0;
    int32_t STVector1 = 0;
    int32_t ServerKind = 0;
    int32_t Device = 0;
    bool DiagnosticsAvailable = false;
};

// A value in one unit expressed in another, by the tool's unit formulas.
using UnitConversion =
    std::function<double(double value, const std::string& from, const std::string& to)>;

// The narrow services screens reach the comm server through; the binding serves them all,
// each screen is given only what it names.

// The items a screen has the server read.
class ItemPolling {
public:
    virtual ~ItemPolling() = default;
    // By tag (position -1) or by position; display id -1 keeps the item's id.
    virtual void StartItem(const std::string& tag, int position, int16_t id) = 0;
    virtual void StopItem(const std::string& tag, int position) = 0;
    virtual void StopAllItems() = 0;
    // The service read of the raw byte at an address: one item at the end of the list serves
    // every address (added on first use); the server is told the address and the item is
    // started by its tag on display 0. Its position.
    virtual int ReadAddress(int32_t address, const std::string& tag) = 0;
};

// The recording of the live values and the snapshot trigger.
class LiveRecording {
public:
    virtual ~LiveRecording() = default;
    virtual RecordBuffer& Recording() = 0;
    // Empties the event queue and the recording ring and zeroes the time base.
    virtual void ResetDataBuffers() = 0;
    // Live data flows (not a stopped recording); set by every buffer reset.
    virtual bool LiveData() const = 0;
    virtual void SetLiveData(bool live) = 0;
    virtual SnapshotTrigger& Trigger() = 0;
};

// The stored trouble codes: clearing them (the result comes to the screen as CodesCleared).
class TroubleCodeService {
public:
    virtual ~TroubleCodeService() = default;
    virtual void ClearFaults() = 0;
};

// Commands to the controller: the active tests (answered through CommandReturned) and the
// base-timing mode.
class EcuCommands {
public:
    virtual ~EcuCommands() = default;
    virtual void SendCommand(int16_t command) = 0;
    virtual void SetBaseTimingMode(bool on) = 0;
};

// Reprogramming the controller: the server's flash members and the last "flashStatus=" note.
class FlashService {
public:
    virtual ~FlashService() = default;
    virtual RawData FlashIdent() = 0;
    // The block size the controller takes.
    virtual int16_t FlashInit() = 0;
    virtual void FlashReadCalText() = 0;
    virtual void FlashWrite(const std::vector<uint8_t>& block) = 0;
    virtual void FlashVerify(int32_t targetValue) = 0;
    virtual void FlashAbort() = 0;
    // The device the server reaches the controller as (the reflash device, and back), the
    // link started again on the configured port.
    virtual void SwitchDevice(int32_t device) = 0;
    // The last note of either server. Before a call whose note is awaited it is forgotten:
    // the status becomes busy until a note comes, as a call may return before its notes.
    virtual bool FlashStatusReceived() const = 0;
    virtual int FlashStatus() const = 0;
    virtual void ForgetFlashStatus() = 0;
};

// What is connected: the vehicle chosen and what its controller says it is.
class Identification {
public:
    virtual ~Identification() = default;
    // The device the server serves (0 without a server).
    virtual int32_t ConnectedDevice() = 0;
    virtual std::string IdHardware() = 0;
    virtual std::string IdSoftware() = 0;
    virtual std::string IdCustomer() = 0;
    virtual const VehicleSettings& Vehicle() const = 0;
};

// The service manual's pages.
class ManualPages {
public:
    virtual ~ManualPages() = default;
    // A page of the manuals folder by its link ("codes.htm#P1202"), at an anchor ("" none);
    // a page that cannot be shown is reported to the technician.
    virtual void OpenManual(const std::string& page, const std::string& anchor) = 0;
};

} // namespace tolvar
