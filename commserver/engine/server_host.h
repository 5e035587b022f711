// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace eculink {

// The process around the engine: client presence, diagnostics the user may see,
// scheduling and the end of the process.
class ServerHost {
public:
    virtual ~ServerHost() = default;

    // True while the client still has a top-level window with this caption, and also
    // when that cannot be told in time.
    virtual bool clientWindowExists(const std::string& caption) = 0;
    // A diagnostic the technician may see (never blocks the line).
    virtual void showDiagnostic(const std::string& title, const std::string& text) = 0;
    // Real-time scheduling for the line work; normal during the port scan.
    virtual void setRealtimePriority(bool realtime) = 0;
    virtual uint32_t threadId() const = 0;
    virtual void endProcess() = 0;
};

// Where the server writes its log files and how it names itself in them.
struct ServerIdentity {
    std::string logFolder;
    std::string title = "EcuLink2000_T";
    std::string version = "1.0.0";
};

} // namespace eculink
