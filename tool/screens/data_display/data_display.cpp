#include "data_display.h"

#include "balloons.h"
#include "comm_status.h"
#include "grid_slots.h"
#include "item_select_window.h"
#include "main_window.h"
#include "menu_list.h"
#include "resizer.h"
#include "time_slider.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvar {

namespace {

constexpr int kStatusRole = Qt::UserRole + 1;
constexpr int kItemRole = Qt::UserRole + 2;
const double kWidths[DataDisplay::kColumns] = {0.07, 0.47, 0.14, 0.19, 0.07, 0.07};
constexpr double kFloorPoints = 8.0;

QIcon meterIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 153, 255), 2));
    p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
    p.drawLine(QPointF(12, 14), QPointF(18, 8));
    return QIcon(pixmap);
}

QIcon chartIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 153, 0), 2));
    p.drawPolyline(QPolygonF({QPointF(3, 18), QPointF(9, 10), QPointF(14, 14), QPointF(21, 5)}));
    p.setPen(QPen(Qt::lightGray, 1));
    p.drawLine(3, 21, 21, 21);
    return QIcon(pixmap);
}

QPushButton* editButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("tag", "[ ]");
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* recordButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("tag", "[ ]");
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setMinimumSize(41, 41);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

DataDisplay::DataDisplay(MainWindow& main)
    : ScreenWindow("frmDataDisplay"), main_(main), title_(new QLabel(this)),
      grid_(new QTableWidget(kMaxRows, kColumns, this)) {
    setProperty("tag", "Data Display");
    auto* layout = new QGridLayout(this);
    title_->setObjectName("lblTitle");
    title_->setProperty("tag", "[Data Display]");
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet("background: #ff0000; color: white;");
    title_->setFont(QFont("Arial", 18, QFont::Bold));
    layout->addWidget(title_, 0, 0, 1, 2);

    grid_->setObjectName("DataGrid");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setIconSize(QSize(24, 24));
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { EnterCell(row, column); });
    layout->addWidget(grid_, 1, 0);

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
    layout->addLayout(side, 1, 1);
    connect(up_, &QPushButton::clicked, this, [this] { MoveRow(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveRow(1); });
    connect(add_, &QPushButton::clicked, this, [this] { AddItem(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveItem(); });
    connect(save_, &QPushButton::clicked, this,
            [this] { SaveLayout([](QDialog& window) { window.exec(); }); });
    connect(load_, &QPushButton::clicked, this, [this] { LoadLayout(); });
    connect(close, &QPushButton::clicked, this, [this] { main_.ShowScreen(main_.startScreen()); });

    auto* bottom = new QHBoxLayout;
    trigger_ = recordButton(this, "BtnTrigger", QStyle::SP_MediaSeekForward);
    stop_ = recordButton(this, "BtnStop", QStyle::SP_MediaStop);
    resume_ = recordButton(this, "BtnClearTrigger", QStyle::SP_MediaPlay);
    connect(trigger_, &QToolButton::clicked, this, [this] { Mark(); });
    connect(stop_, &QToolButton::clicked, this, [this] { Stop(); });
    connect(resume_, &QToolButton::clicked, this, [this] { Resume(); });
    bottom->addWidget(trigger_);
    bottom->addWidget(stop_);
    bottom->addWidget(resume_);
    slider_ = new TimeSlider(this);
    slider_->setObjectName("CWSlide1");
    connect(slider_, &TimeSlider::PointerMoved, this, [this](double seconds) {
        if (resume_->isEnabled())
            Replay(seconds);
    });
    bottom->addWidget(slider_, 1);
    frame_ = new QGroupBox(this);
    frame_->setObjectName("Frame1");
    frame_->setProperty("tag", "[Triggering]");
    auto* frameLayout = new QVBoxLayout(frame_);
    triggering_ = new QCheckBox(frame_);
    triggering_->setObjectName("chkTriggering");
    frameLayout->addWidget(triggering_);
    connect(triggering_, &QCheckBox::toggled, this, [this](bool on) { SetTriggering(on); });
    bottom->addWidget(frame_);
    layout->addLayout(bottom, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(0, 1);

    auto* resizer = new Resizer(*this, QSize(800, 452),
                                {nullptr, [this] { initialise(); },
                                 [this] {
                                     sizeColumns();
                                     FitGridFont();
                                 }});
    resizer->SetResizeFonts(true);
    resizer->SetMaxFontSize(1000);
    new Balloons(*this,
                 BalloonsOnlyFor({"btntrigger", "btncleartrigger", "btnstop", "cmdadd", "cmdremove",
                                  "cmdup", "cmddown", "cmdload", "cmdsave"}),
                 [this] { return main_.settings().Balloons; });
}

DataDisplay::~DataDisplay() = default;

QString DataDisplay::translated(const std::string& key) const {
    return QString::fromStdString(main_.texts().Translate(key));
}

void DataDisplay::showMessage(const std::string& key, int timeoutMs) {
    main_.ShowMessage(main_.texts().Translate(key), timeoutMs, true);
}

void DataDisplay::initialise() {
    stop_->setEnabled(false);
    resume_->setEnabled(false);
    trigger_->show();
    slider_->SetAxis(0, 30);
    slider_->SetValue(0);
    slider_->setEnabled(false);
    main_.binding().ResetDataBuffers();
    LiveState& live = main_.binding().Live;
    FillGrid(live.RestoreGrid);
    const bool defined = live.TriggerSetup.defined;
    frame_->setVisible(defined);
    triggering_->setVisible(defined);
    {
        const QSignalBlocker block(triggering_);
        triggering_->setChecked(defined && live.TriggerArmed);
        triggering_->setText(translated(triggering_->isChecked() ? "ON" : "OFF"));
    }
    live.RestoreGrid = true;
    live.SelectedRow = 1;
    SelectRow(1);
    sizeColumns();
    FitGridFont();
}

void DataDisplay::FillGrid(bool restore) {
    formLoading_ = true;
    ItemModel& model = main_.model();
    LiveState& live = main_.binding().Live;
    if (!filled_) {
        const int32_t system = model.CurrentSystem.SystemID;
        const int last = LastGridSlot(main_.settingsStore(), system);
        if (last > 0)
            LoadGridSlot(main_.settingsStore(), system, last, model, main_.superUser(), live,
                         translated("empty"));
        else
            live.GridSlot = 0;
    }
    slider_->SetAxis(0, 30);
    slider_->SetValue(0);
    if (restore) {
        if (model.HasSavedItems())
            model.Items = model.SavedItems;
        ApplyUnits(model, main_.MetricUnits());
    }
    grid_->clearContents();
    grid_->setRowCount(2);
    if (model.HasItems()) {
        auto& items = *model.Items;
        int counter = 1;
        for (RequestItem& item : items) {
            if (live.GridSlot == 0 && !live.GridModified) {
                item.InGrid = item.DataGrid && grid_->rowCount() < kMaxRows &&
                              (!item.ManufOnly || main_.superUser());
                item.ID = static_cast<int16_t>(counter);
            }
            if (item.InGrid && grid_->rowCount() <= kMaxRows) {
                if (counter == grid_->rowCount())
                    grid_->setRowCount(std::min(counter + 1, kMaxRows));
                ++counter;
            }
        }
        int last = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            RequestItem& item = items[k];
            if (!item.InGrid)
                continue;
            const int row = item.ID > 0 ? item.ID : last + 1;
            if (row >= kMaxRows)
                continue;
            if (row >= grid_->rowCount())
                grid_->setRowCount(row + 1);
            if (!restore)
                item.ID = static_cast<int16_t>(row);
            setRow(row, static_cast<int>(k) + 1, !restore || item.Requested);
            last = row;
        }
    }
    setCell(0, 1, translated("Data Item"));
    setCell(0, 2, translated("Value"));
    setCell(0, 3, translated("Units"));
    grid_->item(0, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int column = 0; column < kColumns; ++column) {
        if (!grid_->item(0, column))
            grid_->setItem(0, column, new QTableWidgetItem);
        grid_->item(0, column)->setFlags(Qt::ItemIsEnabled);
        grid_->item(0, column)->setBackground(QColor(62, 84, 108));
    }
    requestGridItems();
    formLoading_ = false;
    filled_ = true;
}

void DataDisplay::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* cell = grid_->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        grid_->setItem(row, column, cell);
    }
    cell->setText(text);
}

