// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/vehicle_menu.h"

#include "database/diag_criteria.h"
#include "display/menu_list.h"
#include "display/window_keys.h"

#include <QVBoxLayout>

namespace tolvar {

VehicleMenu::VehicleMenu(const DiagDatabase& vehicles, const TextTable& texts, bool firstStart)
    : QDialog(nullptr, Qt::FramelessWindowHint), vehicles_(vehicles), texts_(texts),
      list_(new MenuList(this)) {
    setObjectName("frmBrand");
    DeclareWindowKeys(*this, WindowKeys::EscapeCloses);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    QFont font("Arial");
    font.setPointSizeF(14.25);
    font.setBold(true);
    list_->setFont(font);
    // Before any comm server exists there is nothing to go back to: no close entry.
    list_->SetCloseEntry(!firstStart);
    list_->SetCloseName(QString::fromStdString(texts_.Translate("Close")));
    connect(list_, &MenuList::Chosen, this,
            [this](int position, const QString& text) { EntryChosen(position, text); });
}

bool VehicleMenu::ShowChildren(int32_t parent) {
    // Loads the rows whose Parent is this node; 0 is the top of the tree.
    level_ = vehicles_.Query("Tree", "Parent = " + std::to_string(parent));
    // A node without rows returns false and leaves outcome_ at Nothing, which WalkVehicleTree
    // treats as a close.
    if (level_.Eof())
        return false;
    list_->SetTitle(QString::fromStdString(texts_.Translate("Choose Vehicle")));
    // Only rows with a nonzero Access are listed, and their Tag is shown as it stands, without
    // translation.
    for (level_.MoveFirst(); !level_.Eof(); level_.MoveNext())
        if (FieldNumber(level_.Field("Access")) != 0)
            list_->AddItem(QString::fromStdString(FieldText(level_.Field("Tag"))));
    // With a single entry the choice is taken at once. EntryChosen sets outcome_ and finishes the
    // dialog before it is ever shown, and the false return tells the caller to skip showing it.
    if (list_->Count() == 1) {
        EntryChosen(1, list_->ItemText(1));
        return false;
    }
    resize(list_->PreferredSize());
    return true;
}

void VehicleMenu::EntryChosen(int position, const QString& text) {
    // A call that arrives while another is still running returns at once, so a choice cannot be
    // taken twice.
    if (busy_)
        return;
    busy_ = true;
    level_.MoveFirst();
    // Finds the row by its quoted Tag, so a choice is tied to the text shown and not to its
    // position. When two rows share a Tag, the first one found wins.
    level_.Find("Tag = " + QuotedCriteriaValue(text.toStdString()), 1);
    if (!level_.Eof()) {
        chosenId_ = FieldInt32(level_.Field("VehicleID"));
        // A node with no children of its own is a vehicle; any other node opens another level.
        const bool leaf = vehicles_.Query("Tree", "Parent = " + std::to_string(chosenId_)).Eof();
        outcome_ = leaf ? Outcome::Vehicle : Outcome::Descend;
        done(Accepted);
    } else if (position == 0) {
        outcome_ = Outcome::Closed;
        done(Rejected);
    }
    busy_ = false;
}

// Builds a fresh menu for each level, starting at parent 0. For example, choosing id 12, which has
// children, moves on with parent 12; choosing id 40 there, which has none, returns 40.
int32_t WalkVehicleTree(const DiagDatabase& vehicles, const TextTable& texts, bool firstStart,
                        const std::function<void(VehicleMenu&)>& show) {
    int32_t parent = 0;
    for (;;) {
        VehicleMenu menu(vehicles, texts, firstStart);
        if (menu.ShowChildren(parent))
            show(menu);
        switch (menu.Result()) {
        case VehicleMenu::Outcome::Descend:
            parent = menu.ChosenId();
            continue;
        case VehicleMenu::Outcome::Vehicle:
            return menu.ChosenId();
        // Closed, or Nothing (an empty level, or a window that ended without a choice), ends the
        // walk with 0.
        default:
            return 0;
        }
    }
}

} // namespace tolvar
