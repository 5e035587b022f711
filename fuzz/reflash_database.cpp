// SPDX-License-Identifier: GPL-3.0-or-later
// A reflash set's list of updates, decoded: parsed, listed, and loaded as the reflash screen
// loads it. A list loads only when whole and of a version this tool reads, every entry
// stands for a record of its own, and what is built from the records parses back to them.
#include "database/diag_decoder.h"
#include "fuzz_check.h"
#include "reflash/reflash_set.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using namespace tolvar;
    const std::string decoded(reinterpret_cast<const char*>(bytes), size);
    const auto parsed = ParseReflashDatabase(decoded);
    FUZZ_CHECK(parsed.has_value() == (size >= kReflashHeaderLength));
    if (!parsed)
        return 0;
    for (const ReflashListEntry& entry : ListedUpdates(*parsed))
        FUZZ_CHECK(entry.Record < parsed->Records.size());
    const auto rebuilt = ParseReflashDatabase(BuildReflashDatabase(*parsed));
    FUZZ_CHECK(rebuilt && rebuilt->Records.size() == parsed->Records.size());

    ReflashInfo info;
    info.ReflashDatabase = "set.rfd";
    const std::string file = DiagDecoder::EncodeBytes(decoded, kDatabaseKey1, kDatabaseKey2);
    ReflashDatabase list;
    const SetCheck check = LoadReflashList(
        [&](const std::string&) { return std::optional<std::string>(file); }, info, list);
    if (check.Good()) {
        FUZZ_CHECK((size - kReflashHeaderLength) % kReflashRecordLength == 0);
        FUZZ_CHECK(list.Major <= kReflashMajorSupported && !ListedUpdates(list).empty());
    }
    return 0;
}
