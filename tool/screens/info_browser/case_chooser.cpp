// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/case_chooser.h"

#include "display/window_keys.h"
#include "windows/screen_context.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tolvar {

// One row per case, in the given order. Each row stores its index into cases_, so the chosen row
// maps back to its entry even if the view reorders rows. The first row starts current, and Open is
// disabled when there are no cases.
CaseChooser::CaseChooser(ScreenContext& context, std::vector<CaseEntry> cases, QWidget* parent)
    : QDialog(parent), cases_(std::move(cases)), list_(new QTreeWidget(this)) {
    setObjectName("frmCaseChooser");
    setWindowTitle(context.Translated("Select Existing Order"));
    DeclareWindowKeys(*this, WindowKeys::EscapeClosesKeepsKeys);
    auto* layout = new QVBoxLayout(this);
    list_->setObjectName("lstCases");
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setAccessibleName(context.Translated("Work orders"));
    list_->setHeaderLabels({context.Translated("Work order"), context.Translated("Customer"),
                            context.Translated("Vehicle"), context.Translated("Saved")});
    for (std::size_t i = 0; i < cases_.size(); ++i) {
        const CaseEntry& entry = cases_[i];
        auto* row = new QTreeWidgetItem(
            list_, {QString::fromStdString(entry.caseId), QString::fromStdString(entry.customer),
                    QString::fromStdString(entry.vehicle),
                    QLocale().toString(entry.saved, QLocale::ShortFormat)});
        // The index is stored as an int in the first column's user data; choose reads it back.
        row->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    auto* open =
        buttons->addButton(context.Translated("Open work order"), QDialogButtonBox::AcceptRole);
    open->setObjectName("cmdOpenCase");
    open->setEnabled(!cases_.empty());
    // "Other file..." also accepts the dialog. Callers tell it apart with WantsOtherFile;
    // ChosenFile stays empty unless a row was chosen.
    auto* other =
        buttons->addButton(context.Translated("Other file..."), QDialogButtonBox::ActionRole);
    other->setObjectName("cmdOtherCaseFile");
    auto* cancel = buttons->addButton(context.Translated("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cmdCancelCase");
    for (QPushButton* button : {open, other, cancel})
        button->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(buttons);
    connect(open, &QPushButton::clicked, this, [this] { choose(); });
    // Activating a row, by double-click or Enter, chooses it just as the Open button does.
    connect(list_, &QTreeWidget::itemActivated, this, [this] { choose(); });
    connect(other, &QPushButton::clicked, this, [this] {
        otherFile_ = true;
        accept();
    });
    // Cancel rejects, which leaves chosen_ empty and otherFile_ false.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for the four columns, and within the smallest screen the tool runs on.
    resize(720, 420);
}

// With no current row nothing happens and the dialog stays open. Otherwise the stored index picks
// the path: a row made with i = 2 yields cases_[2].path, and the dialog is accepted.
void CaseChooser::choose() {
    const QTreeWidgetItem* row = list_->currentItem();
    if (!row)
        return;
    chosen_ = cases_[static_cast<std::size_t>(row->data(0, Qt::UserRole).toInt())].path;
    accept();
}

} // namespace tolvar
