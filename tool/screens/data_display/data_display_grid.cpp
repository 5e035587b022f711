// SPDX-License-Identifier: GPL-3.0-or-later
// The Data Display's grid: filling it from the item list, its rows and cells, and the
// font that fits them.
#include "data_display/data_display.h"

#include "binding/screen_services.h"
#include "items/item_model.h"
#include "live/layout_slots.h"
#include "pictures/theme_colours.h"
#include "reports/report.h"
#include "settings/settings.h"
#include "windows/screen_context.h"

#include <QPainter>
#include <QStyle>
#include <QTableWidget>

#include <cmath>

namespace tolvar {

namespace {

// Cell data role holding the status name that StatusIcon returns: "GREENCHK", "REDX" or "WAITING".
constexpr int kStatusRole = Qt::UserRole + 1;
// Cell data role on the name column holding the row's 1-based item index. ItemIndexOfRow reads it
// back and gets 0 where no index is stored, as in the header row.
constexpr int kItemRole = Qt::UserRole + 2;
// Shares of the viewport width for status, name, value, units, meter and chart, applied by
// sizeColumns; an 800-px viewport gives the name column lround(800 × 0.47) = 376 px.
const double kWidths[DataDisplay::kColumns] = {0.07, 0.47, 0.14, 0.19, 0.07, 0.07};
constexpr double kFloorPoints = 8.0;

// Draws a 24×24 transparent picture of a gauge: the arc's angles are in sixteenths of a degree, so
// 0 to 180 × 16 is the upper half circle, and a line from its centre is the needle.
QPixmap meterPicture(const QColor& colour) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
    p.drawLine(QPointF(12, 14), QPointF(18, 8));
    return pixmap;
}

// Blue on the dark rows; on the selected row, whose ground is that blue, in the row's text
// colour (a style would tint it into the ground).
QIcon meterIcon() {
    QIcon icon(meterPicture(kThemeHighlight));
    icon.addPixmap(meterPicture(kThemeTextOnHighlight), QIcon::Selected);
    return icon;
}

// An orange trend line over a grey base line. The same pixmap is added for the Selected mode, so a
// selected row shows it untinted.
QIcon chartIcon() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 153, 0), 2));
    p.drawPolyline(QPolygonF({QPointF(3, 18), QPointF(9, 10), QPointF(14, 14), QPointF(21, 5)}));
    p.setPen(QPen(Qt::lightGray, 1));
    p.drawLine(3, 21, 21, 21);
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

} // namespace

// formLoading_ stays true until the grid is rebuilt and its items requested. Only the first fill
// reads the last saved layout for the system. Slot starts at 0, the default grid, and is passed to
// the load.
void DataDisplay::FillGrid(bool restore) {
    formLoading_ = true;
    ItemModel& model = context_.Model();
    LayoutState& layout = kept().Layout;
    if (!filled_) {
        LayoutSlots layouts = gridSlots();
        layout.Slot = 0;
        if (const int last = layouts.Last(); last > 0)
            if (const auto tags = layouts.Load(last, layout.Slot))
                ShowGridTags(*tags, model, context_.SuperUser());
    }
    session_.ResetSlider();
    // A restore puts back the saved item list and reapplies the current unit choice before any row
    // is built.
    if (restore) {
        if (model.HasSavedItems())
            model.Items = model.SavedItems;
        ApplyUnits(model, context_.MetricUnits());
    }
    // The contents are cleared and the grid is cut to the header and one row; the loop below grows
    // it one row per grid item.
    grid_->clearContents();
    grid_->setRowCount(2);
    if (model.HasItems()) {
        auto& items = *model.Items;
        int counter = 1;
        for (RequestItem& item : items) {
            // Only the default, unmodified layout decides membership here. An item joins if it is
            // flagged for the grid, rows remain, and it is not manufacturer-only unless the user
            // is a super user. Its ID is the running row counter.
            if (layout.Slot == 0 && !layout.Modified) {
                item.InGrid = item.DataGrid && grid_->rowCount() < kMaxRows &&
                              (!item.ManufOnly || context_.SuperUser());
                item.ID = static_cast<int16_t>(counter);
            }
            // Counting trace: the first grid item leaves 2 rows, and the second finds counter 2
            // equal to the row count, so it grows to 3. After n items there are n + 1 rows, capped
            // at 15, so at most 14 items fit.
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
            // An item's ID is its row. An ID of 0 or less takes the row after the last one placed,
            // and rows past the 14th are skipped.
            const int row = item.ID > 0 ? item.ID : last + 1;
            if (row >= kMaxRows)
                continue;
            if (row >= grid_->rowCount())
                grid_->setRowCount(row + 1);
            if (!restore)
                item.ID = static_cast<int16_t>(row);
            // Item indexes are 1-based, so vector position k is index k + 1. On a restore, only
            // items that were requested show as reading; otherwise every row does.
            setRow(row, static_cast<int>(k) + 1, !restore || item.Requested);
            last = row;
        }
    }
    setCell(0, 1, context_.Translated("Data Item"));
    setCell(0, 2, context_.Translated("Value"));
    setCell(0, 3, context_.Translated("Units"));
    // Every header cell is created if missing and left enabled only, so it cannot be selected or
    // edited, and it is given the dark header ground.
    grid_->item(0, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int column = 0; column < kColumns; ++column) {
        if (!grid_->item(0, column))
            grid_->setItem(0, column, new QTableWidgetItem);
        grid_->item(0, column)->setFlags(Qt::ItemIsEnabled);
        grid_->item(0, column)->setBackground(QColor(62, 84, 108));
    }
    // Polling starts only once every row carries its item index, since requestGridItems reads it
    // back per row.
    requestGridItems();
    formLoading_ = false;
    filled_ = true;
}

