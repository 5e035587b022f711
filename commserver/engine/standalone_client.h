// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client_events.h"
#include "server_host.h"

// What a program that drives the engine without a real client gives it (the benches, the
// fuzz targets): a host whose client is always there and events that go nowhere.
namespace eculink {

class PresentHost final : public ServerHost {
public:
    bool clientWindowExists(const std::string&) override { return true; }
    void showDiagnostic(const std::string&, const std::string&) override {}
    void setRealtimePriority(bool) override {}
    uint32_t threadId() const override { return 0; }
    void endProcess() override {}
};

class QuietEvents : public ClientEvents {
public:
    void CommStatus(ecuStatus) override {}
    void NewData(int16_t, uint32_t, const RawValue&) override {}
    void NewFaults(int16_t, uint32_t, const std::string&) override {}
    void NewFlags(int16_t, uint32_t, int32_t) override {}
    void FaultsCleared(bool) override {}
    void CommandComplete(bool) override {}
    void DamnIt(const std::string&) override {}
};

} // namespace eculink
