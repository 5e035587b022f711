// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/diag_recordset.h"

#include "database/diag_criteria.h"

#include <algorithm>

namespace tolvar {

namespace {

// Nulls first, then numbers by value, then texts.
bool fieldLess(const DiagField& a, const DiagField& b) {
    // A null sorts before any value, and two nulls are equal, since both orders return false.
    if (!a || !b)
        return !a && b;
    const bool aText = std::holds_alternative<std::string>(*a);
    const bool bText = std::holds_alternative<std::string>(*b);
    // Numbers come before texts.
    if (aText != bText)
        return !aText;
    if (aText)
        return std::get<std::string>(*a) < std::get<std::string>(*b);
    // Integers and reals are compared as doubles, so 2 and 2.0 tie and stable_sort keeps their
    // earlier order.
    return FieldNumber(a) < FieldNumber(b);
}

// Turns unparsable criteria into a DiagError that quotes the text.
DiagCriteria parsed(const std::string& text) {
    auto criteria = ParseCriteria(text);
    if (!criteria)
        throw DiagError("criteria not understood: " + text);
    return *criteria;
}

} // namespace

DiagRecordset::DiagRecordset(std::vector<std::string> columns,
                             std::vector<std::vector<DiagField>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

void DiagRecordset::MoveNext() {
    // Stops at rows_.size(), the end position, so MoveNext at the end does nothing.
    if (position_ < rows_.size())
        ++position_;
}

std::size_t DiagRecordset::columnIndex(const std::string& column) const {
    const auto found = std::find(columns_.begin(), columns_.end(), column);
    if (found == columns_.end())
        throw DiagError("no column " + column);
    return static_cast<std::size_t>(found - columns_.begin());
}

const DiagField& DiagRecordset::Field(const std::string& column) const {
    // The column is checked before the position, so an unknown name is reported even at the end.
    const std::size_t index = columnIndex(column);
    if (Eof())
        throw DiagError("no current row for " + column);
    return rows_[position_][index];
}

void DiagRecordset::Sort(const std::string& order) {
    // The order is split at its last blank: "Name DESC" sorts Name descending, "Name" sorts
    // ascending, and any word other than DESC also gives ascending.
    const auto blank = order.rfind(' ');
    const std::string direction = blank == std::string::npos ? "ASC" : order.substr(blank + 1);
    const std::size_t index =
        columnIndex(blank == std::string::npos ? order : order.substr(0, blank));
    const bool descending = direction == "DESC";
    // Descending swaps the arguments, so nulls come last.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        return descending ? fieldLess(b[index], a[index]) : fieldLess(a[index], b[index]);
    });
    position_ = 0;
}

// The search begins at the current row and the second argument is not used, so calling Find again
// without MoveNext stays on the same match.
void DiagRecordset::Find(const std::string& criteria, int) {
    const DiagCriteria c = parsed(criteria);
    const std::size_t index = columnIndex(c.column);
    while (position_ < rows_.size() && !FieldEquals(rows_[position_][index], c.value))
        ++position_;
}

void DiagRecordset::Filter(const std::string& criteria) {
    const DiagCriteria c = parsed(criteria);
    const std::size_t index = columnIndex(c.column);
    // A null field never equals a value, so rows with a null in the column are always removed.
    std::erase_if(rows_, [&](const auto& row) { return !FieldEquals(row[index], c.value); });
    position_ = 0;
}

} // namespace tolvar