// Creates the cell on first use, so callers may set any cell of a row that exists.
void DataDisplay::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* cell = grid_->item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        grid_->setItem(row, column, cell);
    }
    cell->setText(text);
}

// A row being read shows the green tick only while the link is up; without a link its
// tick is greyed, a paused row keeps its red cross.
void DataDisplay::setStatus(int row, bool reading) {
    setCell(row, 0, QString());
    QTableWidgetItem* cell = grid_->item(row, 0);
    // Waiting means the row would read but the link is down: it keeps the tick, drawn from its
    // disabled-mode pixmap.
    const bool waiting = reading && !session_.LinkUp();
    cell->setData(kStatusRole, waiting ? "WAITING" : reading ? "GREENCHK" : "REDX");
    const QIcon icon = style()->standardIcon(reading ? QStyle::SP_DialogApplyButton
                                                     : QStyle::SP_DialogCancelButton);
    cell->setIcon(waiting ? QIcon(icon.pixmap(grid_->iconSize(), QIcon::Disabled)) : icon);
    // A screen reader reads what the picture shows.
    cell->setData(Qt::AccessibleTextRole, context_.Translated(waiting   ? "RowWaiting"
                                                              : reading ? "RowReading"
                                                                        : "RowPaused"));
}

// The value column starts as "---" until data is shown. The item index stored on the name cell is
// what links the row back to the model for polling, saving and removal.
void DataDisplay::setRow(int row, int itemIndex, bool reading) {
    RequestItem& item = context_.Model().Item(itemIndex);
    setStatus(row, reading);
    setCell(row, 1, QString::fromStdString(context_.Texts().Translate(item.tag)));
    grid_->item(row, 1)->setData(kItemRole, itemIndex);
    setCell(row, 2, "---");
    grid_->item(row, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCell(row, 3, QString::fromStdString(context_.Texts().Translate(item.Units)));
    setCell(row, 4, QString());
    grid_->item(row, 4)->setIcon(meterIcon());
    grid_->item(row, 4)->setData(Qt::AccessibleTextRole, context_.Translated("RowMeter"));
    setCell(row, 5, QString());
    grid_->item(row, 5)->setIcon(chartIcon());
    grid_->item(row, 5)->setData(Qt::AccessibleTextRole, context_.Translated("RowChart"));
}

// Each row's item is started with its row number as ID. When the kept state asks for a restore,
// only items marked Requested restart; the others stay paused.
void DataDisplay::requestGridItems() {
    ItemModel& model = context_.Model();
    // A stopped display reads nothing until it resumes.
    if (!model.HasItems() || session_.Stopped())
        return;
    const bool restoring = kept().RestoreGrid;
    for (int row = 1; row < grid_->rowCount(); ++row) {
        const int index = ItemIndexOfRow(row);
        if (index <= 0)
            continue;
        RequestItem& item = model.Item(index);
        if (item.InGrid && (item.Requested || !restoring))
            context_.Polling().StartItem(item.tag, index, static_cast<int16_t>(row));
    }
}

int DataDisplay::RowCount() const {
    return grid_->rowCount();
}

// A missing cell reads as empty text rather than failing, so tests and reports may ask about any
// row.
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
    // Null for the header or any row without an item index.
    return index > 0 ? &context_.Model().Item(index) : nullptr;
}

int DataDisplay::SelectedRow() const {
    return kept().SelectedRow;
}

// The choice is kept in the run-long state, so it outlives this window; the current cell is put on
// the name column.
void DataDisplay::SelectRow(int row) {
    kept().SelectedRow = row;
    grid_->setCurrentCell(row, 1);
    grid_->selectRow(row);
}

void DataDisplay::sizeColumns() {
    const int width = grid_->viewport()->width();
    for (int column = 0; column < kColumns; ++column)
        grid_->setColumnWidth(column, static_cast<int>(std::lround(width * kWidths[column])));
}

// Starts at 24 pt and drops 0.51 pt a step. A size fits when all rows (font height + 8 px each)
// fill at most 96 % of the viewport height, and every name, value and units text is narrower than
// its column less 5 px.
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
    // Row heights are set from the chosen font so they match the height the fit test assumed.
    for (int row = 0; row < grid_->rowCount(); ++row)
        grid_->setRowHeight(row, rowHeight);
}

void DataDisplay::resizeEvent(QResizeEvent* event) {
    ScreenWindow::resizeEvent(event);
    // Only the column widths follow a resize; the font is refit by FitGridFont, not here.
    sizeColumns();
}

// The grid's name, value and units, the header row first; empty rows are left out.
void DataDisplay::ComposeReport(Report& report) {
    ReportTable table;
    table.columns.resize(3);
    for (int row = 0; row < RowCount(); ++row)
        if (row == 0 || !CellText(row, 1).isEmpty())
            table.rows.push_back({CellText(row, 1), CellText(row, 2), CellText(row, 3)});
    // The whole report is replaced by one three-column table under the screen's own key.
    report = {"frmDataDisplay", {table}};
}

} // namespace tolvar
