// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace eculink {

// Port number n is the n-th device path of the table (from 1).
using PortTable = std::vector<std::string>;

// Serial devices of this machine: stable USB names first, then USB, ACM and built-in ports.
PortTable DetectPorts();
// A comma-separated list of paths.
PortTable ParsePortList(const std::string& list);

} // namespace eculink
