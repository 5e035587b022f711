// SPDX-License-Identifier: GPL-3.0-or-later
#include "data_display/data_display.h"

#include "binding/screen_services.h"
#include "charts_meters/charts_meters.h"
#include "display/menu_list.h"
#include "display/resizer.h"
#include "display/tab_order.h"
#include "display/time_slider.h"
#include "ecu_enums.h"
#include "forms/balloons.h"
#include "items/item_model.h"
#include "live/layout_slots.h"
#include "recording/recording_bar.h"
#include "settings/settings.h"
#include "windows/item_select_window.h"
#include "windows/screen_context.h"
#include "windows/screen_memory.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvar {

namespace {

// These buttons take focus by Tab only, so clicking one leaves the keyboard focus where it was.
QPushButton* editButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("tag", "[ ]");
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// The session is told at construction whether the controller link was up. The table is created
// with kMaxRows rows, and kMaxRows also bounds AddItem and ChooseAddedItem.
DataDisplay::DataDisplay(ScreenContext& context)
    : ScreenWindow("frmDataDisplay"), context_(context),
      session_(context.Polling(), context.Recorder(), context.Model(),
               context.CommStatus() == eculink::ecuCommOK),
      live_(*this, *this, context, session_, "Label1", "[Data Display]"),
      grid_(new QTableWidget(kMaxRows, kColumns, this)) {
    setProperty("tag", "Data Display");
    auto* layout = new QGridLayout(this);
    layout->addWidget(live_.Title(), 0, 0, 1, 2);
    layout->addWidget(live_.LinkBanner(), 1, 0, 1, 2);

    grid_->setObjectName("DataGrid");
    grid_->setProperty("nameKey", "Data items");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    // Cells are never edited. A click selects a whole row and is passed on to EnterCell.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tab stop of its own that Tab leaves again; the screen's keys move the selection.
    grid_->setFocusPolicy(Qt::StrongFocus);
    grid_->setTabKeyNavigation(false);
    grid_->setIconSize(QSize(24, 24));
    // The filter below swallows Up and Down before the table sees them.
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { EnterCell(row, column); });
    layout->addWidget(grid_, 2, 0);

