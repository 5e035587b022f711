// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_keys.h"

#include <fstream>
#include <regex>
#include <vector>

namespace tolvar::testing {

namespace {

// The file without its comment lines (they quote keys as examples).
std::string codeOf(const std::filesystem::path& file) {
    // If the file cannot be opened, getline fails at once, and the file contributes an empty text
    // and no keys.
    std::ifstream in(file);
    std::string code, line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        // Only whole lines whose first non-blank characters are // are dropped. Blank lines,
        // trailing // comments and block comments stay in the text.
        if (first == std::string::npos || line.compare(first, 2, "//") != 0)
            code += line + '\n';
    }
    return code;
}

std::vector<std::string> literals(const std::string& text) {
    // The pattern matches a double-quoted literal with backslash escapes; group 1 is its text,
    // with escapes left as written. The re delimiter is needed because the pattern contains )".
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

// The literals at the top level of a call's arguments, from just after its "(" (a literal
// inside a nested call, such as a column name, is not a key).
std::string topLevelLiterals(const std::string& code, std::size_t at) {
    std::string top;
    // depth starts at 1 because at is just past the call's "(", and the loop ends after the
    // matching ")". For Translate(a("x"), "y"), "x" lies at depth 2 and is skipped, so the result
    // is "y" followed by a space.
    for (int depth = 1; at < code.size() && depth > 0; ++at) {
        const char c = code[at];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '"') {
            const std::size_t start = at;
            // The whole literal is skipped here, so parentheses inside it never change depth, and
            // a backslash skips the character it escapes.
            for (++at; at < code.size() && code[at] != '"'; ++at)
                if (code[at] == '\\')
                    ++at;
            // Kept literals keep their quotes and are separated by spaces, so literals() can scan
            // the result again.
            if (depth == 1)
                top += code.substr(start, at - start + 1) + ' ';
        }
    }
    return top;
}

} // namespace

std::map<std::string, std::string> KeysAskedByCode(const std::filesystem::path& sources) {
    // Group 1 is the first identifier argument, and group 2 matches when that identifier is
    // indexed, as in Translate(names[i]).
    static const std::regex call(R"(\b(?:Translate|Translated)\(\s*(\w*)(\[)?)");
    // A bracketed tag "[key]" yields key. The "[ ]" form yields a blank key, which add() rejects.
    static const std::regex tag(R"re("\[([^"\]]*)\]")re");
    // The value must not start with "[", so bracketed tags are left to the tag pattern.
    static const std::regex windowTag(R"re(setProperty\("tag",\s*"([^"\[][^"]*)"\))re");
    static const std::regex nameKey(R"re(setProperty\("nameKey",\s*"([^"]*)"\))re");
    static const std::regex buttonName(R"re("((?:cwb|cmd|btn|Btn)[A-Z]\w*)")re");
    std::map<std::string, std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const auto& path = entry.path();
        if (path.extension() != ".cpp" && path.extension() != ".h")
            continue;
        const std::string code = codeOf(path);
        const std::string file = path.lexically_relative(sources).string();
        // For a numbered key only the "%" of the first "%1" is erased, so "Item%1" becomes
        // "Item1". Blank keys are skipped, and emplace keeps the first file seen for a repeated
        // key.
        auto add = [&](std::string key) {
            if (const auto number = key.find("%1"); number != std::string::npos)
                key.erase(number, 1); // a numbered key: its first one
            if (key.find_first_not_of(' ') != std::string::npos)
                keys.emplace(key, file);
        };
        for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
            // This is the match start plus the offset of its "(" plus one, which is the position
            // just past the call's opening parenthesis.
            const auto open = static_cast<std::size_t>(it->position(0)) +
                              static_cast<std::size_t>(it->str(0).find('(')) + 1;
            for (const auto& key : literals(topLevelLiterals(code, open)))
                add(key);
            if ((*it)[2].matched) { // an array of keys indexed in the call
                // The pattern finds a declaration such as names[...] = { ... } in the same file,
                // and only the first match is used.
                const std::regex array("\\b" + it->str(1) + R"(\[[^\]]*\]\s*=\s*\{([^}]*)\})");
                std::smatch declared;
                if (std::regex_search(code, declared, array))
                    for (const auto& key : literals(declared[1]))
                        add(key);
            }
        }
        for (std::sregex_iterator it(code.begin(), code.end(), tag), end; it != end; ++it)
            add((*it)[1]);
        for (std::sregex_iterator it(code.begin(), code.end(), windowTag), end; it != end; ++it)
            add((*it)[1]);
        for (std::sregex_iterator it(code.begin(), code.end(), nameKey), end; it != end; ++it)
            add((*it)[1]);
        // Button names count as keys only in files that contain a "[ ]" literal.
        if (code.find("\"[ ]\"") != std::string::npos)
            for (std::sregex_iterator it(code.begin(), code.end(), buttonName), end; it != end;
                 ++it)
                add((*it)[1]);
    }
    return keys;
}

} // namespace tolvar::testing
