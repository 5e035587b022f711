// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/screen.h"

#include <QString>

#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace tolvar {

class LiveSession;
class RecordingBar;
class ScreenContext;

// What a live screen does itself when its shared part asks.
class LiveScreen {
public:
    virtual ~LiveScreen() = default;
    virtual void Mark() = 0;
    virtual void Stop() = 0;
    virtual void Resume() = 0;
    // The user moved the slider of a stopped display.
    virtual void Replay(double seconds) = 0;
    // The live values go to "---" (the link went down).
    virtual void BlankValues() = 0;
    // The items the screen shows, by position, in its order (the export's columns).
    virtual std::vector<int> ShownItems() const = 0;
};

// The part the live-data screens share: the title, the lost-link banner and the recording
// bar wired to the screen, the trigger-hit message, the link and units rules, the recording
// keys and the export. The screen lays the part's widgets out and shows its own values.
class LiveScreenPart final : public RecordingControls {
public:
    LiveScreenPart(QWidget& screen, LiveScreen& actions, ScreenContext& context,
                   LiveSession& session, const char* titleName, const char* titleTag);

    QLabel* Title() const { return title_; }
    QLabel* LinkBanner() const { return banner_; }
    RecordingBar* Bar() const { return bar_; }

    // A value or a fault list for the snapshot trigger: true when it fired (the session has
    // marked; the user is told).
    bool OfferValue(const ShownValue& value, const RequestItem& item);
    bool OfferFaultCodes(const std::string& list);
    // The link as the status shows it: the banner with the status text, and a live display's
    // values blanked while it is down (replayed values are the recording and stay). True
    // when the banner came or went.
    bool ShowLink(bool connected, const QString& statusText);
    // The units were switched: a stopped display replays at the slider in the new units.
    void ReplayInNewUnits();

    // RecordingControls: the binding moves the slider; the keys act as the bar's buttons.
    double SliderValue() const override;
    double AxisMaximum() const override;
    void SetAxis(double minimum, double maximum) override;
    void SetSliderValue(double seconds) override;
    bool StopEnabled() const override;
    void PressStop() override;
    std::optional<int32_t> TriggerTime() const override;
    void Act(RecordingAction action) override;

private:
    void triggerHit();

    LiveScreen& actions_;
    ScreenContext& context_;
    LiveSession& session_;
    QLabel* title_;
    QLabel* banner_;
    RecordingBar* bar_;
};

} // namespace tolvar
