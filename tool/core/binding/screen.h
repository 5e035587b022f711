#pragma once

#include "conversion/value_conversion.h"
#include "items/request_item.h"

#include <optional>
#include <string>

namespace tolvar {

// The time slider and stop button of a recording screen, as the binding drives them.
class RecordingControls {
public:
    virtual ~RecordingControls() = default;
    virtual double SliderValue() const = 0;
    virtual double AxisMaximum() const = 0;
    virtual void SetAxis(double minimum, double maximum) = 0;
    virtual void SetSliderValue(double seconds) = 0;
    virtual bool StopEnabled() const = 0;
    virtual void PressStop() = 0;
    // Relative time (ms) of the trigger mark, when one is set.
    virtual std::optional<int32_t> TriggerTime() const = 0;
};

// What the binding hands to the open screen. A screen implements what it needs.
class Screen {
public:
    virtual ~Screen() = default;
    // The form's lower-case name ("frmdatadisplay", "frmtcodes", "frmsplash", …).
    virtual std::string FormName() const = 0;
    virtual void GotData(const ShownValue&, RequestItem&, int32_t) {}
    virtual void CommandReturned(bool) {}
    virtual bool KeyHandler(int, bool) { return false; }
    // The faults were cleared: the diagnosis screen notes it, the trouble-code screen
    // enables its clear button again.
    virtual void CodesCleared() {}
    // A fault list for the item at a position (the screen's own code watch or trigger).
    virtual void GotFaultCodes(int, const std::string&) {}
    // The raw fault list, shown in debug mode by the trouble-code screen.
    virtual void ShowRawFaults(const std::string&) {}
    virtual RecordingControls* Recording() { return nullptr; }
};

} // namespace tolvar
