// SPDX-License-Identifier: GPL-3.0-or-later
#include "trace_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace eculink {

namespace {

// Formats the current local time with a strftime pattern into a 64-byte buffer.
std::string formatNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

// For example, 1234 ms gives "1.234".
std::string seconds3(uint32_t ms) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", ms / 1000.0);
    return buffer;
}

} // namespace

std::string LocalDate() {
    return formatNow("%m-%d-%Y");
}
std::string LocalTime() {
    return formatNow("%H:%M:%S");
}
std::string LocalDateSlash() {
    return formatNow("%m/%d/%Y");
}

TraceLog::TraceLog(Clock& clock, TraceContext& context, ServerIdentity identity)
    : clock_(clock), context_(context), identity_(std::move(identity)), ring_(kRingSize) {}

// For example, stem "CommFlush_2K-" with dated set gives logFolder/CommFlush_2K-mm-dd-yyyy.LOG.
std::string TraceLog::filePath(const std::string& stem, bool dated) const {
    std::filesystem::path folder(identity_.logFolder);
    return (folder / (dated ? stem + LocalDate() + ".LOG" : stem + ".LOG")).string();
}

// Prefixes the time since the last finished logIt entry, in seconds. Unsigned subtraction stays
// correct across a tick wrap. For example, a previous tick of 1000 and a current tick of 1250 give
// "0.250: ".
void TraceLog::addLine(const std::string& text) {
    const uint32_t tick = clock_.tickMs();
    trace_.push_back(seconds3(tick - previousLineTick_) + ": " + text);
}

// A call made while another logIt is still running, for instance from code reached during the
// overflow dump, is dropped.
void TraceLog::logIt(const std::string& text) {
    if (!context_.recordingEnabled() || inLogIt_)
        return;
    inLogIt_ = true;
    std::string prefix = context_.abortFlagged() ? "** AbortFlagged ** " : "";
    prefix += "(ec=" + std::to_string(context_.currentEraseCount()) + ") ";

    // At 32000 lines the trace is written to the dated CommFlush file with the watchdog stopped,
    // overwriting that file. logOverwrite() is true while that write runs.
    if (trace_.size() >= kMaxTraceLines) {
        context_.suspendWatchdog();
        logOverwrite_ = true;
        const bool dumped = writeTraceDump(filePath("CommFlush_2K-", true), false);
        logOverwrite_ = false;
        context_.resumeWatchdog();
        // The list is bounded even when the disk fails; the notice then says what was lost.
        trace_.clear();
        trace_.push_back("*** rmc2000 TraceLog Cleared on Overflow, at " + LocalTime() + " on " +
                         LocalDateSlash());
        if (!dumped)
            trace_.push_back("*** TraceLog dump to " + filePath("CommFlush_2K-", true) +
                             " failed; the cleared lines are lost");
        trace_.push_back("");
    }

    // Times only addLine. The warning line takes its delta from the same base as the entry it
    // follows.
    const int64_t started = clock_.monotonicNs();
    addLine(prefix + text);
    if (clock_.monotonicNs() - started > 5 * kNsPerMs)
        addLine("#### Adding the previous LOG entry took a LONG time!");
    // Set after the entry, so the next delta runs from the end of this one.
    previousLineTick_ = clock_.tickMs();
    inLogIt_ = false;
}

// ringIndex_ is 1-based and wraps from 1000 back to 1, for example 0 to 1 and 1000 to 1. It writes
// slot ringIndex_-1 with the ms since the previous record.
void TraceLog::recordEvent(const std::string& text) {
    if (!context_.recordingEnabled())
        return;
    ringIndex_ = ringIndex_ % kRingSize + 1;
    const uint32_t tick = clock_.tickMs();
    ring_[ringIndex_ - 1] = std::to_string(tick - previousRecordTick_) + " mS: " + text;
    if (ringCount_ < kRingSize)
        ++ringCount_;
    previousRecordTick_ = tick;
}

void TraceLog::logEvent(const std::string& text) {
    logIt(text);
    recordEvent(text);
}

