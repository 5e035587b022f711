// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <functional>
#include <vector>

namespace tolvar {

// Ports 1..8 of the port table: true where the port is free for the comm server. A port
// is busy when it is missing, cannot be opened, takes 1.6 s or more to open, or answers
// "AT" with "OK" (a modem). stop ends the probe early (the tool is ending).
std::vector<bool> ProbePorts(const QStringList& portTable, const std::function<bool()>& stop);

// The port table: the "PortDevices" setting, or the serial devices of this machine.
QStringList PortTable(const QStringList& configured);

// Sets the USB adapters' latency timer to 1 ms where the system allows it, so that a reply
// reaches the comm server at once; errors end it silently.
void FixAdapterLatency(const QStringList& portTable);

} // namespace tolvar
