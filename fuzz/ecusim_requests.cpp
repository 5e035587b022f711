// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated controllers against any tester: a run of requests of any content, in any
// order, to one controller model in one state. Every answer must fit one frame.
#include "controllers.h"
#include "fuzz_check.h"
#include "kline_frame.h"
#include "kwp_ids.h"

#include <array>

namespace {

using namespace eculink;

constexpr std::array kDevices{ecuWeber7A, ecuWeber11, ecuWeberM7,
                              ecuDelphi,  ecuKokusan, ecuVisteon};
constexpr std::array kStates{ecusim::ControllerState::Normal, ecusim::ControllerState::Boot,
                             ecusim::ControllerState::Erased, ecusim::ControllerState::Foreign};
// Requests come this far apart, so erase and checksum times can run out between them.
constexpr int64_t kRequestGapMs = 200;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const auto device = kDevices[bytes[0] % kDevices.size()];
    const auto state = kStates[bytes[0] / kDevices.size() % kStates.size()];
    auto controller = ecusim::MakeController(device, state);
    int64_t nowMs = 0;
    // Each request: a length byte (1 to 255), then its data (service byte first).
    for (std::size_t at = 1; at < size;) {
        const std::size_t length = std::min<std::size_t>(bytes[at], size - at - 1);
        const Bytes request(reinterpret_cast<const char*>(bytes) + at + 1, length);
        at += 1 + length;
        if (request.empty())
            continue;
        nowMs += kRequestGapMs;
        if (static_cast<uint8_t>(request[0]) == kwp::kStartCommunication)
            controller->onSessionStart();
        const auto answers = controller->speaksIso14230()
                                 ? controller->answer(request, nowMs)
                                 : controller->answerLegacy(request, nowMs);
        for (const auto& answer : answers) {
            FUZZ_CHECK(!answer.data.empty());
            FUZZ_CHECK(answer.data.size() <= ecusim::kMaxAnswerData);
            const auto frame = ParseFrame(BuildFrame(kwp::kTesterAddress, 0x11, answer.data));
            FUZZ_CHECK(frame && frame->data == answer.data);
        }
    }
    return 0;
}
