// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/text_table.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

namespace tolvar {

class MenuList;

// What decides the special tests on offer for the selected vehicle.
struct SpecialTestConditions {
    int32_t stVector = 0;      // the vehicle's "STVector1"
    bool commOk = false;       // comm status ecuCommOK
    std::string idSoftware;    // of the connected ECU
    bool tpsInitChart = false; // the diagnostic database has the chart "TPSInit"
    bool reflashFile = false;  // the vehicle's reflash database is in the reflash folder
};

// The text keys of the entries, in menu order.
std::vector<std::string> SpecialTestEntries(const SpecialTestConditions& conditions);

// The special tests menu: offers the entries and reports the key of the chosen one.
class SpecialTestsMenu final : public QDialog {
public:
    SpecialTestsMenu(const TextTable& texts, const SpecialTestConditions& conditions);
    // The chosen entry's key; empty when closed without a choice.
    const std::string& ChosenKey() const { return chosen_; }
    MenuList& List() { return *list_; }
    void EntryChosen(int position, const QString& text);

private:
    const TextTable& texts_;
    MenuList* list_;
    std::vector<std::string> keys_;
    std::string chosen_;
};

} // namespace tolvar
