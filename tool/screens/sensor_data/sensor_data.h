// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/layout_slots.h"
#include "live/live_session.h"
#include "live/sensor_meters.h"
#include "recording/live_screen_part.h"
#include "windows/screen_window.h"

#include <array>
#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvar {

class RecordingBar;
class ScreenContext;
class TextMeter;

// Sensor Data: four items as large meters; a click on a meter chooses another item; the
// display is marked, stops 10 s later and replays as the Data Display does.
class SensorData final : public ScreenWindow, public LiveScreen {
public:
    explicit SensorData(ScreenContext& context);
    ~SensorData() override;

    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    void GotFaultCodes(int position, const std::string& list) override;
    RecordingControls* Recording() override { return &live_; }
    bool HasReport() const override { return true; }
    void ComposeReport(Report& report) override;
    void Unloading() override;
    void UnitsToggled() override;
    void LinkStatusShown(bool connected, const QString& statusText) override;

    // The user's actions, as the meters, buttons and keys run them.
    void ChooseItem(int meter);
    void ChooseCandidate(int meter, int position);
    void Mark() override;
    void Stop() override;
    void Resume() override;
    void Replay(double seconds) override;
    void BlankValues() override;
    std::vector<int> ShownItems() const override;
    // The named meter layouts: the load list, a choice in it, and the save dialog.
    void LoadLayout();
    void ChooseLayoutToLoad(int position, const QString& text);
    void SaveLayout(const std::function<void(QDialog&)>& show);
    // The service read (debug bit 0x100000): a click on the title leaves meter 0 alone with
    // an address box; "Go" reads the raw byte at the address typed (0..0xFFFFFF).
    void OpenServiceRead();
    void ReadAddress(const QString& entry);

    // What the screen shows, for its users and tests.
    TextMeter* Meter(int index) const { return meters_[static_cast<std::size_t>(index)]; }
    const SensorMeters& Table() const { return table_; }
    const LiveSession& Session() const { return session_; }
    RecordingBar* Bar() const { return live_.Bar(); }
    QLabel* LinkBanner() const { return live_.LinkBanner(); }
    QLabel* Title() const { return live_.Title(); }
    // The items offered when a meter is clicked, by position.
    const std::vector<int>& Candidates() const { return candidates_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LayoutSlots sensorSlots() const;
    void initialise();
    void fill();
    void showMeter(int index);

    ScreenContext& context_;
    LiveSession session_;
    LiveScreenPart live_;
    SensorMeters table_;
    std::array<TextMeter*, SensorMeters::kMeters> meters_{};
    QLineEdit* address_;
    QPushButton* go_;
    std::vector<int> candidates_;
};

} // namespace tolvar
