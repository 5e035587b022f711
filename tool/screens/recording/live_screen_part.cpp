// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/live_screen_part.h"

#include "live/live_session.h"
#include "recording/recording_bar.h"
#include "recording/recording_export.h"
#include "recording/screen_heading.h"
#include "windows/screen_context.h"

#include <QLabel>
#include <QToolButton>

namespace tolvar {

namespace {

// How long the trigger-hit message stays.
constexpr int kTriggerHitMs = 1500;

} // namespace

// Each bar signal is connected with the screen as context, so the connections end with the screen.
// Export asks for ShownItems at the moment of pressing, so the columns follow the screen's order
// at that time.
LiveScreenPart::LiveScreenPart(QWidget& screen, LiveScreen& actions, ScreenContext& context,
                               LiveSession& session, const char* titleName, const char* titleTag)
    : actions_(actions), context_(context), session_(session),
      title_(MakeScreenTitle(screen, titleName, titleTag)), banner_(MakeLinkBanner(screen)),
      bar_(new RecordingBar(session, &screen)) {
    QObject::connect(bar_, &RecordingBar::MarkPressed, &screen, [this] { actions_.Mark(); });
    QObject::connect(bar_, &RecordingBar::StopPressed, &screen, [this] { actions_.Stop(); });
    QObject::connect(bar_, &RecordingBar::ResumePressed, &screen, [this] { actions_.Resume(); });
    QObject::connect(bar_, &RecordingBar::Replayed, &screen,
                     [this](double seconds) { actions_.Replay(seconds); });
    QObject::connect(bar_, &RecordingBar::ExportPressed, &screen,
                     [this] { ExportRecording(context_, session_, actions_.ShownItems()); });
}

// kTriggerHitMs keeps the message up for 1.5 s.
void LiveScreenPart::triggerHit() {
    context_.ShowMessage(context_.Texts().Translate("TriggerHit"), kTriggerHitMs, true);
}

// The session decides whether the trigger fires; the message is shown only when it returns true.
bool LiveScreenPart::OfferValue(const ShownValue& value, const RequestItem& item) {
    if (!session_.OfferValue(value, item))
        return false;
    triggerHit();
    return true;
}

bool LiveScreenPart::OfferFaultCodes(const std::string& list) {
    if (!session_.OfferFaultCodes(list))
        return false;
    triggerHit();
    return true;
}

// The session's link state is set before the banner. BlankValues runs on every call with connected
// false while the display is not stopped, not only when the banner first appears.
bool LiveScreenPart::ShowLink(bool connected, const QString& statusText) {
    session_.SetLinkUp(connected);
    const bool changed = ShowLinkStatus(*banner_, connected, statusText);
    if (!connected && !session_.Stopped())
        actions_.BlankValues();
    return changed;
}

// The stored slider value is replayed, so the same moment is redrawn in the new units.
void LiveScreenPart::ReplayInNewUnits() {
    if (session_.Stopped())
        actions_.Replay(session_.Slider().value);
}

double LiveScreenPart::SliderValue() const {
    return session_.SliderValue();
}

double LiveScreenPart::AxisMaximum() const {
    return session_.AxisMaximum();
}

void LiveScreenPart::SetAxis(double minimum, double maximum) {
    session_.SetAxis(minimum, maximum);
}

void LiveScreenPart::SetSliderValue(double seconds) {
    session_.SetSliderValue(seconds);
}

bool LiveScreenPart::StopEnabled() const {
    return session_.StopEnabled();
}

// Goes through the button's click, so a key press takes the mouse's path (StopPressed, then
// actions_.Stop) and obeys the button's enabled state.
void LiveScreenPart::PressStop() {
    if (bar_->StopButton()->isEnabled())
        bar_->StopButton()->click();
}

std::optional<int32_t> LiveScreenPart::TriggerTime() const {
    return session_.TriggerTime();
}

// Any action other than Mark, Stop or Resume maps to the export button. A disabled button ignores
// the action, so keys follow the same enabled rules that ShowSession sets.
void LiveScreenPart::Act(RecordingAction action) {
    QToolButton* button = action == RecordingAction::Mark     ? bar_->TriggerButton()
                          : action == RecordingAction::Stop   ? bar_->StopButton()
                          : action == RecordingAction::Resume ? bar_->ResumeButton()
                                                              : bar_->ExportButton();
    if (button->isEnabled())
        button->click();
}

} // namespace tolvar
