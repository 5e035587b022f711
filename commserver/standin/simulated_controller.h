// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eculink {

// Where a value of a simulated controller sits (the items' addresses), by the name the
// item data reads it as.
struct StandInField {
    const char* name;
    int32_t address;
    int16_t size;
};

// A controller behind the older server's stand-in. Time is given by the caller in
// milliseconds, so tests run it on their own clock.
class SimulatedController {
public:
    virtual ~SimulatedController() = default;

    virtual std::string IdHardware() const = 0;
    virtual std::string IdSoftware() const = 0;
    virtual std::string IdCustomer() const = 0;
    // The link reached the controller (again).
    virtual void Connect(int64_t nowMs) = 0;
    // A controller command; true when the controller knows it.
    virtual bool Command(int16_t command, int64_t nowMs) = 0;
    // The value at an item's address; none where the controller keeps nothing.
    virtual std::optional<double> ValueAt(int32_t address, int64_t nowMs) const = 0;
    // A text the controller keeps at an item's address (its identification); none elsewhere.
    virtual std::optional<std::string> TextAt(int32_t /*address*/) const { return std::nullopt; }
    // The stored codes as the older server lists them: state letter ("C" current, "H"
    // historic), code, " @" time stamp, "#" count, "/".
    virtual std::string FaultList(int64_t nowMs) const = 0;
    virtual void ClearCodes() = 0;
};

} // namespace eculink
