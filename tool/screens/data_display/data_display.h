// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/layout_slots.h"
#include "live/live_session.h"
#include "recording/live_screen_part.h"
#include "windows/screen_window.h"

#include <functional>

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace tolvar {

class ScreenContext;
class TimeSlider;

// What the Data Display keeps for the run (a vehicle selection forgets it): where its named
// layouts stand, whether its next opening restores the items of the last, the row selected.
struct GridScreenState {
    LayoutState Layout;
    bool RestoreGrid = false;
    int SelectedRow = 1;
};

// The Data Display: up to 14 items live in a grid (status icon, name, value, units, meter
// and chart icons); items are added, removed, reordered and paused; the display is marked,
// keeps recording for 10 s and stops; the time slider replays the recording.
class DataDisplay final : public ScreenWindow, public LiveScreen {
public:
    static constexpr int kColumns = 6;
    static constexpr int kMaxRows = 15; // the header and 14 items

    explicit DataDisplay(ScreenContext& context);
    ~DataDisplay() override;

    void FillGrid(bool restore);
    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    bool KeyHandler(int key, bool alt) override;
    void GotFaultCodes(int position, const std::string& list) override;
    RecordingControls* Recording() override { return &live_; }
    bool HasReport() const override { return true; }
    void ComposeReport(Report& report) override;
    void Unloading() override;
    void UnitsToggled() override;
    void LinkStatusShown(bool connected, const QString& statusText) override;

    // The user's actions, as the buttons and keys run them.
    void EnterCell(int row, int column);
    void AddItem();
    void ChooseAddedItem(int position, const QString& text);
    void RemoveItem();
    void MoveRow(int direction);
    void Mark() override;
    void Stop() override;
    void Resume() override;
    void Replay(double seconds) override;
    void BlankValues() override;
    std::vector<int> ShownItems() const override;
    void SetTriggering(bool on);
    // Named layouts: load (with the factory set as a sixth entry) and save; show runs the
    // selection window modally (tests pass their own).
    void LoadLayout();
    void ChooseLayoutToLoad(int position, const QString& text);
    void SaveLayout(const std::function<void(QDialog&)>& show);

    // What the grid shows, for the screen's users and tests.
    int RowCount() const;
    QString CellText(int row, int column) const;
    QString StatusIcon(int row) const; // "GREENCHK", "REDX" or ""
    int ItemIndexOfRow(int row) const;
    int SelectedRow() const;
    void SelectRow(int row);
    QToolButton* TriggerButton() const;
    QToolButton* StopButton() const;
    QToolButton* ResumeButton() const;
    QCheckBox* TriggeringBox() const { return triggering_; }
    TimeSlider* Slider() const;
    QLabel* LinkBanner() const { return live_.LinkBanner(); }
    const LiveSession& Session() const { return session_; }
    void FitGridFont();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initialise();
    void setRow(int row, int itemIndex, bool reading);
    void setStatus(int row, bool reading);
    void setCell(int row, int column, const QString& text);
    void requestGridItems();
    void showSession();
    void triggerFired();
    void sizeColumns();
    void showMessage(const std::string& key, int timeoutMs = 0);
    RequestItem* itemOfRow(int row);
    LayoutSlots gridSlots() const;
    GridScreenState& kept() const;

    ScreenContext& context_;
    LiveSession session_;
    LiveScreenPart live_;
    QTableWidget* grid_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* save_;
    QPushButton* load_;
    QGroupBox* frame_;
    QCheckBox* triggering_;
    bool formLoading_ = true;
    bool filled_ = false;
    std::vector<int> candidates_;
};

} // namespace tolvar
