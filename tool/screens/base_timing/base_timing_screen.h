// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine_procedures/base_timing.h"
#include "windows/screen_window.h"

class QLabel;

namespace tolvar {

class ScreenContext;
class TextMeter;

// Base timing: the held ignition advance, large, for setting the timing with a strobe; the
// comm server keeps the controller in base-timing mode while the screen is open.
class BaseTimingScreen final : public ScreenWindow {
public:
    explicit BaseTimingScreen(ScreenContext& context);

    bool ShowsBaseTiming() const override { return true; }
    void GotData(const ShownValue& value, RequestItem& item, int32_t rel) override;
    void CommStatus(int32_t status) override;
    void Unloading() override;

    const BaseTiming& Timing() const { return timing_; }
    QLabel* ModeLabel() const { return mode_; }
    TextMeter* Meter() const { return meter_; }

private:
    void show();

    ScreenContext& context_;
    BaseTiming timing_;
    TextMeter* meter_;
    QLabel* mode_;
    QLabel* description_;
};

} // namespace tolvar
