// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/menu_list.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace tolvar {

namespace {
// The close entry's face; the entry is recognised by being the last row, not by this text.
constexpr const char* kCloseText = "✕";
} // namespace

// The title sits above the list; both use Arial at 15.75 points, with the title in bold.
MenuList::MenuList(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), list_(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    title_->setObjectName("menuTitle");
    title_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    layout->addWidget(list_);
    QFont font("Arial");
    font.setPointSizeF(15.75);
    list_->setFont(font);
    font.setBold(true);
    title_->setFont(font);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Activation (Enter or a double click) and a single click both lead to choose.
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // Rows are reported from 1; the close entry's row is never reported, since it lies at or past
    // Count().
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < Count())
            emit HighlightMoved(row + 1, ItemText(row + 1));
    });
    // Focus given to the menu goes to the list, so the arrow keys move the highlight.
    setFocusProxy(list_);
    // Because closeEntry_ starts true, this adds the close entry straight away.
    Clear();
}

void MenuList::AddItem(const QString& text) {
    // Inserting at Count() puts each new entry before the close entry, so the close entry stays
    // last.
    list_->insertItem(Count(), text);
}

void MenuList::Clear() {
    list_->clear();
    // The close entry is always the last row, with true in UserRole and closeName_ as it stands at
    // this moment.
    if (closeEntry_) {
        auto* close = new QListWidgetItem(kCloseText, list_);
        close->setTextAlignment(Qt::AlignCenter);
        close->setData(Qt::UserRole, true);
        close->setData(Qt::AccessibleTextRole, closeName_);
        close->setToolTip(closeName_);
    }
}

QString MenuList::ItemText(int position) const {
    // Positions count from 1; 0, negatives, the close entry's position and anything beyond give
    // empty text.
    if (position < 1 || position > Count())
        return {};
    return list_->item(position - 1)->text();
}

int MenuList::Count() const {
    // The close entry is not counted: three entries plus the close entry give 4 rows, so Count is
    // 3.
    return list_->count() - (closeEntry_ ? 1 : 0);
}

void MenuList::SetTitle(const QString& title) {
    title_->setText(title);
    // The list is read out under its title, and so is the menu's window.
    list_->setAccessibleName(title);
    // Only when the list sits inside another window does that window also take the name.
    if (window() != this)
        window()->setAccessibleName(title);
}

QString MenuList::Title() const {
    return title_->text();
}

int MenuList::Selected() const {
    const int row = list_->currentRow();
    // The close entry's row maps to 0, the same as having no highlight.
    return row >= 0 && row < Count() ? row + 1 : 0;
}

void MenuList::SetSelected(int position) {
    // A position out of range clears the current row.
    list_->setCurrentRow(position >= 1 && position <= Count() ? position - 1 : -1);
}

// The width is the widest of the title and all rows, including the close face, plus 80, and never
// less than 320; the height allows 1 to 14 rows, so 20 entries show 14 rows and an empty list
// still reserves one.
QSize MenuList::PreferredSize() const {
    const QFontMetrics entries(list_->font());
    int width = QFontMetrics(title_->font()).horizontalAdvance(title_->text());
    for (int row = 0; row < list_->count(); ++row)
        width = std::max(width, entries.horizontalAdvance(list_->item(row)->text()));
    const int rows = std::max(1, std::min(static_cast<int>(list_->count()), 14));
    const int height = title_->sizeHint().height() + rows * (entries.height() + 6) + 40;
    return {std::max(width + 80, 320), height};
}

void MenuList::SetCloseName(const QString& name) {
    closeName_ = name;
    // If the close entry is present, as the last row, it takes the new name at once; otherwise the
    // name is used at the next Clear.
    if (closeEntry_ && list_->count() > 0) {
        QListWidgetItem* close = list_->item(list_->count() - 1);
        close->setData(Qt::AccessibleTextRole, name);
        close->setToolTip(name);
    }
}

void MenuList::SetCloseEntry(bool on) {
    // Entries are saved before the flag changes, because Count depends on that flag.
    const QStringList texts = [this] {
        QStringList out;
        for (int p = 1; p <= Count(); ++p)
            out << ItemText(p);
        return out;
    }();
    closeEntry_ = on;
    // Clear adds or leaves out the close entry according to the new flag, and the entries are then
    // added back in order; the highlight is lost.
    Clear();
    for (const QString& text : texts)
        AddItem(text);
}

void MenuList::choose(int row) {
    if (row < 0)
        return;
    // Any row at or past Count is the close entry, reported as position 0 with "CmdQuit".
    if (row >= Count())
        emit Chosen(0, "CmdQuit");
    else
        emit Chosen(row + 1, ItemText(row + 1));
}

void MenuList::keyPressEvent(QKeyEvent* event) {
    // Escape closes the menu without a choice; other keys go to the base handler.
    if (event->key() == Qt::Key_Escape) {
        emit Chosen(0, "KeyQuit");
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tolvar
