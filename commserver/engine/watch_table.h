// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ecu_types.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace eculink {

// An item number outside 1..200; what() is the description the client sees.
class WatchTableRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

struct WatchEntry {
    int32_t addr = 0;
    int16_t size = 0;
    int16_t Priority = 0;
    ecuKind kind = ecuIdle;
};

// The items the client asked for, and the scan over them that the request loops share.
class WatchTable {
public:
    static constexpr int kItems = 200;

    void AddItem(int itemNum, int32_t addr, int16_t size, ecuKind kind);
    // Sets the priority; answers +1 or -1 for the client's running count of switch-ons.
    int Watch(int itemNum, int16_t priority);
    void ClearItems();
    int16_t NumActive() const;

    // Advances watchIndex; answers true when a scan ended (the frame cache must go).
    bool nextWatchItem();
    // The current entry is due in this scan.
    bool isDue() const;

    const WatchEntry& entry(int itemNum) const { return entries_.at(itemNum - 1); }
    int16_t maxItemNum = 0;
    int16_t watchIndex = 0;
    int16_t watchCycle = 0;
    bool nothingPolled = true;

private:
    static void checkRange(int itemNum, const char* what);
    std::array<WatchEntry, kItems> entries_{};
};

} // namespace eculink
