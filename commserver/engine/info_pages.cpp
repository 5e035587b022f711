// SPDX-License-Identifier: GPL-3.0-or-later
#include "comm_thread.h"

#include <chrono>
#include <cstdio>

namespace eculink {

namespace {

constexpr const char* kCrLf = "\r\n";

std::string hexAddress(int32_t addr) {
    char buffer[16];
    // %4X pads to at least four hex digits with spaces, and a wider address simply widens the
    // field; the 16-byte buffer holds the eight digits a negative address prints as.
    std::snprintf(buffer, sizeof buffer, "%4X", static_cast<uint32_t>(addr));
    return buffer;
}

} // namespace

std::string CommThread::watchTablePage() {
    std::string page = "ECU Watch Table:";
    for (int n = 1; n <= watchTable.maxItemNum; ++n) {
        const auto& e = watchTable.entry(n);
        page += kCrLf;
        // ">" marks the item currently being scanned, and ": " marks the others.
        page += "  " + std::to_string(n) + (n == watchTable.watchIndex ? "> " : ": ") +
                hexAddress(e.addr) + " - " + std::to_string(e.size) + " - " +
                std::to_string(e.kind) + " - " + std::to_string(e.Priority);
    }
    // The cast to a signed type makes an empty log show -1 rather than wrapping around.
    page += kCrLf + std::to_string(static_cast<long>(trace.traceLines().size()) - 1) +
            " event records in Log";
    for (const char* line :
         {"Click 2 to dump ALL to file & wipe.", "Click 4 to get traceLog total Size info.",
          "Click 5 to grab next 60 kB chunk & wipe."})
        page += std::string(kCrLf) + line;
    return page;
}

std::string CommThread::buildInfoPage(int index) {
    switch (index) {
    case 1:
        return watchTablePage();
    case 2: {
        std::string pathOrError;
        // dumpTraceOnRequest fills pathOrError in either case, with the path on success or the
        // error text on failure.
        return trace.dumpTraceOnRequest(pathOrError) ? "TraceLog dumped to " + pathOrError
                                                     : "TraceLog dump failed: " + pathOrError;
    }
    case 4: {
        std::size_t size = 0;
        // The size counts only the characters of each line, without line breaks.
        for (const auto& line : trace.traceLines())
            size += line.size();
        return "Total # Records in Log = " + std::to_string(trace.traceLines().size()) +
               ", Size = " + std::to_string(size) + " bytes";
    }
    case 5: {
        // The chunk grows until it reaches 60000 characters, so its last line can take it past
        // that; the elapsed time is appended in ms.
        const int64_t started = clock_.monotonicNs();
        std::string page;
        auto& lines = trace.traceLines();
        // Every line taken leaves the log, so the pages together carry it once.
        while (page.size() < 60000 && !lines.empty()) {
            page += lines.front() + kCrLf;
            lines.pop_front();
        }
        page +=
            "(infoTransfer time = " + std::to_string((clock_.monotonicNs() - started) / kNsPerMs) +
            " mS" + kCrLf;
        return page;
    }
    default:
        // Index 3 and any index not listed just echo back the number.
        return "You picked button #" + std::to_string(index);
    }
}

} // namespace eculink
