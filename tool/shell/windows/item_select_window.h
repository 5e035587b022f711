// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace tolvar {

class MenuList;

// The shared selection window: a screen fills its list, binds to its notifications, sizes
// it and shows it modally.
class ItemSelectWindow final : public QDialog {
public:
    ItemSelectWindow();
    MenuList& List() { return *list_; }
    // Takes the list's size and centres the window on the screen.
    void FitToList();

private:
    MenuList* list_;
};

} // namespace tolvar
