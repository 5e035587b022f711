// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "Requests" table as the demo data defines it, so fixtures that write their own items
// always match the schema the tool reads.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tolvar::testing {

inline std::string RequestsSchema() {
    std::ifstream file(TOLVAR_SOURCE_DIR "/data/tdata/20_items.sql");
    std::stringstream text;
    text << file.rdbuf();
    const std::string sql = text.str();
    const auto start = sql.find("CREATE TABLE Requests (");
    const auto end = sql.find(");", start);
    if (start == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no Requests table in the demo data");
    return sql.substr(start, end + 2 - start);
}

} // namespace tolvar::testing
