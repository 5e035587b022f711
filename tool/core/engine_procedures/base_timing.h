// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tolvar {

enum class BaseTimingColour { Cyan, Green, Red };

// What the base-timing screen shows: the mode line, the description and the timing value.
struct BaseTimingView {
    std::string modeKey;
    BaseTimingColour modeColour = BaseTimingColour::Cyan;
    std::string descriptionKey;
    bool hasValue = false;
    double value = 0;
};

// Base timing: the comm server holds the ignition at its base advance while the screen is
// open and reports the held timing. The mode is on from opening to closing, set again when
// the link comes back (the server clears it when the link starts again), and off on every
// way out.
class BaseTiming {
public:
    using SetMode = std::function<void(bool on)>;
    explicit BaseTiming(SetMode setMode);

    void Open();
    void GotValue(double value);
    void CommStatus(int32_t status);
    void Close();

    const BaseTimingView& View() const { return view_; }
    bool ModeOn() const { return on_; }

private:
    void showWaiting();

    SetMode setMode_;
    bool on_ = false;
    bool linkLost_ = false;
    BaseTimingView view_;
};

} // namespace tolvar
