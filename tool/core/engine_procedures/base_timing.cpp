// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_procedures/base_timing.h"

#include "ecu_enums.h"

#include <utility>

namespace tolvar {

// setMode_ is called with true on Open and again when the link returns, and with false on Close.
BaseTiming::BaseTiming(SetMode setMode) : setMode_(std::move(setMode)) {}

void BaseTiming::showWaiting() {
    view_ = {"BaseTimeInit", BaseTimingColour::Cyan, "BaseTDescriptInit", false, 0};
}

void BaseTiming::Open() {
    showWaiting();
    // The waiting view is set before the mode is requested, so nothing older shows while the first
    // value is awaited.
    on_ = true;
    setMode_(true);
}

void BaseTiming::GotValue(double value) {
    // Values are dropped while closed or after a link loss, so a stale reading never turns the
    // view green.
    if (!on_ || linkLost_)
        return;
    view_ = {"BaseTimeActive", BaseTimingColour::Green, "basetdescript", true, value};
}

void BaseTiming::CommStatus(int32_t status) {
    if (!on_)
        return;
    switch (status) {
    case eculink::ecuInitializing:
    case eculink::ecuNoCableOrPower:
    case eculink::ecuCommLost:
    case eculink::ecuNoComm:
        linkLost_ = true;
        view_ = {"BaseTimeLost", BaseTimingColour::Red, "BaseTDescriptInactive", false, 0};
        break;
    case eculink::ecuCommOK:
        // ecuCommOK acts only after a loss. It returns to the waiting view and requests the mode
        // again, and other statuses leave the view unchanged.
        if (!linkLost_)
            return;
        linkLost_ = false;
        showWaiting();
        setMode_(true);
        break;
    default:
        break;
    }
}

void BaseTiming::Close() {
    // Closing twice calls setMode_(false) only once.
    if (!on_)
        return;
    on_ = false;
    setMode_(false);
}

} // namespace tolvar
