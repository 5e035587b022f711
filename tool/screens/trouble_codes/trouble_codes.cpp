// SPDX-License-Identifier: GPL-3.0-or-later
#include "trouble_codes/trouble_codes.h"

#include "binding/screen_services.h"
#include "code_details/code_details.h"
#include "display/focused_cell.h"
#include "display/resizer.h"
#include "ecu_enums.h"
#include "forms/balloons.h"
#include "forms/message_box.h"
#include "items/item_model.h"
#include "reports/report.h"
#include "settings/settings.h"
#include "windows/screen_context.h"
#include "windows/theme_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <cmath>

namespace tolvar {

namespace {

// Data role holding a code's tag, parsed as hex, on its column-0 cell; findRow compares it.
constexpr int kTagRole = Qt::UserRole + 1;
// The code view's columns: code, blink code, description, status, time stamp, count, info and
// manual. The grid's column count tells the code view (8) from the freeze frame (3).
constexpr int kCodeColumns = 8;
constexpr int kFreezeColumns = 3;
// The code list's columns on paper: code, blink code, description, status, time stamp,
// count; the description wraps at this many characters inside its column.
constexpr int kPrintedCodeColumns = 6;
constexpr int kDescriptionColumn = 2;
constexpr int kDescriptionWrap = 30;
// Background of the row whose code the freeze frame belongs to; RowMarked detects the row by this
// exact colour.
const QColor kMarked(255, 255, 0);

// Reads the tag as hexadecimal, so "1A" gives 26; a tag that is not hex gives 0.
uint hexTag(const std::string& tag) {
    return QString::fromStdString(tag).toUInt(nullptr, 16);
}

// The info and manual cells show the theme's pictures; the style's own where one is missing.
constexpr int kInfoColumn = 6;
constexpr int kManualColumn = 7;
constexpr char kInfoPicture[] = "/Small/Info";
constexpr char kManualPicture[] = "/Small/Manual";
// Pixel side of the info and manual pictures in the grid.
constexpr int kCellPictureSide = 28;

// Falls back to the style's standard icon when the theme has no picture of that name.
QIcon cellPicture(const char* name, QStyle::StandardPixmap standIn) {
    const QIcon themed = ThemePicture(name);
    return themed.isNull() ? QApplication::style()->standardIcon(standIn) : themed;
}

} // namespace

// The grid starts with one row, the header, and the eight code columns.
TroubleCodesScreen::TroubleCodesScreen(ScreenContext& context)
    : ScreenWindow("frmTCodes"), context_(context), title_(new QLabel(this)),
      freezeCode_(new QLabel(this)), grid_(new QTableWidget(1, kCodeColumns, this)) {
    setProperty("tag", "Diagnostic Trouble Codes");
    auto* layout = new QGridLayout(this);
    title_->setObjectName("Label1");
    title_->setProperty("tag", "[Diagnostic Trouble Codes]");
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(
        QFont("Arial", DebugExtraDisplays(context_.DebugBits()) ? 10 : 18, QFont::Bold));
    title_->setWordWrap(true);
    layout->addWidget(title_, 0, 0, 1, 2);
    freezeCode_->setObjectName("lblFFTC");
    freezeCode_->hide();
    layout->addWidget(freezeCode_, 1, 0, 1, 2);
    grid_->setObjectName("TcodesGrid");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    // Cells cannot be edited or selected; FocusedCellDelegate draws the cells, and the keys move
    // the current cell.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setWordWrap(true);
    // A tab stop of its own that Tab leaves again; the screen's keys move the selection.
    grid_->setFocusPolicy(Qt::StrongFocus);
    grid_->setTabKeyNavigation(false);
    grid_->setIconSize(QSize(kCellPictureSide, kCellPictureSide));
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setProperty("nameKey", "Trouble code list");
    grid_->setItemDelegate(new FocusedCellDelegate(grid_));
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { CellClicked(row, column); });
    layout->addWidget(grid_, 2, 0);
    auto* side = new QVBoxLayout;
    // Makes one side button with a standard style icon; it is reached by Tab only, not by a click
    // that would take focus from the grid.
    auto button = [this, side](const char* name, QStyle::StandardPixmap picture) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setProperty("tag", "[ ]");
        b->setIcon(style()->standardIcon(picture));
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(56, 56);
        b->setFocusPolicy(Qt::TabFocus);
        side->addWidget(b);
        return b;
    };
    clear_ = button("BtnClearCodes", QStyle::SP_DialogResetButton);
    freezeFrame_ = button("BtnFF", QStyle::SP_FileDialogContentsView);
    troubleCodes_ = button("BtnTC", QStyle::SP_FileDialogListView);
    side->addStretch();
    QPushButton* close = button("cmdTCodesClose", QStyle::SP_DialogCloseButton);
    layout->addLayout(side, 2, 1);
    layout->setRowStretch(2, 1);
    connect(clear_, &QPushButton::clicked, this, [this] { ClearCodes(); });
    connect(freezeFrame_, &QPushButton::clicked, this, [this] { ShowFreezeFrame(); });
    connect(troubleCodes_, &QPushButton::clicked, this, [this] { ShowTroubleCodes(); });
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });

    // The screen starts in the code view.
    FFDisplayed = false;
    // The freeze-frame and back-to-codes buttons are shown only for the Visteon device.
    const bool freezeFrames = context_.Ecu().ConnectedDevice() == eculink::ecuVisteon;
    freezeFrame_->setVisible(freezeFrames);
    troubleCodes_->setVisible(freezeFrames);
    // The second callback starts the code view afresh: states reset, grid cut to its header, all
    // codes polled, and FFTC polled with id 2 where the system has freeze frames. The third only
    // lays out the code grid again, and not while the freeze frame is shown.
    auto* resizer = new Resizer(*this, QSize(800, 452),
                                {nullptr,
                                 [this] {
                                     ResetCodeStates();
                                     grid_->setRowCount(1);
                                     context_.Polling().StartItem("AllTCodes", -1, -1);
                                     if (context_.Model().CurrentSystem.TCFreezeFrame)
                                         context_.Polling().StartItem("FFTC", -1, 2);
                                     SetupGridTCodes();
                                 },
                                 [this] {
                                     if (!FFDisplayed)
                                         SetupGridTCodes();
                                 }});
    resizer->SetResizeFonts(true);
    resizer->SetMaxFontSize(1000);
    // Balloon help is given only for the three side buttons, named in lower case, and only while
    // the settings turn balloons on.
    new Balloons(*this, BalloonsOnlyFor({"btnclearcodes", "btnff", "btntc"}),
                 [this] { return context_.CurrentSettings().Balloons; });
}

