// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conversion/value_conversion.h"
#include "items/request_item.h"

#include <optional>
#include <string>

namespace tolvar {

struct Report;

// The recording screens' keys: X marks, comma stops, full stop resumes, E exports.
enum class RecordingAction { Mark, Stop, Resume, Export };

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
    // A recording key, as its button would take it (nothing while the button is disabled).
    virtual void Act(RecordingAction) {}
};

// What the binding and the main window hand to the open screen, and what a screen declares
// it is, so that nothing outside it has to know it by name. A screen implements what it needs.
class Screen {
public:
    virtual ~Screen() = default;
    // The form's lower-case name ("frmdatadisplay", "frmtcodes", "frmsplash", …).
    virtual std::string FormName() const = 0;
    virtual void GotData(const ShownValue&, RequestItem&, int32_t) {}
    virtual void CommandReturned(bool) {}
    virtual bool KeyHandler(int, bool) { return false; }
    // The faults were cleared (or not): true when the screen reports the result itself,
    // else the tool's message tells it.
    virtual bool CodesCleared(bool /*success*/) { return false; }
    // A fault list for the item at a position (the screen's own code watch or trigger).
    virtual void GotFaultCodes(int, const std::string&) {}
    // A note of the comm server on its identification read ("ecuIdStatus=…").
    virtual void EcuIdStatus(const std::string&) {}
    // The raw fault list, for a screen that shows it in debug mode.
    virtual void ShowRawFaults(const std::string&) {}
    // A live screen with the recording controls (slider, mark, stop, resume, export).
    virtual RecordingControls* Recording() { return nullptr; }
    // Print is offered while the screen is shown.
    virtual bool HasReport() const { return false; }
    // The printed report of what the screen shows now; left empty, nothing is printed.
    virtual void ComposeReport(Report&) {}
    // Escape belongs to the screen rather than closing it.
    virtual bool KeepsEscape() const { return false; }
    // The screen may not be left now (a controller being programmed).
    virtual bool BlocksLeaving() const { return false; }
    // Every change of the link, as the comm server reports it.
    virtual void CommStatus(int32_t /*status*/) {}
    // The reflash screen is open: the bar shows the reflash mode and lets nothing else open.
    virtual bool ReflashActive() const { return false; }
    // Every value that arrives is the base-timing value, whatever item was asked.
    virtual bool ShowsBaseTiming() const { return false; }
};

} // namespace tolvar
