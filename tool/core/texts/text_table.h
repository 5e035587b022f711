// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_database.h"

#include <string>
#include <unordered_map>

namespace tolvar {

// The texts of the selected language by key. No visible text is hard-wired: screens and
// items look their texts up here.
class TextTable {
public:
    TextTable() = default;
    // Reads the table named after the language (for example "English US").
    TextTable(const DiagDatabase& texts, const std::string& language);

    // "" for an empty key or while shutting down; "*key*" for a missing key; "[key]" for an
    // empty or null text; otherwise the text.
    std::string Translate(const std::string& key) const;
    void SetShuttingDown(bool shuttingDown) { shuttingDown_ = shuttingDown; }
    std::size_t Size() const { return texts_.size(); }

private:
    std::unordered_map<std::string, std::string> texts_;
    bool shuttingDown_ = false;
};

} // namespace tolvar