int TroubleCodesScreen::RowCount() const {
    return grid_->rowCount();
}

int TroubleCodesScreen::ColumnCount() const {
    return grid_->columnCount();
}

QString TroubleCodesScreen::CellText(int row, int column) const {
    const QTableWidgetItem* cell = grid_->item(row, column);
    return cell ? cell->text() : QString();
}

// A row counts as marked only when its column-0 background equals kMarked exactly.
bool TroubleCodesScreen::RowMarked(int row) const {
    const QTableWidgetItem* cell = grid_->item(row, 0);
    return cell && cell->background().color() == kMarked;
}

// Empty while the freeze-frame code line is hidden, which ComposeReport then uses as an empty
// caption.
QString TroubleCodesScreen::FreezeFrameCode() const {
    return freezeCode_->isVisible() ? freezeCode_->text() : QString();
}

// Heights are multiples of one line of "$$$" in the grid's font, so a 16-pixel line with factor
// 2.25 gives 36 pixels; they follow the font when the Resizer changes it.
void TroubleCodesScreen::setRowHeight(int row, double factor) {
    const int h = QFontMetrics(grid_->font()).size(Qt::TextSingleLine, "$$$").height();
    grid_->setRowHeight(row, static_cast<int>(std::lround(h * factor)));
}

// The grid is cleared only when it has a different column count, i.e. when coming back from the
// freeze frame. Otherwise the code rows stay, and only the header, widths and heights are set
// again.
void TroubleCodesScreen::SetupGridTCodes() {
    freezeCode_->clear();
    freezeCode_->hide();
    const SystemInfo& system = context_.Model().CurrentSystem;
    if (grid_->columnCount() != kCodeColumns) {
        grid_->clear();
        grid_->setRowCount(1);
        grid_->setColumnCount(kCodeColumns);
    }
    const char* headers[kCodeColumns] = {"Code",        "Blink Code", "Description", "Status",
                                         "TCTimeStamp", "",           "Info",        "Manual"};
    for (int column = 0; column < kCodeColumns; ++column) {
        auto* cell =
            new QTableWidgetItem(column == 5 ? QString("#") : context_.Translated(headers[column]));
        cell->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        cell->setBackground(QColor(62, 84, 108));
        grid_->setItem(0, column, cell);
    }
    // The manual column is offered where the vehicle has manual pages.
    const double manual = context_.Ecu().Vehicle().Manual.empty() ? 0 : 0.09;
    // The fractions of the viewport width always add up to 0.99, because the description takes
    // whatever the optional columns leave. With blink code and status shown and time stamp, count
    // and manual not, the description gets 0.55. With all four optional columns off and a manual,
    // it gets 0.55 + 0.10 + 0.13 − 0.09 = 0.69.
    const double widths[kCodeColumns] = {
        0.12,
        system.TCBlinkCode ? 0.10 : 0,
        0.55 + (system.TCBlinkCode ? 0 : 0.10) + (system.TCStatus ? 0 : 0.13) -
            (system.TCTimeStamp ? 0.10 : 0) - (system.TCCount ? 0.05 : 0) - manual,
        system.TCStatus ? 0.13 : 0,
        system.TCTimeStamp ? 0.10 : 0,
        system.TCCount ? 0.05 : 0,
        0.09,
        manual};
    const int width = grid_->viewport()->width();
    for (int column = 0; column < kCodeColumns; ++column) {
        // A zero fraction hides the column rather than leaving a zero-width column.
        grid_->setColumnHidden(column, widths[column] == 0);
        grid_->setColumnWidth(column, static_cast<int>(std::lround(width * widths[column])));
    }
    // The header is taller where it has to wrap "Blink Code"; the rows follow a new font.
    setRowHeight(0, system.TCBlinkCode ? 2.25 : 1.25);
    for (int row = 1; row < grid_->rowCount(); ++row)
        setRowHeight(row, 2.25);
    FFDisplayed = false;
}