// Ignores debug mode and is never trimmed here.
void TraceLog::logEcuId(const std::string& text) {
    ecuId_.push_back(LocalTime() + ": " + text);
}

std::vector<std::string> TraceLog::ringRecords() const {
    std::vector<std::string> records;
    records.reserve(ringCount_);
    // The oldest record sits just after the write index once the ring has wrapped.
    const std::size_t first = ringCount_ < kRingSize ? 0 : ringIndex_ % kRingSize;
    for (std::size_t i = 0; i < ringCount_; ++i)
        records.push_back(ring_[(first + i) % kRingSize]);
    return records;
}

// Old strings stay in their slots but can no longer be reached, since ringCount_ bounds every
// read.
void TraceLog::clearRing() {
    ringCount_ = 0;
    ringIndex_ = 0;
}

// Appends to the dated commDrops file. The ring is cleared only after a successful write, so a
// failed dump keeps the records for the next try. A failure to create the folder is ignored and
// shows up as the open failing.
bool TraceLog::dumpCommDrops() {
    if (!context_.recordingEnabled() || ringCount_ == 0)
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(identity_.logFolder, ignored);
    std::ofstream out(filePath("commDrops_ALL-", true), std::ios::app);
    if (!out)
        return false;
    out << ">>> Lost Comms -- Dump of up to 900 Events Before Loss... at " << LocalTime()
        << " <<< @" << LocalDateSlash() << '\n';
    out << ">>> Client name was: " << context_.currentClientName() << '\n';
    out << ">>> ServerName: " << identity_.title << "; Version: " << identity_.version << '\n';
    const auto records = ringRecords();
    // Keeps the newest records; with 1000 held, skip is 100 and records 100 to 999 are written.
    const std::size_t skip = records.size() > kRingDumpMax ? records.size() - kRingDumpMax : 0;
    for (std::size_t i = skip; i < records.size(); ++i)
        out << records[i] << '\n';
    out << "--- end traceBack ---\n\n";
    out.close();
    if (!out)
        return false;
    clearRing();
    return true;
}

// Appends to the undated EcuIdInfo.LOG. ecuId_ is not cleared, so each dump repeats every earlier
// line.
bool TraceLog::dumpEcuIdLog() {
    std::error_code ignored;
    std::filesystem::create_directories(identity_.logFolder, ignored);
    std::ofstream out(filePath("EcuIdInfo", false), std::ios::app);
    if (!out)
        return false;
    out << "\n>>> ECU ID Log -- Dump of ID Events, on " << LocalDateSlash() << " <<<\n";
    out << ">>> ServerName: " << identity_.title << "; Version: " << identity_.version << "\n\n";
    for (const auto& line : ecuId_)
        out << line << '\n';
    out << "--- end tracelog ---\n";
    out.close();
    return static_cast<bool>(out);
}

// Success is read after close, so a failed write or flush also returns false.
bool TraceLog::writeTraceDump(const std::string& path, bool append) {
    std::error_code ignored;
    std::filesystem::create_directories(identity_.logFolder, ignored);
    std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
    if (!out)
        return false;
    out << "\n>>> ECU TraceLog -- Dump of " << trace_.size() << " Events... on " << LocalDateSlash()
        << " at " << LocalTime() << " <<<\n";
    out << ">>> Name: " << identity_.title << "; Version: " << identity_.version
        << "; Client was: " << context_.currentClientName() << "\n\n";
    for (const auto& line : trace_)
        out << line << '\n';
    out << "--- end tracelog ---\n";
    out.close();
    return static_cast<bool>(out);
}

bool TraceLog::dumpTraceOnRequest(std::string& pathOrError) {
    const std::string path = filePath("CommTrace_2K-", true);
    if (!writeTraceDump(path, true)) {
        pathOrError = "could not write " + path;
        return false;
    }
    // The trace is wiped only after a successful write; on failure it stays whole.
    trace_.clear();
    pathOrError = path;
    return true;
}

} // namespace eculink
