// SPDX-License-Identifier: GPL-3.0-or-later
// K-line frames as the message layer gathers them: any bytes, in chunks of any size, are
// reassembled by the expected length, unpacked, and their response codes read.
#include "kline_frame.h"
#include "fuzz_check.h"
#include "kwp_ids.h"

namespace {

using eculink::Bytes;

void checkRoundTrip(const Bytes& data) {
    if (data.empty() || data.size() > 255)
        return;
    const auto frame = eculink::ParseFrame(eculink::BuildFrame(0xF1, 0x11, data));
    FUZZ_CHECK(frame && frame->data == data);
    const auto request = eculink::ParseFrame(eculink::BuildRequest(data, 0x11));
    FUZZ_CHECK(request && request->data == data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets how many bytes each receive event brings.
    const std::size_t chunk = bytes[0] % 16 + 1;
    const Bytes line(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const Bytes retryList =
        eculink::MakeBytes({eculink::kwp::kBusyRepeatRequest, eculink::kwp::kRoutineNotComplete});
    Bytes rx;
    for (std::size_t at = 0; at < line.size(); at += chunk) {
        rx += line.substr(at, chunk);
        for (;;) {
            const std::size_t total = eculink::ExpectedLength(rx);
            if (total == 0 || rx.size() < total)
                break;
            // The length, once known, never changes as more bytes arrive.
            FUZZ_CHECK(eculink::ExpectedLength(rx.substr(0, total)) == total);
            const Bytes received = rx.substr(0, total);
            rx.erase(0, total);
            const auto frame = eculink::ParseFrame(received);
            if (!frame)
                continue;
            FUZZ_CHECK(frame->data.size() <= 255);
            const int code = eculink::ResponseCode(frame->data);
            eculink::StatusOfCode(code, retryList);
            checkRoundTrip(frame->data);
        }
    }
    eculink::EchoCollision(line.substr(0, line.size() / 2), line.substr(line.size() / 2));
    checkRoundTrip(line);
    return 0;
}