// Replaces the code view by the freeze frame: data item, value and units. FFTC is polled with id
// -2, which GotData recognises as the frame's code. Each freeze-frame item gets a row showing
// "---" and is polled with position k + 1 and its row as id. GotData and UnitsToggled then treat
// item.ID as that row.
void TroubleCodesScreen::SetupGridFreezeFrame() {
    grid_->clear();
    grid_->setColumnCount(kFreezeColumns);
    grid_->setRowCount(1);
    const char* headers[kFreezeColumns] = {"Data Item", "Value", "Units"};
    const double widths[kFreezeColumns] = {0.59, 0.2, 0.2};
    const int width = grid_->viewport()->width();
    for (int column = 0; column < kFreezeColumns; ++column) {
        auto* cell = new QTableWidgetItem(context_.Translated(headers[column]));
        cell->setBackground(QColor(192, 192, 192));
        cell->setForeground(Qt::black);
        grid_->setItem(0, column, cell);
        grid_->setColumnHidden(column, false);
        grid_->setColumnWidth(column, static_cast<int>(std::lround(width * widths[column])));
    }
    setRowHeight(0, 1.25);
    ItemPolling& polling = context_.Polling();
    polling.StartItem("FFTC", -1, -2);
    ItemModel& model = context_.Model();
    if (model.HasItems()) {
        for (std::size_t k = 0; k < model.Items->size(); ++k) {
            const RequestItem& item = (*model.Items)[k];
            if (!item.FreezeFrame)
                continue;
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            grid_->setItem(row, 0, new QTableWidgetItem(context_.Translated(item.tag)));
            grid_->setItem(row, 1, new QTableWidgetItem("---"));
            grid_->setItem(row, 2, new QTableWidgetItem(context_.Translated(item.Units)));
            polling.StartItem(item.tag, static_cast<int>(k) + 1, static_cast<int16_t>(row));
        }
    }
    freezeCode_->hide();
    FFDisplayed = true;
}