void DataDisplay::setStatus(int row, bool reading) {
    setCell(row, 0, QString());
    QTableWidgetItem* cell = grid_->item(row, 0);
    cell->setData(kStatusRole, reading ? "GREENCHK" : "REDX");
    cell->setIcon(style()->standardIcon(reading ? QStyle::SP_DialogApplyButton
                                                : QStyle::SP_DialogCancelButton));
}

void DataDisplay::setRow(int row, int itemIndex, bool reading) {
    RequestItem& item = main_.model().item(itemIndex);
    setStatus(row, reading);
    setCell(row, 1, QString::fromStdString(main_.texts().Translate(item.tag)));
    grid_->item(row, 1)->setData(kItemRole, itemIndex);
    setCell(row, 2, "---");
    grid_->item(row, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCell(row, 3, QString::fromStdString(main_.texts().Translate(item.Units)));
    setCell(row, 4, QString());
    grid_->item(row, 4)->setIcon(meterIcon());
    setCell(row, 5, QString());
    grid_->item(row, 5)->setIcon(chartIcon());
}

void DataDisplay::requestGridItems() {
    ItemModel& model = main_.model();
    if (!model.HasItems())
        return;
    const bool restoring = main_.binding().Live.RestoreGrid;
    for (int row = 1; row < grid_->rowCount(); ++row) {
        const int index = ItemIndexOfRow(row);
        if (index <= 0)
            continue;
        RequestItem& item = model.item(index);
        if (item.InGrid && (item.Requested || !restoring))
            main_.binding().StartItem(item.tag, index, static_cast<int16_t>(row));
    }
}

int DataDisplay::RowCount() const {
    return grid_->rowCount();
}

QString DataDisplay::CellText(int row, int column) const {
    const QTableWidgetItem* cell = grid_->item(row, column);
    return cell ? cell->text() : QString();
}

QString DataDisplay::StatusIcon(int row) const {
    const QTableWidgetItem* cell = grid_->item(row, 0);
    return cell ? cell->data(kStatusRole).toString() : QString();
}

int DataDisplay::ItemIndexOfRow(int row) const {
    const QTableWidgetItem* cell = grid_->item(row, 1);
    return cell ? cell->data(kItemRole).toInt() : 0;
}

RequestItem* DataDisplay::itemOfRow(int row) {
    const int index = ItemIndexOfRow(row);
    return index > 0 ? &main_.model().item(index) : nullptr;
}

int DataDisplay::SelectedRow() const {
    return main_.binding().Live.SelectedRow;
}

void DataDisplay::SelectRow(int row) {
    main_.binding().Live.SelectedRow = row;
    grid_->setCurrentCell(row, 1);
    grid_->selectRow(row);
}

void DataDisplay::sizeColumns() {
    const int width = grid_->viewport()->width();
    for (int column = 0; column < kColumns; ++column)
        grid_->setColumnWidth(column, static_cast<int>(std::lround(width * kWidths[column])));
}

void DataDisplay::FitGridFont() {
    QFont font = grid_->font();
    double points = 24;
    auto fits = [&] {
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        const int rowHeight = metrics.height() + 8;
        if (grid_->rowCount() * rowHeight > grid_->viewport()->height() * 0.96)
            return false;
        for (int row = 0; row < grid_->rowCount(); ++row)
            for (int column = 1; column <= 3; ++column)
                if (metrics.horizontalAdvance(CellText(row, column)) >
                    grid_->columnWidth(column) - 5)
                    return false;
        return true;
    };
    // A grid too small for any font keeps a readable floor.
    while (points > kFloorPoints && !fits())
        points -= 0.51;
    font.setPointSizeF(std::max(points, kFloorPoints));
    grid_->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 8;
    for (int row = 0; row < grid_->rowCount(); ++row)
        grid_->setRowHeight(row, rowHeight);
}

void DataDisplay::resizeEvent(QResizeEvent* event) {
    ScreenWindow::resizeEvent(event);
    sizeColumns();
}

bool DataDisplay::triggerOn(const RequestItem& item) const {
    const TriggerDefinition& trigger = main_.binding().Live.TriggerSetup;
    return trigger.defined && trigger.kind == 0 && trigger.item == item.ReqID;
}

void DataDisplay::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    LiveState& live = main_.binding().Live;
    if (live.TriggerArmed && triggerOn(item)) {
        double number = 0;
        if (const auto* d = std::get_if<double>(&value))
            number = *d;
        else if (const auto* b = std::get_if<bool>(&value))
            number = *b ? -1 : 0;
        else if (const auto* i = std::get_if<int64_t>(&value))
            number = static_cast<double>(*i);
        else if (const auto* text = std::get_if<std::string>(&value))
            number = QString::fromStdString(*text).remove(',').toDouble();
        const double threshold = live.TriggerSetup.value;
        const int comparison = live.TriggerSetup.comparison;
        const bool hit = (comparison == 0 && number == threshold) ||
                         (comparison == 1 && number > threshold) ||
                         (comparison == 2 && number < threshold);
        if (hit) {
            trigger_->click();
            live.TriggerArmed = false;
            triggering_->setEnabled(false);
            showMessage("TriggerHit", 1500);
        }
    }
    if (item.ID < 0)
        return;
    if (item.ID > 0) {
        if (item.ID < grid_->rowCount())
            setCell(item.ID, 2,
                    item.tag.empty() ? QString("---") : QString::fromStdString(ValueText(value)));
        return;
    }
    live.RestoreGrid = false;
    main_.binding().StopAllItems();
    FillGrid(false);
    SelectRow(1);
    if (main_.DebugBits() & (1u << 20))
        main_.ShowMessage("Oops.  Should never happen; DataGrid, row zero problem.", 0, true);
}

