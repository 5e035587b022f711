// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/screen.h"
#include "binding/screen_services.h"
#include "items/item_model.h"

#include <functional>
#include <map>
#include <optional>

namespace tolvar {

// Where a recording screen stands: live, marked (recording on for 10 s after the mark) or
// stopped (the slider replays the ring).
enum class RecordingMode { Live, Marked, Stopped };

// The time slider as numbers: the axis in seconds, the first pointer and the trigger mark
// (0 hides it); enabled only while stopped.
struct SliderState {
    double minimum = 0;
    double maximum = 30;
    double value = 0;
    double mark = 0;
};

// True when the value meets the comparison (0 equal to, 1 greater than, 2 less than).
bool MeetsComparison(double value, int32_t comparison, double threshold);

// The logic the live-data screens share, without widgets: the snapshot trigger, mark,
// stop and resume, the automatic stop through the slider contract, replay over the
// recording ring and the state of the link. A screen shows what it holds and calls
// Changed's subscriber to redraw after every change.
class LiveSession final : public RecordingControls {
public:
    // keepsItems: stop keeps the item list and resume restores it (the grid does; the
    // meters rebuild theirs).
    LiveSession(ItemPolling& polling, LiveRecording& recorder, ItemModel& model, bool linkUp,
                bool keepsItems = true);

    // The screen opens: a fresh recording, live, the slider at 0 on a 0-30 s axis.
    void Open();
    RecordingMode Mode() const { return mode_; }
    bool Stopped() const { return mode_ == RecordingMode::Stopped; }
    const SliderState& Slider() const { return slider_; }
    // The slider back to the start of a fresh 0-30 s axis (a rebuilt screen).
    void ResetSlider();
    // Goes on with another screen's recording as it stands (live, marked or stopped, the
    // slider and its mark): one recording however the screens over each other come and go.
    void Continue(const LiveSession& other);

    // A value for the screen: true when it fires the armed data-item trigger (the session
    // has then marked and disarmed).
    bool OfferValue(const ShownValue& value, const RequestItem& item);
    // A fault list for the trouble-code trigger: true when it fired.
    bool OfferFaultCodes(const std::string& list);
    // Is this the item of the defined data-item trigger?
    bool TriggersOn(const RequestItem& item) const;

    // The trigger mark; nothing without recorded data or while the link is down.
    bool Mark();
    // Stops every item and keeps the item list to resume with.
    void Stop();
    // Live again with the items as they were at the stop; armed says whether the screen's
    // triggering box is checked, and an armed trouble-code trigger polls its item under
    // the given display id.
    void Resume(bool armed, int16_t codeTriggerId);
    // The user moved the slider while stopped: each item's newest recorded value at or
    // before the time (s), by item position; marks those items Displayed.
    std::map<int, ShownValue> Replay(double seconds);

    // The link as the status shows it; values and marks mean nothing while it is down.
    void SetLinkUp(bool up) {
        linkUp_ = up;
        changed();
    }
    bool LinkUp() const { return linkUp_; }

    std::function<void()> Changed;

    // RecordingControls: the binding moves the slider and stops 10 s after the mark.
    double SliderValue() const override { return slider_.value; }
    double AxisMaximum() const override { return slider_.maximum; }
    void SetAxis(double minimum, double maximum) override;
    void SetSliderValue(double seconds) override;
    bool StopEnabled() const override { return mode_ == RecordingMode::Marked; }
    void PressStop() override { Stop(); }
    std::optional<int32_t> TriggerTime() const override;

private:
    void changed();

    ItemPolling& polling_;
    LiveRecording& recorder_;
    ItemModel& model_;
    RecordingMode mode_ = RecordingMode::Live;
    SliderState slider_;
    bool linkUp_;
    bool keepsItems_;
};

} // namespace tolvar