// Drops every row but the header.
void TroubleCodesScreen::cutToHeader() {
    grid_->setRowCount(1);
}

// Zeroing every code's status bits makes the next list show each present code as new. Without
// trouble codes in the model nothing happens at all, not even the cut to the header.
void TroubleCodesScreen::ResetCodeStates() {
    ItemModel& model = context_.Model();
    if (!model.HasTroubleCodes())
        return;
    for (TroubleCodeDef& code : *model.TroubleCodes)
        code.StatusBits = 0;
    cutToHeader();
    if (model.CurrentSystem.TCFreezeFrame)
        context_.Polling().StartItem("FFTC", -1, -1);
}

bool TroubleCodesScreen::anyCodeFlagged() const {
    const ItemModel& model = context_.Model();
    if (!model.HasTroubleCodes())
        return false;
    for (const TroubleCodeDef& code : *model.TroubleCodes)
        if (code.StatusBits != 0)
            return true;
    return false;
}

// The entry is expected as code text followed by "@stamp#count". For "P0123@ 1200 # 3" the stamp
// is "1200" and the count "3". Without a '#' after the '@' both stay empty. The status column
// shows the text of the item that reported the code.
void TroubleCodesScreen::appendCodeRow(const TroubleCodeDef& code, const RequestItem& reporter,
                                       const std::string& entry) {
    QString stamp, count;
    const auto at = entry.find('@');
    const auto hash = at == std::string::npos ? std::string::npos : entry.find('#', at);
    if (hash != std::string::npos) {
        stamp = QString::fromStdString(entry.substr(at + 1, hash - at - 1)).trimmed();
        count = QString::fromStdString(entry.substr(hash + 1)).trimmed();
    }
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    const QString texts[] = {QString::fromStdString(code.PCode),
                             QString::fromStdString(code.BlinkCode),
                             context_.Translated(code.Phrase),
                             QString::fromStdString(reporter.TransText),
                             stamp,
                             count};
    for (int column = 0; column < 6; ++column) {
        auto* cell = new QTableWidgetItem(texts[column]);
        if (column == 0 || column == 1 || column == 4 || column == 5)
            cell->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(row, column, cell);
    }
    // System 2 is matched by the code text in findRow, so only other systems store the tag on the
    // cell.
    if (context_.Model().CurrentSystem.SystemID != 2)
        grid_->item(row, 0)->setData(kTagRole, hexTag(code.CSTag));
    grid_->setItem(row, kInfoColumn, pictureCell(kInfoColumn));
    // A manual picture appears only when the manual column is shown and this code has a link.
    if (!grid_->isColumnHidden(kManualColumn) && !code.ManualLink.empty())
        grid_->setItem(row, kManualColumn, pictureCell(kManualColumn));
    setRowHeight(row, 2.25);
}

// The cell holds only a picture; its accessible text is the column's heading, taken from the
// header row.
QTableWidgetItem* TroubleCodesScreen::pictureCell(int column) const {
    auto* cell = new QTableWidgetItem;
    cell->setIcon(column == kInfoColumn
                      ? cellPicture(kInfoPicture, QStyle::SP_MessageBoxQuestion)
                      : cellPicture(kManualPicture, QStyle::SP_FileDialogDetailedView));
    // A screen reader names the cell by its column's heading, translated.
    if (const QTableWidgetItem* heading = grid_->item(0, column))
        cell->setData(Qt::AccessibleTextRole, heading->text());
    return cell;
}

// Searches from row 1 for the first row of this code; a null statusText accepts any status column.
// Returns -1 when no row matches.
int TroubleCodesScreen::findRow(const TroubleCodeDef& code, const QString& statusText) const {
    const bool byText = context_.Model().CurrentSystem.SystemID == 2;
    for (int row = 1; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* cell = grid_->item(row, 0);
        if (!cell)
            continue;
        const bool same = byText ? cell->text() == QString::fromStdString(code.PCode)
                                 : cell->data(kTagRole).toUInt() == hexTag(code.CSTag);
        if (same && (statusText.isNull() || CellText(row, 3) == statusText))
            return row;
    }
    return -1;
}

