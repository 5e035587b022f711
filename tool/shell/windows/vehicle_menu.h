// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"
#include "texts/text_table.h"

#include <QDialog>

#include <functional>

namespace tolvar {

class MenuList;

// One level of the vehicle tree ("Tree": VehicleID, Parent, Tag, Access) as a menu.
class VehicleMenu final : public QDialog {
public:
    enum class Outcome { Nothing, Descend, Vehicle, Closed };

    VehicleMenu(const DiagDatabase& vehicles, const TextTable& texts, bool firstStart);

    // Fills the menu with the offered children of a node. Returns true when the window is
    // to be shown; false when the level has no rows or when its single entry was taken.
    bool ShowChildren(int32_t parent);
    // The entry-chosen steps: position 0 is a close without a choice.
    void EntryChosen(int position, const QString& text);

    Outcome Result() const { return outcome_; }
    int32_t ChosenId() const { return chosenId_; }
    MenuList& List() { return *list_; }

private:
    const DiagDatabase& vehicles_;
    const TextTable& texts_;
    MenuList* list_;
    DiagRecordset level_;
    bool busy_ = false;
    Outcome outcome_ = Outcome::Nothing;
    int32_t chosenId_ = 0;
};

// Walks the tree from the top until a vehicle is chosen (returned) or the menu is closed
// (0). show runs a menu window modally; tests pass their own.
int32_t WalkVehicleTree(const DiagDatabase& vehicles, const TextTable& texts, bool firstStart,
                        const std::function<void(VehicleMenu&)>& show);

} // namespace tolvar
