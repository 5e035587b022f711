// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "ecu_types.h"

#include <cstdint>
#include <map>

// The comm engine's state in small groups, each with one owner.
namespace eculink {

// The message layer's timing in ms: P2 to P4 as agreed with the controller, the pause before
// a repeated request and the wait for the next bytes. The message layer owns it; the link
// start presets it and the flash steps set the programming values.
struct LinkTiming {
    int16_t p2Min = 0;
    int16_t p2Max = 16;
    int16_t p3Min = 0;
    int16_t p3Max = 10;
    int16_t p4Min = 0;
    int16_t repeatDelay = 40;
    int16_t longWait = 400;
};

// What the serial layer gathers from the line: the bytes in, and what the line events said.
struct ReceiveState {
    // One byte's time on the line at the rate set (start, 8 data and stop bits).
    static constexpr int64_t kBitsPerByte = 10;
    static constexpr int64_t kByteNsAt10400 = kBitsPerByte * 1'000'000'000 / 10400;
    int64_t byteNs = kByteNsAt10400;
    Bytes inPkt;
    bool gotRxEvent = false;
    bool active = false;
    // The wake-up pattern is on the line: its break is expected, not a fault.
    bool breakMode = false;
    bool breakModeReceipt = false;
    // Bytes thrown away in break mode: the echo test ends once its echo is all back.
    std::size_t breakModeBytes = 0;
    bool breakReceived = false;
    int16_t overrun = 0;
    bool overrunFlag = false;
    int32_t lineEventCount = 0;
};

// The request in flight and its reply, owned by the message layer.
struct MessageState {
    Bytes rawPacket;
    Bytes outPacket;
    Bytes replyPacket;
    bool timedOut = false;
    // Bytes go out in one write once the controller has agreed on timing.
    bool fastSend = true;
    int32_t sentDataPackets = 0;
    // When the request's echo is all back at the earliest (monotonic ns).
    int64_t echoDueNs = 0;
    // The pause asked for before the next request goes out (ms), not waited yet.
    int pauseMs = 0;
};

// The link session as the link start and the family engines keep it: the device, the status
// the client last heard, whether the controller answered since the watchdog last looked, and
// the pause before a keep-alive.
struct LinkSession {
    ecuDevices device = ecuNone;
    ecuStatus lastStatus = ecuReady;
    bool activitySeen = false;
    int idleGap = 400;
};

// What the client asked the request loop for: a command (flash steps, identification
// refresh, active tests) and a clear of the trouble codes.
struct ClientRequests {
    int16_t command = 0;
    bool clearPending = false;
};

// Frames read in the current scan of the watch table, by frame number.
using FrameCache = std::map<int, Bytes>;

// A reflash job: the block and checksum as the client left them, and the flash steps'
// progress through the Weber segments or the Kokusan packets.
struct FlashProgress {
    Bytes ecuFlashData;
    int32_t ecuChecksum = 0;
    uint32_t ecuFlashBase = 0;
    int32_t packetNum = 0;
    int16_t writeBlockCount = 0;
    uint8_t segFirstPage = 0;
    uint8_t segLastPage = 0;
    uint32_t segCRC32 = 0;
};

} // namespace eculink
