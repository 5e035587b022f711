#pragma once

#include "live/live_session.h"
#include "live/sensor_meters.h"
#include "windows/screen_window.h"

#include <array>

class QLabel;

namespace tolvar {

class RecordingBar;
class ScreenContext;
class TextMeter;

// Sensor Data: four items as large meters; a click on a meter chooses another item; the
// display is marked, stops 10 s later and replays as the Data Display does.
class SensorData final : public ScreenWindow {
public:
    explicit SensorData(ScreenContext& context);
    ~SensorData() override;

    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    void GotFaultCodes(int position, const std::string& list) override;
    RecordingControls* Recording() override { return &session_; }
    void Unloading() override;
    void UnitsToggled() override;
    void LinkStatusShown(bool connected, const QString& statusText) override;

    // The user's actions, as the meters, buttons and keys run them.
    void ChooseItem(int meter);
    void ChooseCandidate(int meter, int position);
    void Mark();
    void Stop();
    void Resume();
    void Replay(double seconds);

    // What the screen shows, for its users and tests.
    TextMeter* meter(int index) const { return meters_[static_cast<std::size_t>(index)]; }
    const SensorMeters& table() const { return table_; }
    const LiveSession& session() const { return session_; }
    RecordingBar* recordingBar() const { return bar_; }
    QLabel* linkBanner() const { return linkDown_; }
    // The items offered when a meter is clicked, by position.
    const std::vector<int>& candidates() const { return candidates_; }

private:
    void initialise();
    void fill();
    void showMeter(int index);
    void blankValues();
    QString translated(const std::string& key) const;

    ScreenContext& context_;
    LiveSession session_;
    SensorMeters table_;
    QLabel* title_;
    QLabel* linkDown_;
    std::array<TextMeter*, SensorMeters::kMeters> meters_{};
    RecordingBar* bar_;
    std::vector<int> candidates_;
};

} // namespace tolvar
