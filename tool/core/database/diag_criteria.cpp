// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/diag_criteria.h"

#include <cctype>
#include <cstdlib>

namespace tolvar {

namespace {

std::string trim(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

bool isIdentifier(const std::string& name) {
    if (name.empty())
        return false;
    // Only letters, digits, underscores and spaces are allowed, so column names with spaces pass;
    // an empty name fails.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ' ')
            return false;
    return true;
}

} // namespace

std::optional<DiagCriteria> ParseCriteria(const std::string& text) {
    // The text splits at its first '=', so a value may contain further '=' signs.
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    DiagCriteria criteria;
    criteria.column = trim(text.substr(0, eq));
    if (!isIdentifier(criteria.column))
        return std::nullopt;
    const std::string raw = trim(text.substr(eq + 1));
    // A value wrapped in single quotes is text: 'it''s' gives it's.
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
        std::string value;
        for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
            // The i + 2 bound keeps the closing quote from pairing with a quote before it; a lone
            // inner quote is copied as is.
            if (raw[i] == '\'' && i + 2 < raw.size() && raw[i + 1] == '\'')
                ++i; // a doubled quote stands for one
            value += raw[i];
        }
        criteria.value = value;
        return criteria;
    }
    // A quote anywhere in an unwrapped value rejects the criteria.
    if (raw.find('\'') != std::string::npos)
        return std::nullopt;
    // An unwrapped value is tried as a whole integer, then as a whole real, then kept as text:
    // "2010" gives 2010, "1.5" gives 1.5, and an empty value becomes empty text.
    char* end = nullptr;
    const long long integer = std::strtoll(raw.c_str(), &end, 10);
    if (!raw.empty() && end == raw.c_str() + raw.size()) {
        criteria.value = static_cast<int64_t>(integer);
        return criteria;
    }
    const double real = std::strtod(raw.c_str(), &end);
    if (!raw.empty() && end == raw.c_str() + raw.size()) {
        criteria.value = real;
        return criteria;
    }
    criteria.value = raw;
    return criteria;
}

std::string QuotedCriteriaValue(const std::string& value) {
    // This is the inverse of the quoted form above: it's becomes 'it''s'.
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

} // namespace tolvar