// With a null statusText every row of the code goes; with a status only the first matching row
// goes. When no more than the header and one row are left, the grid is cut to the header, which
// also removes any other row.
void TroubleCodesScreen::removeRows(const TroubleCodeDef& code, const QString& statusText) {
    for (int row = findRow(code, statusText); row > 0; row = findRow(code, statusText)) {
        if (grid_->rowCount() <= 2) {
            cutToHeader();
            return;
        }
        grid_->removeRow(row);
        if (!statusText.isNull())
            return; // one row per item
    }
}

// Ignored while the freeze frame is shown. The reporting item's BitPos picks one bit, so a code's
// StatusBits has one bit per reporting item. With BitPos 2 (bit 4), a present code with old 1
// becomes 5 and gets a new row. An absent code with old 5 becomes 1, and only the row with that
// item's status text goes. An absent code with old 4 becomes 0, and all its rows go.
void TroubleCodesScreen::GotFaultCodes(int position, const std::string& list) {
    if (grid_->columnCount() < 6)
        return;
    ItemModel& model = context_.Model();
    const VehicleSettings& vehicle = context_.Ecu().Vehicle();
    // Once matching codes arrive while none was flagged, the grid is cut to the header, which
    // removes the "no codes" row.
    if (!MatchCodeTags(model, list).empty() && !anyCodeFlagged())
        cutToHeader();
    if (model.HasTroubleCodes() && model.HasItems() && position >= 1 &&
        position <= static_cast<int>(model.Items->size())) {
        const RequestItem& reporter = model.Item(position);
        const int32_t bit = 1 << reporter.BitPos;
        const bool mbe = context_.Ecu().ConnectedDevice() == eculink::ecuMBE;
        for (TroubleCodeDef& code : *model.TroubleCodes) {
            if (code.CSTag.empty())
                continue;
            const auto pos = FindCodeEntry(list, code.CSTag);
            const int32_t old = code.StatusBits;
            int32_t now = pos != std::string::npos ? (old | bit) : (old & ~bit);
            // On MBE, a code already flagged by bit 1 keeps the value 1 when the item at BitPos 1
            // also reports it, so it gets no second row.
            if (mbe && now == 3 && reporter.BitPos == 1)
                now = 1;
            code.StatusBits = now;
            if (now > old) {
                // now above old can only come from a found entry, so pos is valid here; the entry
                // runs to the next '/' or to the end of the list.
                const auto end = list.find('/', pos);
                appendCodeRow(
                    code, reporter,
                    list.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
            } else if (now == 0 && old != 0) {
                removeRows(code, QString());
            } else if (now > 0 && now < old) {
                // On MBE every row of the code goes; otherwise only the row showing this reporting
                // item's status text.
                removeRows(code, mbe ? QString() : QString::fromStdString(reporter.TransText));
            }
        }
    }
    // With no code flagged and only the header left, a single row shows the vehicle's no-codes
    // text in the description column. It gets the info picture only when the vehicle has a
    // no-codes link.
    if (!anyCodeFlagged() && grid_->rowCount() == 1) {
        ResetCodeStates();
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        grid_->setItem(row, 2, new QTableWidgetItem(context_.Translated(vehicle.NoCodesTag)));
        if (!vehicle.NoCodesLink.empty()) {
            grid_->setItem(row, kInfoColumn, pictureCell(kInfoColumn));
        }
        setRowHeight(row, 2.25);
    }
    // Pending events, such as the grid's repaint, run before the next reply is handled.
    QApplication::processEvents();
}

// In the freeze frame, id -2 is the frame's code: a code the model knows is shown with its phrase,
// and anything else with the NoFreezeFrameTC text. Other ids in range are row numbers that receive
// the value. In the code view with freeze frames, the value is a code, and its row is marked
// yellow while all other rows turn white; a row already marked, or no matching row, leaves the
// grid as it is. Without freeze frames the item is stopped once it reports.
void TroubleCodesScreen::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    const QString text = QString::fromStdString(ShownText(value, context_.Texts()));
    ItemModel& model = context_.Model();
    if (grid_->columnCount() == kFreezeColumns) {
        if (item.ID == -2) {
            const int position = model.FindCodeByPCode(text.toStdString());
            freezeCode_->setText(
                position > 0
                    ? text + " - " +
                          context_.Translated(
                              (*model.TroubleCodes)[static_cast<std::size_t>(position - 1)].Phrase)
                    : context_.Translated("NoFreezeFrameTC"));
            freezeCode_->show();
        } else if (item.ID > 0 && item.ID < grid_->rowCount()) {
            grid_->setItem(item.ID, 1, new QTableWidgetItem(text));
        }
        return;
    }
    if (model.CurrentSystem.TCFreezeFrame) {
        for (int row = 1; row < grid_->rowCount(); ++row) {
            if (CellText(row, 0) != text)
                continue;
            if (RowMarked(row))
                return;
            for (int other = 1; other < grid_->rowCount(); ++other)
                for (int column = 0; column < grid_->columnCount(); ++column)
                    if (QTableWidgetItem* cell = grid_->item(other, column)) {
                        cell->setBackground(other == row ? kMarked : QColor(Qt::white));
                        cell->setForeground(Qt::black); // readable on both
                    }
            return;
        }
        return;
    }
    if (item.ID >= 0)
        context_.Polling().StopItem("", item.ReqID);
}

