// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/util_menu.h"

#include "display/menu_list.h"
#include "display/window_keys.h"
#include "windows/theme.h"

#include <QVBoxLayout>

namespace tolvar {

// Builds the entry list by testing each mask bit on its own, so the order of the ifs is the menu
// order. For example, stVector 0x22 (bits 2 and 32) with commOk set gives {"BaseTimeTitle", "Diag
// Procs"}.
std::vector<std::string> SpecialTestEntries(const SpecialTestConditions& c) {
    std::vector<std::string> keys;
    auto bit = [&c](int32_t mask) { return (c.stVector & mask) != 0; };
    if (bit(2) && c.commOk)
        keys.emplace_back("BaseTimeTitle");
    // compare(0, 6, ...) is a prefix test. An idSoftware shorter than six characters, or an empty
    // one, compares unequal, so the entry is simply left out and nothing throws.
    if (bit(512) && c.commOk && c.idSoftware.compare(0, 6, "MSE1.1") == 0)
        keys.emplace_back("TPSAutoLearn");
    if (bit(0x80000) && c.tpsInitChart)
        keys.emplace_back("DiagTPSInitTitle");
    if (bit(4) && c.reflashFile)
        keys.emplace_back("Reflash");
    // Diag Procs needs only its bit and no other condition.
    if (bit(32))
        keys.emplace_back("Diag Procs");
    return keys;
}

SpecialTestsMenu::SpecialTestsMenu(const TextTable& texts, const SpecialTestConditions& conditions)
    : QDialog(nullptr, Qt::FramelessWindowHint), texts_(texts), list_(new MenuList(this)),
      keys_(SpecialTestEntries(conditions)) {
    // These object names must match the "frmUtil" and "MenuList1" rows of the theme table before
    // ApplyTheme runs, or the menu keeps its plain look.
    setObjectName("frmUtil");
    list_->setObjectName("MenuList1");
    DeclareWindowKeys(*this, WindowKeys::EscapeCloses);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    list_->SetTitle(QString::fromStdString(texts.Translate("Utilities")));
    list_->SetCloseName(QString::fromStdString(texts.Translate("Close")));
    for (const std::string& key : keys_)
        list_->AddItem(QString::fromStdString(texts.Translate(key)));
    resize(list_->PreferredSize());
    ApplyTheme(*this);
    connect(list_, &MenuList::Chosen, this,
            [this](int position, const QString& text) { EntryChosen(position, text); });
}

// Matches the chosen text against each key's translation rather than going by position. chosen_
// keeps the untranslated key. When two keys translate to the same text, the first one in the list
// wins.
void SpecialTestsMenu::EntryChosen(int, const QString& text) {
    // An empty text or "CmdQuit" rejects the dialog and leaves chosen_ empty.
    if (text == "CmdQuit" || text.isEmpty()) {
        reject();
        return;
    }
    // "KeyQuit" and unknown texts leave the menu open.
    for (const char* key :
         {"BaseTimeTitle", "TPSAutoLearn", "Reflash", "Diag Procs", "DiagTPSInitTitle"}) {
        if (text.toStdString() == texts_.Translate(key)) {
            chosen_ = key;
            accept();
            return;
        }
    }
}

} // namespace tolvar