    auto* side = new QVBoxLayout;
    up_ = editButton(this, "cmdUp", "▲");
    down_ = editButton(this, "cmdDown", "▼");
    add_ = editButton(this, "cmdAdd", "+");
    remove_ = editButton(this, "cmdRemove", "−");
    save_ = editButton(this, "cmdSave", "");
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    load_ = editButton(this, "cmdLoad", "");
    load_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    for (QPushButton* button : {up_, down_, add_, remove_, save_, load_})
        side->addWidget(button);
    side->addStretch();
    auto* close = editButton(this, "cmdDataClose", "✕");
    side->addWidget(close);
    layout->addLayout(side, 2, 1);
    connect(up_, &QPushButton::clicked, this, [this] { MoveRow(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveRow(1); });
    connect(add_, &QPushButton::clicked, this, [this] { AddItem(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveItem(); });
    // SaveLayout is handed the way to show its dialog, and here it runs modally.
    connect(save_, &QPushButton::clicked, this,
            [this] { SaveLayout([](QDialog& window) { window.exec(); }); });
    connect(load_, &QPushButton::clicked, this, [this] { LoadLayout(); });
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(live_.Bar(), 1);
    frame_ = new QGroupBox(this);
    frame_->setObjectName("Frame1");
    frame_->setProperty("tag", "[Triggering]");
    auto* frameLayout = new QVBoxLayout(frame_);
    triggering_ = new QCheckBox(frame_);
    triggering_->setObjectName("chkTriggering");
    frameLayout->addWidget(triggering_);
    // Toggling arms or disarms the recorder's trigger. initialise sets the box under a signal
    // blocker, so opening the screen does not.
    connect(triggering_, &QCheckBox::toggled, this, [this](bool on) { SetTriggering(on); });
    bottom->addWidget(frame_);
    layout->addLayout(bottom, 3, 0, 1, 2);
    OrderTabStops({grid_, up_, down_, add_, remove_, save_, load_, live_.Bar(), frame_, close});
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    // Every session change redraws the recording bar and enables or disables the edit buttons.
    session_.Changed = [this] { showSession(); };

    // The screen is laid out for 800 by 452 with fonts scaled. The handlers given fill the screen
    // through initialise and re-fit the columns and the grid font.
    auto* resizer = new Resizer(*this, QSize(800, 452),
                                {nullptr, [this] { initialise(); },
                                 [this] {
                                     sizeColumns();
                                     FitGridFont();
                                 }});
    resizer->SetResizeFonts(true);
    resizer->SetMaxFontSize(1000);
    // Help balloons appear only on these controls, and only while the Balloons setting is on.
    new Balloons(*this,
                 BalloonsOnlyFor({"btntrigger", "btncleartrigger", "btnstop", "cmdadd", "cmdremove",
                                  "cmdup", "cmddown", "cmdload", "cmdsave"}),
                 [this] { return context_.CurrentSettings().Balloons; });
}

DataDisplay::~DataDisplay() = default;

QToolButton* DataDisplay::TriggerButton() const {
    return live_.Bar()->TriggerButton();
}

QToolButton* DataDisplay::StopButton() const {
    return live_.Bar()->StopButton();
}

QToolButton* DataDisplay::ResumeButton() const {
    return live_.Bar()->ResumeButton();
}

TimeSlider* DataDisplay::Slider() const {
    return live_.Bar()->Slider();
}

// The grid state lives in the context's screen memory, not in this window.
GridScreenState& DataDisplay::kept() const {
    return context_.Memory().Of<GridScreenState>();
}

void DataDisplay::showMessage(const std::string& key, int timeoutMs) {
    context_.ShowMessage(context_.Texts().Translate(key), timeoutMs, true);
}

// The grid is filled from the kept layout only when RestoreGrid is set. The flag is set afterwards
// so that every later fill restores, and the selection goes back to row 1.
void DataDisplay::initialise() {
    TriggerButton()->show();
    session_.Open();
    GridScreenState& grid = kept();
    const SnapshotTrigger& trigger = context_.Recorder().Trigger();
    FillGrid(grid.RestoreGrid);
    // The triggering box shows only when a trigger is defined, and it stays unchecked unless that
    // trigger is also armed.
    const bool defined = trigger.TriggerSetup.defined;
    frame_->setVisible(defined);
    triggering_->setVisible(defined);
    {
        const QSignalBlocker block(triggering_);
        triggering_->setChecked(defined && trigger.TriggerArmed);
        triggering_->setText(context_.Translated(triggering_->isChecked() ? "ON" : "OFF"));
    }
    grid.RestoreGrid = true;
    grid.SelectedRow = 1;
    SelectRow(1);
    sizeColumns();
    FitGridFont();
}

// The recording controls and the edit buttons as the session stands.
void DataDisplay::showSession() {
    live_.Bar()->ShowSession();
    for (QPushButton* button : {add_, remove_, up_, down_, save_, load_})
        button->setEnabled(!session_.Stopped());
}

void DataDisplay::triggerFired() {
    // Once the trigger has fired, the box cannot be changed until Stop or Resume enables it again.
    triggering_->setEnabled(false);
}

void DataDisplay::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    // Every value is offered to live_ first, and a fired trigger locks the triggering box.
    if (live_.OfferValue(value, item))
        triggerFired();
    // Negative IDs belong to no row.
    if (item.ID < 0)
        return;
    if (item.ID > 0) {
        // IDs at or past the row count are dropped. SetTriggering polls the trigger item with the
        // row count as its ID, so those values end here. Column 2 holds the value, shown as "---"
        // for an item without a tag.
        if (item.ID < grid_->rowCount())
            setCell(item.ID, 2,
                    item.tag.empty() ? QString("---")
                                     : QString::fromStdString(ShownText(value, context_.Texts())));
        return;
    }
    // ID 0 would be the header row. Polling stops, the grid is rebuilt from the model without the
    // kept layout, and row 1 is selected.
    kept().RestoreGrid = false;
    context_.Polling().StopAllItems();
    FillGrid(false);
    SelectRow(1);
    if (DebugExtraDisplays(context_.DebugBits()))
        context_.ShowMessage("Oops.  Should never happen; DataGrid, row zero problem.", 0, true);
}

void DataDisplay::GotFaultCodes(int, const std::string& list) {
    if (live_.OfferFaultCodes(list))
        triggerFired();
}

void DataDisplay::EnterCell(int row, int column) {
    // A stopped display takes only the meter and chart cells: they open the recording for
    // replay.
    const bool viewCell = column == 4 || column == 5;
    // Row 0 and any click while the form is loading are ignored.
    if ((session_.Stopped() && !viewCell) || formLoading_ || row <= 0)
        return;
    kept().SelectedRow = row;
    RequestItem* item = itemOfRow(row);
    if (viewCell) {
        // The meter or chart view over this screen, on the grid's items and its recording;
        // back here with the rows and paused items as they were and the recording as that
        // view leaves it.
        std::vector<int> rows;
        // This is the model index of every data row, in grid order, for the view to show.
        for (int r = 1; r < grid_->rowCount(); ++r)
            rows.push_back(ItemIndexOfRow(r));
        const auto view = column == 4 ? MeterPanes::View::Meters : MeterPanes::View::Charts;
        context_.OpenOver(
            *this,
            [this, rows, view, row](ScreenContext& context) {
                // A stopped grid kept its items when it stopped.
                ItemModel& model = context_.Model();
                // A live grid's items are cloned into SavedItems before polling stops, so the
                // replay after the view closes can restore them.
                if (model.HasItems() && !session_.Stopped())
                    model.SavedItems = ItemModel::CloneItems(*model.Items);
                context_.Polling().StopAllItems();
                return new ChartsMeters(context, &session_, rows, view, row);
            },
            [this, row] {
                // The session as the view left it is copied before the grid is refilled, then
                // handed to Continue.
                const LiveSession recording = session_;
                FillGrid(true);
                // The rows are made again at the table's default height.
                FitGridFont();
                session_.Continue(recording);
                SelectRow(row);
                if (!session_.Stopped())
                    return;
                // Replaying: the rows' items as they were at the stop, none read until the
                // resume brings the kept ones back.
                ItemModel& model = context_.Model();
                if (model.HasSavedItems()) {
                    model.Items = ItemModel::CloneItems(*model.SavedItems);
                    for (RequestItem& kept : *model.Items)
                        kept.Requested = false;
                }
                // The values recorded at the slider's position are shown.
                Replay(session_.Slider().value);
            });
    } else if (column == 0 && item) {
        if (item->Requested) {
            // Stopping clears the value. If the item feeds an armed trigger, the box is unchecked,
            // which disarms the trigger through SetTriggering.
            context_.Polling().StopItem(item->tag, ItemIndexOfRow(row));
            setStatus(row, false);
            setCell(row, 2, "---");
            if (session_.TriggersOn(*item) && context_.Recorder().Trigger().TriggerArmed)
                triggering_->setChecked(false);
        } else {
            // The row number is the ID the values come back with.
            context_.Polling().StartItem(item->tag, ItemIndexOfRow(row), static_cast<int16_t>(row));
            setStatus(row, true);
        }
    }
    SelectRow(row);
}

void DataDisplay::AddItem() {
    // Row 0 is not a data row, so the grid holds at most kMaxRows − 1 items.
    if (grid_->rowCount() >= kMaxRows) {
        showMessage("GridIsFull");
        return;
    }
    ItemModel& model = context_.Model();
    // candidates_ maps each list position to a 1-based model index. For example, if items 0 and 4
    // qualify, position 2 picks index 5.
    candidates_.clear();
    ItemSelectWindow window;
    MenuList& list = window.List();
    list.SetTitle(context_.Translated("SelectItem"));
    if (model.HasItems()) {
        for (std::size_t k = 0; k < model.Items->size(); ++k) {
            const RequestItem& item = (*model.Items)[k];
            // The list offers grid items not shown yet, and offers manufacturer-only items to a
            // super user alone.
            if (item.DataGrid && !item.InGrid && (!item.ManufOnly || context_.SuperUser())) {
                candidates_.push_back(static_cast<int>(k) + 1);
                list.AddItem(QString::fromStdString(item.TransText));
            }
        }
    }
    if (candidates_.empty()) {
        showMessage("NoItemsAvail");
        return;
    }
    // A choice adds the item and closes the window. Closing without a choice adds nothing.
    connect(&list, &MenuList::Chosen, &window, [this, &window](int position, const QString& text) {
        ChooseAddedItem(position, text);
        window.close();
    });
    window.FitToList();
    window.exec();
    // The grid's font is fitted again for the new row count.
    FitGridFont();
}

void DataDisplay::ChooseAddedItem(int position, const QString& text) {
    // A quit entry or a position outside the list adds nothing.
    if (IsQuitChoice(text) || position < 1 || position > static_cast<int>(candidates_.size()))
        return;
    const int index = candidates_[static_cast<std::size_t>(position - 1)];
    RequestItem& item = context_.Model().Item(index);
    // A grid with one data row holding no item (index 0) reuses that row. Otherwise the item is
    // appended: with 4 rows it goes to row 4 and the grid grows to 5.
    const int row = grid_->rowCount() == 2 && ItemIndexOfRow(1) == 0 ? 1 : grid_->rowCount();
    if (row >= kMaxRows)
        return;
    if (row == grid_->rowCount())
        grid_->setRowCount(row + 1);
    setRow(row, index, true);
    // The item is polled at once with its row as ID. InGrid keeps it out of the next AddItem list,
    // and Modified marks the layout as changed.
    context_.Polling().StartItem(item.tag, index, static_cast<int16_t>(row));
    if (session_.TriggersOn(item) && triggering_->isVisible())
        triggering_->setEnabled(true);
    item.InGrid = true;
    kept().Layout.Modified = true;
}

void DataDisplay::RemoveItem() {
    // The last data row is never removed, so a grid of header plus one row is left as it is.
    if (grid_->rowCount() <= 2)
        return;
    const int selected = SelectedRow();
    const int removedIndex = ItemIndexOfRow(selected);
    if (RequestItem* item = itemOfRow(selected)) {
        context_.Polling().StopItem(item->tag, removedIndex);
        if (session_.TriggersOn(*item)) {
            triggering_->setChecked(false);
            triggering_->setEnabled(false);
        }
        item->InGrid = false;
    }
    grid_->removeRow(selected);
    FitGridFont();
    // Rows below the removed one move up, and so do their IDs. For example, after removing row 2,
    // the item on old row 3 answers as row 2.
    for (int row = selected; row < grid_->rowCount(); ++row)
        if (RequestItem* moved = itemOfRow(row))
            moved->ID = static_cast<int16_t>(row);
    // The removed item's recorded values are no longer replayed.
    context_.Recorder().Recording().ForgetItem(static_cast<int16_t>(removedIndex));
    kept().Layout.Modified = true;
    // The selection keeps its position, or falls to the new last row.
    SelectRow(std::min(selected, grid_->rowCount() - 1));
}

// Cells in columns 1 to 3 are swapped between the selected row and its neighbour, then the two
// items' IDs are adjusted. Moving row 2 down gives its item ID 3 and the other item ID 2.
void DataDisplay::MoveRow(int direction) {
    const int from = SelectedRow();
    const int to = from + direction;
    // Nothing moves above row 1 or past the last row.
    if (to < 1 || to >= grid_->rowCount() || from >= grid_->rowCount())
        return;
    if (direction > 0)
        down_->setEnabled(false);
    for (int column = 1; column <= 3; ++column) {
        QTableWidgetItem* a = grid_->takeItem(from, column);
        QTableWidgetItem* b = grid_->takeItem(to, column);
        grid_->setItem(from, column, b);
        grid_->setItem(to, column, a);
    }
    if (RequestItem* moved = itemOfRow(to))
        moved->ID = static_cast<int16_t>(moved->ID + direction);
    if (RequestItem* neighbour = itemOfRow(from))
        neighbour->ID = static_cast<int16_t>(neighbour->ID - direction);
    SelectRow(to);
    if (direction > 0)
        down_->setEnabled(true);
}

// Up and Down have moved the selection by the screen's keys already: the table would move
// it a second row.
bool DataDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the key from the table.
        return key == Qt::Key_Up || key == Qt::Key_Down;
    }
    return ScreenWindow::eventFilter(watched, event);
}

