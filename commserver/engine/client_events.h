// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "ecu_types.h"

#include <cstdint>
#include <variant>

namespace eculink {

// A delivered value: 1 to 4 bytes as an integer, longer items as their raw bytes.
using RawValue = std::variant<int32_t, Bytes>;

// The server's events towards its client, raised synchronously on the engine's loop.
class ClientEvents {
public:
    virtual ~ClientEvents() = default;
    virtual void CommStatus(ecuStatus signal) = 0;
    virtual void NewData(int16_t itemNum, uint32_t timeStamp, const RawValue& rawData) = 0;
    virtual void NewFaults(int16_t itemNum, uint32_t timeStamp, const std::string& faultCodes) = 0;
    virtual void NewFlags(int16_t itemNum, uint32_t timeStamp, int32_t rawFlags) = 0;
    virtual void FaultsCleared(bool success) = 0;
    virtual void CommandComplete(bool success) = 0;
    virtual void DamnIt(const std::string& note) = 0;
};

} // namespace eculink
