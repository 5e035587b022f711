// SPDX-License-Identifier: GPL-3.0-or-later
// Trouble codes on both sides of the bus: a controller's reply decoded into the fault text
// by each family's rules, and any fault text split by the tool into current and historic
// codes.
#include "fault_codes.h"
#include "binding/middle_layer.h"
#include "fuzz_check.h"

#include <array>

namespace {

using namespace eculink;

constexpr std::array kDevices{ecuWeber7A, ecuWeber11, ecuWeberM7, ecuDelphi, ecuKokusan};
// A fault text entry: a state letter, four hexadecimal digits and "/".
constexpr std::size_t kEntryLength = 6;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const ecuDevices device = kDevices[bytes[0] % kDevices.size()];
    const Bytes reply(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    bool mismatch = false;
    const std::string text = ExtractWeberFaults(device, reply, mismatch);
    FUZZ_CHECK(text.size() % kEntryLength == 0);
    FUZZ_CHECK(text.size() / kEntryLength <= reply.size() / 3);
    for (char letter : {'C', 'H', 'N', 'I'}) {
        tolvar::SplitFaultList(text, letter);
        tolvar::SplitFaultList(reply, letter);
    }
    for (std::size_t n = 0; n <= std::min<std::size_t>(reply.size(), 5); ++n) {
        BytesToLong(reply.substr(0, n), true);
        BytesToLong(reply.substr(0, n), false);
    }
    return 0;
}