bool DataDisplay::KeyHandler(int key, bool) {
    // No key is handled while a modal window is open.
    if (QApplication::activeModalWidget())
        return false;
    const int selected = SelectedRow();
    switch (key) {
    case Qt::Key_Space:
        // Space starts or stops the selected row's item and steps to the next row, so rows can be
        // toggled in turn.
        EnterCell(selected, 0);
        if (selected < grid_->rowCount() - 1)
            SelectRow(selected + 1);
        return true;
    case Qt::Key_1:
        // Keys 1 and 2 act as clicks on the last two columns of the selected row.
        EnterCell(selected, kColumns - 2);
        return true;
    case Qt::Key_2:
        EnterCell(selected, kColumns - 1);
        return true;
    case Qt::Key_Up:
        if (selected > 1)
            SelectRow(selected - 1);
        return false;
    case Qt::Key_Down:
        if (selected < grid_->rowCount() - 1)
            SelectRow(selected + 1);
        return false;
    case Qt::Key_Plus:
    // Plus or equals adds and minus removes, but only while the matching button is enabled.
    case Qt::Key_Equal:
        if (add_->isEnabled())
            add_->click();
        return true;
    case Qt::Key_Minus:
        if (remove_->isEnabled())
            remove_->click();
        return true;
    default:
        return false;
    }
}

