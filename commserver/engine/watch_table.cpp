// SPDX-License-Identifier: GPL-3.0-or-later
#include "watch_table.h"

namespace eculink {

// Valid item numbers are 1 to 200; anything else throws with a message the client sees.
void WatchTable::checkRange(int itemNum, const char* what) {
    if (itemNum < 1 || itemNum > kItems)
        throw WatchTableRangeError(std::string(what) + "# outside ecuWatchTable boundary: " +
                                   std::to_string(itemNum) + ".");
}

void WatchTable::AddItem(int itemNum, int32_t addr, int16_t size, ecuKind kind) {
    checkRange(itemNum, "AddItem");
    // A size of 0 is stored as 1. Priority resets to 0, so an item that is added again is
    // unwatched.
    entries_[itemNum - 1] = {addr, size == 0 ? int16_t{1} : size, 0, kind};
    // maxItemNum is the highest item number added, not a count of items.
    if (itemNum > maxItemNum)
        maxItemNum = static_cast<int16_t>(itemNum);
}

int WatchTable::Watch(int itemNum, int16_t priority) {
    checkRange(itemNum, "WatchItem");
    entries_[itemNum - 1].Priority = priority;
    return priority != 0 ? 1 : -1;
}

void WatchTable::ClearItems() {
    for (int i = 0; i < maxItemNum; ++i)
        entries_[i] = WatchEntry{};
    maxItemNum = 0;
}

int16_t WatchTable::NumActive() const {
    int16_t active = 0;
    for (int i = 0; i < maxItemNum; ++i)
        if (entries_[i].Priority != 0)
            ++active;
    return active;
}

// For example, with maxItemNum 3, watchIndex goes 1, 2, 3; the fourth call ends the scan and adds
// one to watchCycle. watchIndex then restarts at 1, or at 0 when nothing was polled.
bool WatchTable::nextWatchItem() {
    if (maxItemNum <= 0) {
        watchIndex = 0;
        watchCycle = 0;
        nothingPolled = true;
        return false;
    }
    ++watchIndex;
    if (watchIndex <= maxItemNum)
        return false;
    watchCycle = static_cast<int16_t>((watchCycle + 1) % 1000);
    watchIndex = nothingPolled ? 0 : 1;
    nothingPolled = true;
    return true;
}

bool WatchTable::isDue() const {
    if (watchIndex < 1 || watchIndex > maxItemNum)
        return false;
    const int16_t p = entries_[watchIndex - 1].Priority;
    // For example, priority 3 is due in cycles 0, 3, ..., 999, then again at 0, because watchCycle
    // wraps at 1000.
    return p != 0 && watchCycle % p == 0;
}

} // namespace eculink
