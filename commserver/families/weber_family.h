// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kwp_family.h"

#include <string>

namespace eculink {

// The protocol engine of the Weber family (Weber-7A, Weber-11, Weber-M7) and the Delphi
// controller: start-up, identification, and the request loop that clears trouble codes,
// polls the watch table through a per-scan frame cache, reads memory, keeps the link
// alive, runs active tests and identification refreshes, and hands flash requests on.
class WeberFamily final : public KwpFamily {
public:
    WeberFamily(const FamilyParts& parts, KwpCommands& kwp) : KwpFamily(parts, kwp) {}

    void startup() override;
    void requestLoop() override;
    void nextWeberRequest();
    // The identification reply (service byte first) as the controller's id.
    void parseWeberEcuId(const Bytes& reply);

private:
    void clearStep() override;
    void idleStep() override;
    void serveItem() override;
    Bytes identificationRequest() const override;
    void parseEcuId(const Bytes& reply) override { parseWeberEcuId(reply); }

    bool bigEndian() const;
    void frameRead(const WatchEntry& entry);
    // Starts or stops the controller's base-timing routine when the client's mode differs
    // from the controller's; true when an exchange took this step.
    bool followBaseTimingMode();
    void setId(const std::string& hardware, const std::string& software,
               const std::string& customer);

    // The base-timing routine runs on the controller (a new link starts without it).
    bool baseTimingOn_ = false;
};

} // namespace eculink