void DataDisplay::Mark() {
    session_.Mark();
}

void DataDisplay::Stop() {
    // Stopping re-enables the triggering box in case a fired trigger had locked it.
    triggering_->setEnabled(true);
    session_.Stop();
}

void DataDisplay::Resume() {
    triggering_->setEnabled(true);
    // The session resumes with the trigger armed as the box shows, and with the row count, the
    // same number SetTriggering polls the trigger item with. Values are then blanked and every
    // grid item is requested again.
    session_.Resume(triggering_->isChecked(), static_cast<int16_t>(grid_->rowCount()));
    BlankValues();
    requestGridItems();
}

std::vector<int> DataDisplay::ShownItems() const {
    // Each entry is the model index of a data row, row 1 first.
    std::vector<int> shown;
    for (int row = 1; row < grid_->rowCount(); ++row)
        shown.push_back(ItemIndexOfRow(row));
    return shown;
}

void DataDisplay::BlankValues() {
    // Rows without an item keep their text.
    for (int row = 1; row < grid_->rowCount(); ++row)
        if (itemOfRow(row))
            setCell(row, 2, "---");
}

void DataDisplay::Replay(double seconds) {
    // shown maps model indexes to the values recorded at that time. Rows with an item but no value
    // there show "---".
    const std::map<int, ShownValue> shown = session_.Replay(seconds);
    for (int row = 1; row < grid_->rowCount(); ++row) {
        const auto found = shown.find(ItemIndexOfRow(row));
        if (found != shown.end())
            setCell(row, 2, QString::fromStdString(ShownText(found->second, context_.Texts())));
        else if (itemOfRow(row))
            setCell(row, 2, "---");
    }
}

