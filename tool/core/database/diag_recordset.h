// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_value.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tolvar {

// A failed database operation; what() says what and where.
class DiagError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of a query, with a current row.
class DiagRecordset {
public:
    DiagRecordset() = default;
    DiagRecordset(std::vector<std::string> columns, std::vector<std::vector<DiagField>> rows);

    void MoveFirst() { position_ = 0; }
    void MoveNext();
    bool Eof() const { return position_ >= rows_.size(); }
    std::size_t RecordCount() const { return rows_.size(); }
    // The current row's field; throws DiagError for an unknown column or at the end.
    const DiagField& Field(const std::string& column) const;
    // "Column ASC" or "Column DESC"; positions on the first row.
    void Sort(const std::string& order);
    // Positions on the first row at or after the current one that matches; else at the end.
    void Find(const std::string& criteria, int start = 1);
    // Keeps the matching rows, positioned on the first.
    void Filter(const std::string& criteria);

    const std::vector<std::string>& Columns() const { return columns_; }

private:
    std::size_t columnIndex(const std::string& column) const;

    std::vector<std::string> columns_;
    std::vector<std::vector<DiagField>> rows_;
    std::size_t position_ = 0;
};

} // namespace tolvar
