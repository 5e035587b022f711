// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "clock.h"
#include "engine_state.h"
#include "kline_frame.h"
#include "server_state.h"
#include "trace_log.h"
#include "watch_table.h"

#include <string>

namespace eculink {

class clsEcu2000;

// What a family engine does on the link: exchanges and waits, the wake-up and a new link
// start, the client's status and presence, and the log. The engine implements it.
class FamilyLink {
public:
    virtual ~FamilyLink() = default;

    // Sends a request and waits for its reply, repeating it while the controller asks for
    // that or stays silent (three times at most).
    virtual Exchange isoSendCommand(const Bytes& packet) = 0;
    virtual void waitFor(int ms) = 0;
    // The pause before the next request: it runs as one wait with the request's own P3
    // wait (the same time on the line, one wake-up fewer per exchange).
    virtual void pauseBeforeRequest(int ms) = 0;
    // The wake-up pattern at 10400 baud, before StartCommunication.
    virtual void doFastInit() = 0;
    virtual void presetTimingParams() = 0;
    virtual bool overrideBaudrate(int baud) = 0;
    virtual bool connectionIsBad() = 0;
    // A new link start.
    virtual void do5BaudInit() = 0;
    virtual void statusNotify(ecuStatus status) = 0;
    virtual bool clientGone() = 0;
    virtual void checkClientGone() = 0;
    // Advances the watch-table scan; a new scan starts with an empty frame cache.
    virtual void nextWatchItem() = 0;
    virtual void logIt(const std::string& text) = 0;
    // Whether logIt records (debug mode): a line with a dump is not built for nothing.
    virtual bool tracing() const = 0;
    virtual void msgBoxDebug(const std::string& msg, const std::string& title) = 0;
    virtual Clock& clock() = 0;
    // The automation object the client talks to; there once the server has started.
    virtual clsEcu2000& client() = 0;
};

// The engine's state a family engine works on, in named parts. The engine hands them over
// and keeps the rest (the port, the serial layer, its own timers' handlers) to itself.
struct FamilyParts {
    FamilyLink& link;
    // The run flags, the flash abort and the controller's identification.
    ServerState& server;
    LinkSession& session;
    ClientRequests& requests;
    WatchTable& watch;
    FrameCache& frames;
    LinkTiming& timing;
    MessageState& message;
    FlashProgress& flash;
    Timer& watchdog;
    Timer& sampleRate;
    TraceLog& trace;
};

} // namespace eculink
