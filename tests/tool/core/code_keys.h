// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tolvar::testing {

// The text keys the tool's code asks for, found in its sources by the conventions the code
// follows: a literal passed to Translate or translated (or an array of literals indexed
// there), a control's "[key]" tag, a window's bare "tag" key, and the name of a button in a
// file that tags buttons "[ ]" (such a button's key is its name). Key → a file asking for it.
std::map<std::string, std::string> KeysAskedByCode(const std::filesystem::path& sources);

} // namespace tolvar::testing
