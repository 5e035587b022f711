// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "ecu_types.h"

#include <cstdint>
#include <string>

namespace eculink {

// One 3-byte trouble-code record (b1 b2 status) as its five-character code: a state letter
// and four hexadecimal digits, in the order the device stores them.
std::string GetOneFaultCode(ecuDevices device, uint8_t b1, uint8_t b2, uint8_t status);

// The fault text of a trouble-code reply (service byte, count, records): every code followed
// by "/". mismatch tells when the count announced other than the records present; the
// records present are decoded either way.
std::string ExtractWeberFaults(ecuDevices device, const Bytes& reply, bool& mismatch);

// 1 to 4 bytes as a signed 32-bit number in the given byte order; 0 for other lengths.
int32_t BytesToLong(const Bytes& bytes, bool mostSignificantFirst);

} // namespace eculink
