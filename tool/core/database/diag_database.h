// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/diag_recordset.h"

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace tolvar {

// A read-only database held in memory, asked by table name and a simple filter.
class DiagDatabase {
public:
    DiagDatabase();
    ~DiagDatabase();
    DiagDatabase(DiagDatabase&&) noexcept;
    DiagDatabase& operator=(DiagDatabase&&) noexcept;

    bool IsOpen() const { return db_ != nullptr; }
    // All rows of table, or those whose column equals the filter's value ("" = all rows),
    // positioned on the first. Throws DiagError for an unknown table or column.
    DiagRecordset Query(const std::string& table, const std::string& filter = {}) const;
    bool HasTable(const std::string& table) const;
    // The names of its tables, in name order (in the text database: the languages).
    std::vector<std::string> Tables() const;

private:
    friend class DiagLoader;
    sqlite3* db_ = nullptr;
};

// Fills databases from the bytes of their files.
class DiagLoader {
public:
    // The file's bytes, scrambled unless plain is set. Throws DiagError for a foreign or
    // damaged file, with a message a technician can act on.
    static void Load(const std::string& fileBytes, DiagDatabase& database, bool plain = false);
    static void LoadFile(const std::string& path, DiagDatabase& database, bool plain = false);

    // A plain SQLite image made by running SQL scripts on an empty database.
    static std::string BuildImage(const std::vector<std::string>& scripts);

    // The file form of a plain SQLite image, and back.
    static std::string Encode(const std::string& sqliteImage);
    static std::string Unwrap(const std::string& fileBytes);
};

} // namespace tolvar
