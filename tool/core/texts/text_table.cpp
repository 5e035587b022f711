// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/text_table.h"

namespace tolvar {

TextTable::TextTable(const DiagDatabase& texts, const std::string& language) {
    // Each row adds one Tag and its Text; emplace keeps the first text of a duplicated Tag.
    DiagRecordset rows = texts.Query(language);
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        texts_.emplace(FieldText(rows.Field("Tag")), FieldText(rows.Field("Text")));
}

std::string TextTable::Translate(const std::string& key) const {
    if (shuttingDown_ || key.empty())
        return {};
    const auto found = texts_.find(key);
    if (found == texts_.end())
        return "*" + key + "*";
    // For example, a missing "Exit" gives "*Exit*", and an empty text for it gives "[Exit]".
    return found->second.empty() ? "[" + key + "]" : found->second;
}

} // namespace tolvar
