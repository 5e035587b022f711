// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace eculink {

// Any baud rate on an open tty, set directly in the driver (10400 is no standard rate).
bool SetDriverBaudRate(int fd, int baud);
// The output rate the driver reports; 0 when it cannot tell.
int ReadDriverBaudRate(int fd);

} // namespace eculink
