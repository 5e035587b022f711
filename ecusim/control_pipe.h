// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller.h"

#include <functional>
#include <string>

namespace ecusim {

// One command to a running controller, as a line of text; the answer says what it did or
// why it did nothing. Code bytes are hexadecimal, as the controller sends them:
//   fault B1 B2 STATUS   store a trouble code (a stored one of the same code takes the status)
//   clear B1 B2          forget that code
//   clear                forget every code
//   list                 the stored codes
std::string ApplyControl(const std::string& line, Controller& controller);

// A named pipe that takes such commands while the controller runs: whatever writes a line
// into it (echo, a test, the demo) changes what the controller stores.
class ControlPipe {
public:
    ControlPipe() = default;
    ControlPipe(const ControlPipe&) = delete;
    ControlPipe& operator=(const ControlPipe&) = delete;
    ~ControlPipe();

    // Makes the pipe at path (one left there by an earlier run is made again; any other
    // file is refused); false with a message when that fails.
    bool open(const std::string& path, std::string& error);
    int fd() const { return fd_; }
    // Reads what is waiting and hands each whole line on.
    void read(const std::function<void(const std::string&)>& line);

private:
    std::string path_;
    std::string partial_;
    int fd_ = -1;
};

} // namespace ecusim
