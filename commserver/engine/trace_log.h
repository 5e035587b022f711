// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock.h"
#include "server_host.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace eculink {

// What the trace log reads from the engine it records.
class TraceContext {
public:
    virtual ~TraceContext() = default;
    virtual bool recordingEnabled() const = 0;
    virtual bool abortFlagged() const = 0;
    virtual int32_t currentEraseCount() const = 0;
    virtual std::string currentClientName() const = 0;
    // Stops the watchdog while a long dump runs; answers whether it was running.
    virtual bool suspendWatchdog() = 0;
    virtual void resumeWatchdog() = 0;
};

// The server's own records: the trace log, the ring of recent events, the identification
// log and their dump files. The trace and the ring record only in debug mode.
class TraceLog {
public:
    static constexpr std::size_t kMaxTraceLines = 32000;
    static constexpr std::size_t kRingSize = 1000;
    static constexpr std::size_t kRingDumpMax = 900;

    TraceLog(Clock& clock, TraceContext& context, ServerIdentity identity);

    void logIt(const std::string& text);
    void recordEvent(const std::string& text);
    void logEvent(const std::string& text);
    void logEcuId(const std::string& text);

    bool dumpCommDrops();
    bool dumpEcuIdLog();
    // Appends the whole trace to the CommTrace file and wipes it; the file's path or an error.
    bool dumpTraceOnRequest(std::string& pathOrError);

    const std::deque<std::string>& traceLines() const { return trace_; }
    std::deque<std::string>& traceLines() { return trace_; }
    const std::vector<std::string>& ecuIdLines() const { return ecuId_; }
    // Ring records, oldest first.
    std::vector<std::string> ringRecords() const;
    void clearRing();
    bool logOverwrite() const { return logOverwrite_; }

    std::string filePath(const std::string& stem, bool dated) const;

private:
    bool writeTraceDump(const std::string& path, bool append);
    void addLine(const std::string& text);

    Clock& clock_;
    TraceContext& context_;
    ServerIdentity identity_;

    std::deque<std::string> trace_;
    bool inLogIt_ = false;
    bool logOverwrite_ = false;
    uint32_t previousLineTick_ = 0;

    std::vector<std::string> ring_;
    std::size_t ringIndex_ = 0; // 1..1000 once written; 0 = never
    std::size_t ringCount_ = 0;
    uint32_t previousRecordTick_ = 0;

    std::vector<std::string> ecuId_;
};

// Local date and time for file names and headers.
std::string LocalDate();      // mm-dd-yyyy
std::string LocalTime();      // HH:MM:SS
std::string LocalDateSlash(); // mm/dd/yyyy

} // namespace eculink
