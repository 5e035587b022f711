#pragma once

#include "comm_thread.h"
#include "family_engine.h"
#include "kokusan_flash.h"
#include "weber_flash.h"

namespace eculink {

class WeberFamily;

// Hands the client's flash requests to the steps of the connected controller's family.
class FlashEngine final : public FlashSteps {
public:
    FlashEngine(CommThread& thread, KwpCommands& kwp, WeberFamily& weber)
        : t_(thread), weberFlash_(thread, kwp, weber), kokusanFlash_(thread, kwp) {}

    void run(int request) override;

private:
    CommThread& t_;
    WeberFlash weberFlash_;
    KokusanFlash kokusanFlash_;
};

} // namespace eculink