void DataDisplay::GotFaultCodes(int, const std::string& list) {
    LiveState& live = main_.binding().Live;
    if (live.TriggerSetup.kind == 0) {
        main_.binding().StopItem("TCTrigger", -1);
        return;
    }
    const std::string codes = main_.binding().MatchCodeTags(list);
    if (codes.empty() || !live.TriggerSetup.defined || !live.TriggerArmed)
        return;
    const int position = static_cast<int>(live.TriggerSetup.value);
    const ItemModel& model = main_.model();
    const bool anyCode = position == -1;
    const bool thisCode =
        model.HasTroubleCodes() && position >= 1 &&
        position <= static_cast<int>(model.TroubleCodes->size()) &&
        codes.find((*model.TroubleCodes)[static_cast<std::size_t>(position - 1)].CSTag + "/") !=
            std::string::npos;
    if (anyCode || thisCode) {
        trigger_->click();
        live.TriggerArmed = false;
        triggering_->setEnabled(false);
        showMessage("TriggerHit", 1500);
    }
}

void DataDisplay::EnterCell(int row, int column) {
    if (resume_->isEnabled() || formLoading_ || row <= 0)
        return;
    main_.binding().Live.SelectedRow = row;
    RequestItem* item = itemOfRow(row);
    if (column == 4 || column == 5) {
        // The meter and chart views come with the Charts and Meters screen.
        showMessage("ScreenNotAvailable");
    } else if (column == 0 && item) {
        if (item->Requested) {
            main_.binding().StopItem(item->tag, ItemIndexOfRow(row));
            setStatus(row, false);
            setCell(row, 2, "---");
            if (triggerOn(*item) && main_.binding().Live.TriggerArmed)
                triggering_->setChecked(false);
        } else {
            main_.binding().StartItem(item->tag, ItemIndexOfRow(row), static_cast<int16_t>(row));
            setStatus(row, true);
        }
    }
    SelectRow(row);
}