// Delete is always taken, but clicks Clear only while it is enabled; other keys are left to the
// screen's caller by returning false.
bool TroubleCodesScreen::KeyHandler(int key, bool) {
    // Return and Space open the marked Info or Manual cell as a click does.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        grid_->hasFocus() && grid_->currentItem()) {
        CellClicked(grid_->currentRow(), grid_->currentColumn());
        return true;
    }
    if (key != Qt::Key_Delete)
        return false;
    if (clear_->isEnabled())
        clear_->click();
    return true;
}

// On MBE only the instructions are shown and nothing is cleared. Elsewhere the button stays
// disabled after a Yes until CodesCleared enables it again; a No enables it at once.
void TroubleCodesScreen::ClearCodes() {
    MessageOptions options;
    options.alignment = 2;
    if (context_.Ecu().ConnectedDevice() == eculink::ecuMBE) {
        options.buttons = MsgOkCancel;
        ShowMessage(context_.Translated("MBEClearTCInst"), context_.Texts(), options);
        return;
    }
    clear_->setEnabled(false);
    options.buttons = MsgYesNo;
    options.defaultButton = ResultNo; // the codes are gone for good
    if (ShowMessage(context_.Translated("Clear codes?"), context_.Texts(), options) == ResultYes) {
        context_.Codes().ClearFaults();
        if (context_.Model().CurrentSystem.TCFreezeFrame)
            context_.Polling().StartItem("FFTC", -1, -1);
    } else {
        clear_->setEnabled(true);
    }
}

// Without a link, the wish to enable the button is kept in clearWhenUp_, which LinkStatusShown
// applies when the link returns.
bool TroubleCodesScreen::CodesCleared(bool) {
    if (linkUp_)
        clear_->setEnabled(true);
    else
        clearWhenUp_ = true;
    // The tool's message tells the result.
    return false;
}

void TroubleCodesScreen::ShowRawFaults(const std::string& text) {
    title_->setText(QString::fromStdString(text));
}

// All polling stops before the grid is swapped, so no code reply lands in the three-column grid;
// codes cannot be cleared from the freeze frame.
void TroubleCodesScreen::ShowFreezeFrame() {
    context_.Polling().StopAllItems();
    clear_->setEnabled(false);
    title_->setText(context_.Translated("Freeze Frame"));
    SetupGridFreezeFrame();
}

// Acts only from the freeze frame. Polling is stopped and the states reset so that every present
// code is listed afresh.
void TroubleCodesScreen::ShowTroubleCodes() {
    if (!FFDisplayed)
        return;
    SetupGridTCodes();
    clear_->setEnabled(true);
    title_->setText(context_.Translated("Diagnostic Trouble Codes"));
    context_.Polling().StopAllItems();
    ResetCodeStates();
    context_.Polling().StartItem("AllTCodes", -1, -1);
}