void DataDisplay::SetTriggering(bool on) {
    SnapshotTrigger& trigger = context_.Recorder().Trigger();
    // The label and the recorder's armed flag are set for every trigger kind. Only kind 1 also
    // needs the trigger item polled.
    triggering_->setText(context_.Translated(on ? "ON" : "OFF"));
    trigger.TriggerArmed = on;
    if (trigger.TriggerSetup.kind != 1)
        return;
    // Kind 1 polls the trigger item only on live data, with the row count as its ID so that
    // GotData's row check drops its values. Turning the box off stops the item.
    if (on && context_.Recorder().LiveData())
        context_.Polling().StartItem("TCTrigger", -1, static_cast<int16_t>(grid_->rowCount()));
    else if (!on)
        context_.Polling().StopItem("TCTrigger", -1);
}

void DataDisplay::UnitsToggled() {
    for (int row = 1; row < grid_->rowCount(); ++row) {
        RequestItem* item = itemOfRow(row);
        // Items with the same unit in both systems keep their cells.
        if (!item || item->MetricUnits == item->EnglishUnits)
            continue;
        setCell(row, 3, QString::fromStdString(context_.Texts().Translate(item->Units)));
        // The old value is blanked until a reading in the new unit arrives, and live_ replays the
        // recording in the new units.
        setCell(row, 2, "---");
    }
    live_.ReplayInNewUnits();
}

void DataDisplay::Unloading() {
    ItemModel& model = context_.Model();
    // Items are saved into SavedItems only when live data is running and this window is the
    // current screen.
    if (context_.Recorder().LiveData() && context_.IsCurrent(this) && model.HasItems())
        model.SavedItems = ItemModel::CloneItems(*model.Items);
    context_.Polling().StopAllItems();
    filled_ = false;
}

void DataDisplay::LinkStatusShown(bool connected, const QString& statusText) {
    if (live_.ShowLink(connected, statusText)) {
        // The banner takes or gives back height: every row stays in view.
        layout()->activate();
        FitGridFont();
    }
    // A stopped grid keeps its status cells as they were at the stop.
    if (session_.Stopped())
        return;
    for (int row = 1; row < grid_->rowCount(); ++row)
        if (const RequestItem* item = itemOfRow(row))
            setStatus(row, item->Requested);
}

} // namespace tolvar