void DataDisplay::AddItem() {
    if (grid_->rowCount() >= kMaxRows) {
        showMessage("GridIsFull");
        return;
    }
    ItemModel& model = main_.model();
    candidates_.clear();
    ItemSelectWindow window;
    MenuList& list = window.list();
    list.SetTitle(translated("SelectItem"));
    if (model.HasItems()) {
        for (std::size_t k = 0; k < model.Items->size(); ++k) {
            const RequestItem& item = (*model.Items)[k];
            if (item.DataGrid && !item.InGrid && (!item.ManufOnly || main_.superUser())) {
                candidates_.push_back(static_cast<int>(k) + 1);
                list.AddItem(QString::fromStdString(item.TransText));
            }
        }
    }
    if (candidates_.empty()) {
        showMessage("NoItemsAvail");
        return;
    }
    connect(&list, &MenuList::Chosen, &window, [this, &window](int position, const QString& text) {
        ChooseAddedItem(position, text);
        window.close();
    });
    window.FitToList();
    window.exec();
    FitGridFont();
}

void DataDisplay::ChooseAddedItem(int position, const QString& text) {
    if (text == "CmdQuit" || text == "KeyQuit" || position < 1 ||
        position > static_cast<int>(candidates_.size()))
        return;
    const int index = candidates_[static_cast<std::size_t>(position - 1)];
    RequestItem& item = main_.model().item(index);
    const int row = grid_->rowCount() == 2 && ItemIndexOfRow(1) == 0 ? 1 : grid_->rowCount();
    if (row >= kMaxRows)
        return;
    if (row == grid_->rowCount())
        grid_->setRowCount(row + 1);
    setRow(row, index, true);
    main_.binding().StartItem(item.tag, index, static_cast<int16_t>(row));
    if (triggerOn(item) && triggering_->isVisible())
        triggering_->setEnabled(true);
    item.InGrid = true;
    main_.binding().Live.GridModified = true;
}