// Only data rows of the code view react, and only in the info and manual columns. A manual click
// finds the code by its description text and opens its link. An info click with no code flagged
// belongs to the "no codes" row and opens the vehicle's no-codes link; otherwise it opens the
// details of the code in column 0.
void TroubleCodesScreen::CellClicked(int row, int column) {
    if (row < 1 || grid_->columnCount() != kCodeColumns ||
        (column != kInfoColumn && column != kManualColumn))
        return;
    ItemModel& model = context_.Model();
    if (column == 7) {
        const int position = model.FindCodeByText(CellText(row, 2).toStdString(), context_.Texts());
        if (position > 0 && !grid_->isColumnHidden(kManualColumn)) {
            const std::string& link =
                (*model.TroubleCodes)[static_cast<std::size_t>(position - 1)].ManualLink;
            if (!link.empty())
                context_.Manuals().OpenManual(link, {});
        }
        return;
    }
    if (!anyCodeFlagged()) {
        const std::string& noCodes = context_.Ecu().Vehicle().NoCodesLink;
        if (!noCodes.empty())
            context_.Manuals().OpenManual(noCodes, {});
        return;
    }
    // Back from the details the codes are read afresh: they may have been cleared there.
    CodeDetailsScreen::OpenOver(context_, *this, CellText(row, 0).toStdString(), [this] {
        ResetCodeStates();
        context_.Polling().StartItem("AllTCodes", -1, -1);
    });
}

// The freeze frame's rows name the new units; their values come again in them.
void TroubleCodesScreen::UnitsToggled() {
    // Only rows the freeze frame actually polls are touched: freeze-frame items that are requested
    // and whose ID is a row of the grid.
    ItemModel& model = context_.Model();
    if (grid_->columnCount() != kFreezeColumns || !model.HasItems())
        return;
    for (const RequestItem& item : *model.Items) {
        if (!item.FreezeFrame || !item.Requested || item.ID < 1 || item.ID >= grid_->rowCount())
            continue;
        grid_->setItem(item.ID, 1, new QTableWidgetItem("---"));
        grid_->setItem(item.ID, 2, new QTableWidgetItem(context_.Translated(item.Units)));
    }
}

// Only the code view is refreshed; the freeze frame keeps its rows.
void TroubleCodesScreen::ConnectionRestored() {
    if (grid_->columnCount() > kFreezeColumns) {
        cutToHeader();
        ResetCodeStates();
    }
}

// Codes cannot be cleared without a link; the button comes back as it was with the link.
void TroubleCodesScreen::LinkStatusShown(bool connected, const QString&) {
    // Repeated calls with an unchanged state do nothing, so the saved state is taken only on the
    // change from up to down.
    if (!connected && linkUp_) {
        clearWhenUp_ = clear_->isEnabled();
        clear_->setEnabled(false);
    } else if (connected && !linkUp_) {
        clear_->setEnabled(clearWhenUp_);
    }
    linkUp_ = connected;
}

void TroubleCodesScreen::Unloading() {
    context_.Polling().StopAllItems();
}

// The freeze frame prints its three columns, with the code line as caption. The code view prints
// six columns, each kept only where the system shows it, and leaves out the info and manual
// pictures. Row 0, the header, is printed too, with whitespace collapsed in every cell.
void TroubleCodesScreen::ComposeReport(Report& report) {
    ReportTable table;
    const bool freeze = grid_->columnCount() == kFreezeColumns;
    if (freeze) {
        report.titleKey = "Freeze Frame";
        table.caption = FreezeFrameCode();
        table.columns.resize(kFreezeColumns);
    } else {
        report.titleKey = "frmTCodes";
        const SystemInfo& system = context_.Model().CurrentSystem;
        table.columns = {{true, 0},
                         {system.TCBlinkCode, 0},
                         {true, kDescriptionWrap},
                         {system.TCStatus, 0},
                         {system.TCTimeStamp, 0},
                         {system.TCCount, 0}};
    }
    const int columns = freeze ? kFreezeColumns : kPrintedCodeColumns;
    for (int row = 0; row < RowCount(); ++row) {
        std::vector<QString> cells;
        for (int column = 0; column < columns; ++column)
            cells.push_back(CellText(row, column).simplified());
        table.rows.push_back(std::move(cells));
    }
    report.blocks.push_back(std::move(table));
}

} // namespace tolvar
