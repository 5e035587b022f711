// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/item_select_window.h"

#include "display/menu_list.h"
#include "display/window_keys.h"
#include "windows/theme.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace tolvar {

// The theme is applied last because ApplyTheme finds controls by object name, so "MenuList1" must
// already be set; the zero margins let the list fill the dialog edge to edge.
ItemSelectWindow::ItemSelectWindow()
    : QDialog(nullptr, Qt::FramelessWindowHint), list_(new MenuList(this)) {
    setObjectName("frmSelectItem");
    list_->setObjectName("MenuList1");
    DeclareWindowKeys(*this, WindowKeys::EscapeClosesKeepsKeys);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    resize(285, 461);
    ApplyTheme(*this);
}

void ItemSelectWindow::FitToList() {
    // Sizes the window before centring it, so rect() is the final one; with no primary screen the
    // window stays where it was.
    resize(list_->PreferredSize());
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace tolvar
