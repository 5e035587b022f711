// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_set.h"

#include "database/diag_decoder.h"
#include "reflash/image_check.h"
#include "reflash/run_length.h"

#include <unordered_map>

namespace tolvar {

namespace fs = std::filesystem;

SetCheck LoadReflashList(const ReflashReader& read, const ReflashInfo& info,
                         ReflashDatabase& list) {
    // The file is named by the vehicle's row and fetched through whatever reader the caller
    // passes.
    const auto bytes = read(info.ReflashDatabase);
    if (!bytes)
        return {SetProblem::ListMissing, info.ReflashDatabase};
    const std::string decoded = DiagDecoder::Decode(*bytes, kDatabaseKey1, kDatabaseKey2);
    auto parsed = ParseReflashDatabase(decoded);
    // The modulo runs only after parsing succeeded, so decoded holds at least the header and the
    // subtraction cannot wrap. For example, 4 + 300 + 10 bytes leaves 10 and counts as damage.
    if (!parsed || (decoded.size() - kReflashHeaderLength) % kReflashRecordLength != 0)
        return {SetProblem::ListDamaged, info.ReflashDatabase};
    if (parsed->Major > kReflashMajorSupported)
        return {SetProblem::ListNeedsNewerTool, info.ReflashDatabase};
    // A list whose records all lack a file name or a title counts as empty.
    if (ListedUpdates(*parsed).empty())
        return {SetProblem::ListEmpty, info.ReflashDatabase};
    // list is written only once every check has passed.
    list = std::move(*parsed);
    return {};
}

SetCheck LoadUpdateImage(const ReflashReader& read, const ReflashInfo& info,
                         const ReflashFileRecord& update, std::string& image) {
    const auto bytes = read(update.FileName);
    if (!bytes)
        return {SetProblem::ImageMissing, update.FileName};
    // The image is decoded with the record's own keys, then its runs are expanded with the
    // vehicle's marker byte.
    auto expanded =
        ExpandRuns(DiagDecoder::DecodeBytes(*bytes, update.Key1, update.Key2), info.RleByte);
    if (!expanded)
        return {SetProblem::ImageDamaged, update.FileName};
    const ImageCheck check = CheckImage(info.ChecksumMethod, *expanded, info.CRCSize);
    if (check.Result == ImageCheck::UnknownMethod)
        return {SetProblem::UnknownCheck, update.FileName};
    // A value is compared only when the method gives one; other results pass. Computed goes back
    // to the caller for the message.
    if (check.Result == ImageCheck::TooShort ||
        (check.Result == ImageCheck::Value && check.Computed != update.CheckValue))
        return {SetProblem::ImageMismatch, update.FileName, check.Computed};
    image = std::move(*expanded);
    return {};
}

SetCheck CheckReflashSet(const ReflashReader& read, const ReflashInfo& info) {
    ReflashDatabase list;
    if (SetCheck check = LoadReflashList(read, info, list); !check.Good())
        return check;
    // Updates are checked in title order, and the first failing one ends the check. Records left
    // out of the list are never read.
    for (const ReflashListEntry& entry : ListedUpdates(list)) {
        std::string image;
        if (SetCheck check = LoadUpdateImage(read, info, list.Records[entry.Record], image);
            !check.Good())
            return check;
    }
    return {};
}

SetCheck CheckExtractedSets(const fs::path& extracted, const ReflashFolders& now,
                            const std::vector<ReflashInfo>& vehicles, int32_t vehicleId) {
    // The archive's files by folded name, looked through once however many records it lists.
    std::unordered_map<std::string, fs::path> archive;
    std::error_code error;
    // emplace keeps the first of several names that fold alike. A folder error leaves the map
    // empty.
    for (const auto& entry : fs::directory_iterator(extracted, error))
        archive.emplace(FoldCase(entry.path().filename().string()), entry.path());
    const ReflashReader read = [&](const std::string& name) {
        const auto file = archive.find(FoldCase(name));
        // Archive files take precedence over installed ones, so a set may mix new files with files
        // already in place.
        return file != archive.end() ? ReadReflashFileAt(file->second) : now.Read(name);
    };
    bool own = false;
    for (const ReflashInfo& info : vehicles) {
        // Only vehicles whose list file the archive brings are checked.
        if (!archive.contains(FoldCase(info.ReflashDatabase)))
            continue;
        if (SetCheck check = CheckReflashSet(read, info); !check.Good())
            return check;
        // own turns true only after the vehicle's own set has passed.
        own = own || info.VehicleID == vehicleId;
    }
    // A vehicle id absent from vehicles needs no set. One that has a row but whose list is not in
    // the archive gives ListMissing.
    for (const ReflashInfo& info : vehicles)
        if (info.VehicleID == vehicleId && !own)
            return {SetProblem::ListMissing, info.ReflashDatabase};
    return {};
}

// Missing and empty lists share one key, and None gives an empty string.
std::string SetProblemKey(SetProblem problem) {
    switch (problem) {
    case SetProblem::None:
        break;
    case SetProblem::ListMissing:
    case SetProblem::ListEmpty:
        return "NoReflashDB";
    case SetProblem::ListDamaged:
        return "RefListDamaged";
    case SetProblem::ListNeedsNewerTool:
        return "UnsupportedReflashDB";
    case SetProblem::ImageMissing:
        return "NoReflashBinary";
    case SetProblem::ImageDamaged:
        return "RefImageDamaged";
    case SetProblem::ImageMismatch:
        return "BadChecksum";
    case SetProblem::UnknownCheck:
        return "RefUnknownCheck";
    }
    return {};
}

} // namespace tolvar
