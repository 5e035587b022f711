// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/diag_database.h"

#include "database/diag_criteria.h"
#include "database/diag_decoder.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tolvar {

namespace {

// The file form is these eight letters followed by the scrambled SQLite image, and Unwrap checks
// them before any key stream is applied, so a foreign file is refused without being decoded.
constexpr char kMagic[] = "TOLVARDB";
// The letters of kMagic without its terminating zero, so both std::string(kMagic, kMagicLength)
// and compare(0, kMagicLength, kMagic) use exactly the eight letters.
constexpr std::size_t kMagicLength = 8;
// Every SQLite image begins with this text, and Load checks for it after unscrambling, so a wrong
// key shows up as a damaged file before sqlite3_deserialize sees the bytes.
constexpr char kSqliteHeader[] = "SQLite format 3";

// Names cannot be bound as parameters, so table and column names enter SQL text only through this:
// the name is wrapped in double quotes with each inner quote doubled, so my"t gives "my""t" and is
// always read as one identifier.
std::string quoted(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Owns one prepared statement and finalizes it when the scope ends, so a thrown DiagError or an
// early return in the query methods still releases it. Copying is deleted so that no two owners
// finalize it. A failed prepare throws with SQLite's message.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
            throw DiagError(std::string("database query failed: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    Statement info(db, "PRAGMA table_info(" + quoted(table) + ")");
    std::vector<std::string> columns;
    while (sqlite3_step(info.Get()) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.Get(), 1)));
    return columns;
}

// Text and blobs alike become a string of exactly sqlite3_column_bytes bytes, so embedded zero
// bytes are kept. The null test covers a zero-length blob, for which SQLite returns a null
// pointer.
DiagField fieldAt(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return DiagValue(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return DiagValue(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
        return DiagValue(std::string(
            text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    }
}

// What a database source may do: build its tables. The kind of a refused statement is kept
// for the message.
int refuseOutside(void* refused, int action, const char* first, const char* second,
                  const char* /*database*/, const char* /*trigger*/) {
    static constexpr std::array<std::string_view, 5> kImagePragmas = {
        "page_size", "encoding", "user_version", "application_id", "foreign_keys"};
    std::string denied;
    if (action == SQLITE_ATTACH)
        denied = "ATTACH";
    else if (action == SQLITE_DETACH)
        denied = "DETACH";
    else if (action == SQLITE_PRAGMA && first &&
             std::find(kImagePragmas.begin(), kImagePragmas.end(), first) == kImagePragmas.end())
        denied = std::string("PRAGMA ") + first;
    else if (action == SQLITE_FUNCTION && second && std::strcmp(second, "load_extension") == 0)
        denied = "load_extension";
    if (denied.empty())
        return SQLITE_OK;
    *static_cast<std::string*>(refused) = denied;
    // A denied action makes the statement fail to prepare, which ends sqlite3_exec in BuildImage
    // with an error.
    return SQLITE_DENY;
}

} // namespace

DiagDatabase::DiagDatabase() = default;
// A database that was never loaded holds null, which sqlite3_close accepts without doing anything.
DiagDatabase::~DiagDatabase() {
    sqlite3_close(db_);
}
DiagDatabase::DiagDatabase(DiagDatabase&& other) noexcept : db_(other.db_) {
    other.db_ = nullptr;
}
// Swapping hands this object's previous connection to other, whose destructor closes it, so no
// handle is leaked or closed twice.
DiagDatabase& DiagDatabase::operator=(DiagDatabase&& other) noexcept {
    std::swap(db_, other.db_);
    return *this;
}

// The name is bound as a value, so a name with quotes or SQL in it is only compared, never run. A
// database that was never loaded reports no tables.
bool DiagDatabase::HasTable(const std::string& table) const {
    if (!db_)
        return false;
    Statement find(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    sqlite3_bind_text(find.Get(), 1, table.c_str(), static_cast<int>(table.size()),
                      SQLITE_TRANSIENT);
    return sqlite3_step(find.Get()) == SQLITE_ROW;
}

std::vector<std::string> DiagDatabase::Tables() const {
    std::vector<std::string> tables;
    if (!db_)
        return tables;
    Statement list(db_, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (sqlite3_step(list.Get()) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 0)));
    return tables;
}

// The table is checked to exist before its name goes into SQL, and a filter's column is checked
// against the table's real columns, so any unknown name fails with a DiagError that names it.
DiagRecordset DiagDatabase::Query(const std::string& table, const std::string& filter) const {
    if (!HasTable(table))
        throw DiagError("no table " + table);
    std::vector<std::string> columns = columnsOf(db_, table);
    std::string sql = "SELECT * FROM " + quoted(table);
    std::optional<DiagCriteria> criteria;
    // An empty filter selects every row. "VehicleID=12" gives WHERE "VehicleID" = ? with 12 bound
    // as an integer, while text the parser rejects throws instead of being passed on.
    if (!filter.empty()) {
        criteria = ParseCriteria(filter);
        if (!criteria)
            throw DiagError("filter not understood: " + filter);
        if (std::find(columns.begin(), columns.end(), criteria->column) == columns.end())
            throw DiagError("no column " + criteria->column + " in " + table);
        sql += " WHERE " + quoted(criteria->column) + " = ?";
    }
    // Rows come in rowid order, so the same query on the same image returns the same sequence each
    // time.
    Statement select(db_, sql + " ORDER BY rowid");
    // The value is bound with the alternative it was parsed as, so the filter's text never becomes
    // part of the statement.
    if (criteria) {
        if (const auto* i = std::get_if<int64_t>(&criteria->value))
            sqlite3_bind_int64(select.Get(), 1, *i);
        else if (const auto* d = std::get_if<double>(&criteria->value))
            sqlite3_bind_double(select.Get(), 1, *d);
        else {
            const auto& text = std::get<std::string>(criteria->value);
            sqlite3_bind_text(select.Get(), 1, text.c_str(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
    }
    std::vector<std::vector<DiagField>> rows;
    while (sqlite3_step(select.Get()) == SQLITE_ROW) {
        std::vector<DiagField> row;
        row.reserve(columns.size());
        // SELECT * yields the columns in table_info order, so field c of each row belongs to
        // columns[c].
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            row.push_back(fieldAt(select.Get(), c));
        rows.push_back(std::move(row));
    }
    return DiagRecordset(std::move(columns), std::move(rows));
}

// The empty database lives in memory only, and the authorizer stays set while every script runs.
std::string DiagLoader::BuildImage(const std::vector<std::string>& scripts) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The sources fill this one database in memory and reach nothing else: no file opened or
    // made (ATTACH, VACUUM INTO), no extension loaded, no pragma but those shaping the image.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Defensive mode turns off features that let SQL change the database file directly; a limit of
    // zero attached databases makes every ATTACH fail, even before the authorizer sees it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Shared with refuseOutside through the authorizer's pointer, and read only after a script
    // fails.
    std::string refused;
    sqlite3_set_authorizer(db, refuseOutside, &refused);
    for (const auto& script : scripts) {
        char* error = nullptr;
        // Scripts run in order on the same database, so a later one can use tables an earlier one
        // made. The first failure closes the database and throws, and nothing built so far is
        // returned.
        if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // A refusal comes first because SQLite's own message would only say the statement was
            // not authorized; otherwise SQLite's text, or a fixed message when it gave none.
            const std::string message = !refused.empty() ? refused + " is not allowed here"
                                        : error          ? error
                                                         : "script failed";
            sqlite3_free(error);
            sqlite3_close(db);
            throw DiagError(message);
        }
    }
    sqlite3_set_authorizer(db, nullptr, nullptr); // serialising reads the page count
    sqlite3_int64 size = 0;
    // With no flags, sqlite3_serialize returns a fresh copy allocated by SQLite and sets size to
    // its byte length; it is copied into the string and then released with sqlite3_free.
    unsigned char* image = sqlite3_serialize(db, "main", &size, 0);
    std::string bytes(reinterpret_cast<const char*>(image), static_cast<std::size_t>(size));
    sqlite3_free(image);
    sqlite3_close(db);
    return bytes;
}

// Scrambling is its own inverse, so Unwrap(Encode(image)) gives back image.
std::string DiagLoader::Encode(const std::string& sqliteImage) {
    return std::string(kMagic, kMagicLength) +
           DiagDecoder::EncodeBytes(sqliteImage, kDatabaseKey1, kDatabaseKey2);
}

std::string DiagLoader::Unwrap(const std::string& fileBytes) {
    // The length is tested first so the comparison never reads past a short file; a file of four
    // bytes is refused here as foreign.
    if (fileBytes.size() < kMagicLength || fileBytes.compare(0, kMagicLength, kMagic) != 0)
        throw DiagError("not a Tolvar database file");
    return DiagDecoder::DecodeBytes(fileBytes.substr(kMagicLength), kDatabaseKey1, kDatabaseKey2);
}

void DiagLoader::Load(const std::string& fileBytes, DiagDatabase& database, bool plain) {
    // plain skips Unwrap, for images that come straight from BuildImage.
    const std::string image = plain ? fileBytes : Unwrap(fileBytes);
    // A valid SQLite file is at least its 100-byte header, so a shorter image, or one without the
    // header text (the usual result of a wrong key), is refused before SQLite reads it.
    if (image.size() < 100 || image.compare(0, std::strlen(kSqliteHeader), kSqliteHeader) != 0)
        throw DiagError("the database file is damaged (wrong key or corrupted contents)");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw DiagError("cannot open an in-memory database");
    }
    // A hostile or broken image must not be able to corrupt memory or run anything.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // With schema functions restricted and triggers and views turned off, SQL stored in the
    // image's schema is not run when its tables are read.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // FREEONCLOSE hands this buffer to SQLite, so it must come from sqlite3_malloc64 rather than
    // from the string, and closing db frees it.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::memcpy(buffer, image.data(), image.size());
    // Database size and buffer size are the same, and READONLY means no query can change the
    // image.
    if (sqlite3_deserialize(db, "main", buffer, static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK) {
        sqlite3_close(db);
        throw DiagError("the database file is damaged (not a database image)");
    }
    // Cell sizes are checked as pages are read, so a malformed page is reported as corruption.
    sqlite3_exec(db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* check = nullptr;
    // quick_check's first row is exactly "ok" when it finds nothing wrong. A failure to prepare or
    // to step also counts as damage.
    bool healthy =
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW &&
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") == 0;
    sqlite3_finalize(check);
    if (!healthy) {
        sqlite3_close(db);
        throw DiagError("the database file is damaged (integrity check failed)");
    }
    // The old connection is closed and replaced only once every check has passed, so a failed Load
    // leaves database as it was.
    sqlite3_close(database.db_);
    database.db_ = db;
}

void DiagLoader::LoadFile(const std::string& path, DiagDatabase& database, bool plain) {
    // The whole file is read into memory. Any DiagError from Load is thrown again with the path in
    // front, as in "x.db: the database file is damaged (integrity check failed)".
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DiagError("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        Load(bytes.str(), database, plain);
    } catch (const DiagError& error) {
        throw DiagError(path + ": " + error.what());
    }
}

} // namespace tolvar
