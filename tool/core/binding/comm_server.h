// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conversion/value_conversion.h"
#include "items/item_registrar.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvar {

// The comm server members the tool uses. Calls tolerate a server that has gone: they do
// nothing and reads give empty values, so a lost server never stops the tool.
class CommServer : public ItemRegistrar {
public:
    virtual void SetClientName(const std::string& name) = 0;
    virtual std::string ClientName() = 0;
    virtual void SetDebugMode(bool on) = 0;
    virtual void SetDevice(int32_t device) = 0;
    virtual int32_t Device() = 0;
    virtual bool Ready() = 0;
    virtual std::string IdSoftware() = 0;
    virtual std::string IdHardware() = 0;
    virtual std::string IdCustomer() = 0;
    virtual void RunTask(bool run) = 0;
    virtual void InitComm(int16_t port) = 0;
    virtual void Watch(int16_t itemNum, int16_t priority) = 0;
    virtual void SetPullup(bool on) = 0;
    virtual void ClearFaults() = 0;
    virtual std::string GetInfo(int16_t index) = 0;
    // An active test or a routine by its number ("command").
    virtual void Command(int16_t command) = 0;
    virtual void SetBaseTimingMode(bool on) = 0;
    // The flash members; each records a request the server carries out, its outcome
    // reported as a "flashStatus=" note.
    virtual RawData FlashIdent() = 0;
    virtual int16_t FlashInit() = 0;
    virtual void FlashReadCalText() = 0;
    virtual void FlashWrite(const std::vector<uint8_t>& block) = 0;
    virtual void FlashVerify(int32_t targetValue) = 0;
    virtual void FlashAbort() = 0;
};

// Where a server's events go (the binding).
class ServerEventSink {
public:
    virtual ~ServerEventSink() = default;
    virtual void OnCommStatus(int32_t status) = 0;
    virtual void OnNewData(int16_t itemNum, int32_t timeStamp, const RawData& raw) = 0;
    virtual void OnNewFaults(int16_t itemNum, int32_t timeStamp, const std::string& faults) = 0;
    virtual void OnFaultsCleared(bool success) = 0;
    virtual void OnCommandComplete(bool success) = 0;
    virtual void OnDamnIt(const std::string& note) = 0;
    // The server's process ended without being told to.
    virtual void OnServerGone(CommServer* server) = 0;
};

// Server kinds, as the vehicles' "RMC" column gives them.
inline constexpr int kOlderServer = 1;
inline constexpr int kEcuLink2000 = 2;

} // namespace tolvar