void DataDisplay::RemoveItem() {
    if (grid_->rowCount() <= 2)
        return;
    const int selected = SelectedRow();
    const int removedIndex = ItemIndexOfRow(selected);
    if (RequestItem* item = itemOfRow(selected)) {
        main_.binding().StopItem(item->tag, removedIndex);
        if (triggerOn(*item)) {
            triggering_->setChecked(false);
            triggering_->setEnabled(false);
        }
        item->InGrid = false;
    }
    grid_->removeRow(selected);
    FitGridFont();
    for (int row = selected; row < grid_->rowCount(); ++row)
        if (RequestItem* moved = itemOfRow(row))
            moved->ID = static_cast<int16_t>(row);
    // The removed item's recorded values are no longer replayed.
    main_.binding().Recording().ForgetItem(static_cast<int16_t>(removedIndex));
    main_.binding().Live.GridModified = true;
    SelectRow(std::min(selected, grid_->rowCount() - 1));
}

void DataDisplay::MoveRow(int direction) {
    const int from = SelectedRow();
    const int to = from + direction;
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

bool DataDisplay::KeyHandler(int key, bool) {
    if (QApplication::activeModalWidget())
        return false;
    const int selected = SelectedRow();
    switch (key) {
    case Qt::Key_Space:
        EnterCell(selected, 0);
        if (selected < grid_->rowCount() - 1)
            SelectRow(selected + 1);
        return true;
    case Qt::Key_1:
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
    RecordBuffer& ring = main_.binding().Recording();
    if (ring.Empty() || main_.commStatus() != ecuCommOK)
        return;
    // The newest entry, also when the ring has just wrapped (its write position is 0 then).
    main_.binding().Live.TriggerTime = ring.Newest().TimeStamp + 1;
    stop_->setEnabled(true);
    trigger_->setEnabled(false);
    resume_->setEnabled(false);
    slider_->SetMark(slider_->Value());
}

void DataDisplay::setEditButtons(bool on) {
    for (QPushButton* button : {add_, remove_, up_, down_, save_, load_})
        button->setEnabled(on);
}

void DataDisplay::Stop() {
    setEditButtons(false);
    ItemModel& model = main_.model();
    if (model.HasItems())
        model.SavedItems = ItemModel::CloneItems(*model.Items);
    triggering_->setEnabled(true);
    main_.binding().StopAllItems();
    main_.binding().LiveData = false;
    stop_->setEnabled(false);
    slider_->setEnabled(true);
    resume_->setEnabled(true);
    if (slider_->Value() != slider_->AxisMaximum())
        slider_->SetAxis(slider_->AxisMinimum(), slider_->Value());
}

void DataDisplay::Resume() {
    trigger_->setEnabled(true);
    resume_->setEnabled(false);
    slider_->SetMark(0);
    slider_->SetAxis(0, 30);
    slider_->SetValue(0);
    slider_->setEnabled(false);
    LiveState& live = main_.binding().Live;
    main_.binding().LiveData = true;
    triggering_->setEnabled(true);
    live.TriggerArmed = triggering_->isChecked();
    if (live.TriggerArmed && live.TriggerSetup.defined && live.TriggerSetup.kind == 1)
        main_.binding().StartItem("TCTrigger", -1, static_cast<int16_t>(grid_->rowCount()));
    for (int row = 1; row < grid_->rowCount(); ++row)
        if (itemOfRow(row))
            setCell(row, 2, "---");
    ItemModel& model = main_.model();
    if (model.HasSavedItems())
        model.Items = model.SavedItems;
    main_.binding().Recording().Clear();
    requestGridItems();
    setEditButtons(true);
}

void DataDisplay::Replay(double seconds) {
    ItemModel& model = main_.model();
    if (!model.HasItems())
        return;
    for (RequestItem& item : *model.Items)
        item.Displayed = false;
    const RecordBuffer& ring = main_.binding().Recording();
    auto show = [&](int n) {
        const RecordEntry& entry = ring.At(n);
        if (entry.ItemIndex <= 0 || entry.ItemIndex > static_cast<int>(model.Items->size()))
            return;
        RequestItem& item = model.item(entry.ItemIndex);
        const double t = entry.TimeStamp / 1000.0;
        if (item.Displayed || t < seconds - 4250 || t > seconds)
            return;
        item.Displayed = true;
        if (item.ID >= 0 && item.ID < grid_->rowCount())
            setCell(item.ID, 2, QString::fromStdString(ValueText(entry.Value)));
    };
    for (int n = ring.Count() - 1; n >= 0; --n)
        show(n);
    if (ring.Wrapped())
        for (int n = RecordBuffer::kEntries - 1; n >= ring.Count(); --n)
            show(n);
    for (int row = 1; row < grid_->rowCount(); ++row)
        if (RequestItem* item = itemOfRow(row); item && !item->Displayed)
            setCell(row, 2, "---");
}

void DataDisplay::SetTriggering(bool on) {
    LiveState& live = main_.binding().Live;
    triggering_->setText(translated(on ? "ON" : "OFF"));
    live.TriggerArmed = on;
    if (live.TriggerSetup.kind != 1)
        return;
    if (on && main_.binding().LiveData)
        main_.binding().StartItem("TCTrigger", -1, static_cast<int16_t>(grid_->rowCount()));
    else if (!on)
        main_.binding().StopItem("TCTrigger", -1);
}

void DataDisplay::UnitsToggled() {
    for (int row = 1; row < grid_->rowCount(); ++row) {
        RequestItem* item = itemOfRow(row);
        if (!item || item->MetricUnits == item->EnglishUnits)
            continue;
        setCell(row, 3, QString::fromStdString(main_.texts().Translate(item->Units)));
        setCell(row, 2, "---");
    }
}

void DataDisplay::Unloading() {
    ItemModel& model = main_.model();
    if (main_.binding().LiveData && main_.currentScreenWindow() == this && model.HasItems())
        model.SavedItems = ItemModel::CloneItems(*model.Items);
    main_.binding().StopAllItems();
    filled_ = false;
}

double DataDisplay::SliderValue() const {
    return slider_->Value();
}
double DataDisplay::AxisMaximum() const {
    return slider_->AxisMaximum();
}
void DataDisplay::SetAxis(double minimum, double maximum) {
    slider_->SetAxis(minimum, maximum);
}
void DataDisplay::SetSliderValue(double seconds) {
    slider_->SetValue(seconds);
}
bool DataDisplay::StopEnabled() const {
    return stop_->isEnabled();
}
void DataDisplay::PressStop() {
    stop_->click();
}
std::optional<int32_t> DataDisplay::TriggerTime() const {
    if (!stop_->isEnabled())
        return std::nullopt;
    return main_.binding().Live.TriggerTime;
}

} // namespace tolvar
