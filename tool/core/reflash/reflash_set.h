// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reflash/reflash_database.h"
#include "reflash/reflash_folders.h"
#include "reflash/reflash_info.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvar {

// What keeps a reflash set, or one update of it, from being used.
enum class SetProblem {
    None,
    ListMissing,
    ListDamaged, // cut short, or shorter than its header
    ListNeedsNewerTool,
    ListEmpty,
    ImageMissing,
    ImageDamaged, // undecodable, or its runs expand beyond any image
    ImageMismatch,
    UnknownCheck, // the vehicle's check method is none the tool has
};

struct SetCheck {
    SetProblem Problem = SetProblem::None;
    std::string File;      // the file at fault
    uint32_t Computed = 0; // the image's own value, for a mismatch
    bool Good() const { return Problem == SetProblem::None; }
};

// A reflash file by name; nothing when missing or unreadable.
using ReflashReader = std::function<std::optional<std::string>(const std::string& name)>;

// The set's list of updates: decoded, whole (a last record cut short is damage, not a
// shorter list), of a version this tool reads, listing at least one update.
SetCheck LoadReflashList(const ReflashReader& read, const ReflashInfo& info, ReflashDatabase& list);
// One update's image: decoded, expanded and checked by the vehicle's method.
SetCheck LoadUpdateImage(const ReflashReader& read, const ReflashInfo& info,
                         const ReflashFileRecord& update, std::string& image);
// The list and every update it lists.
SetCheck CheckReflashSet(const ReflashReader& read, const ReflashInfo& info);

// The sets an update archive brings, extracted into a folder and not yet installed: the
// vehicle's own set must be among them, and every set of a known vehicle is checked whole,
// its files read from the archive first and then from where they are now.
SetCheck CheckExtractedSets(const std::filesystem::path& extracted, const ReflashFolders& now,
                            const std::vector<ReflashInfo>& vehicles, int32_t vehicleId);

// The text key that names the problem.
std::string SetProblemKey(SetProblem problem);

} // namespace tolvar
