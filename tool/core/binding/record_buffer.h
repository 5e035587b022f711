// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conversion/value_conversion.h"

#include <array>
#include <cstdint>
#include <string>

namespace tolvar {

struct RecordEntry {
    int32_t TimeStamp = 0; // relative ms
    int16_t ItemIndex = 0; // position in Items
    ShownValue Value;      // the text "---" marks a gap in the item's trace
};

inline bool IsGap(const ShownValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text && *text == "---";
}

// The recording ring, the oldest entry overwritten once it has wrapped. A full grid
// records about 300 values a second, and each flag value once more for every flag of its
// byte shown beside it: 30001 entries keep the half minute around a trigger mark, which
// stops the display 10 s later; 3001 kept only the last few seconds.
class RecordBuffer {
public:
    static constexpr int kEntries = 30001;

    void Append(RecordEntry entry) {
        entries_[static_cast<std::size_t>(count_)] = std::move(entry);
        if (++count_ == kEntries) {
            count_ = 0;
            wrapped_ = true;
        }
    }
    bool Empty() const { return count_ == 0 && !wrapped_; }
    // The newest entry; only when not Empty().
    const RecordEntry& Newest() const { return At(count_ == 0 ? kEntries - 1 : count_ - 1); }
    const RecordEntry& At(int number) const { return entries_[static_cast<std::size_t>(number)]; }
    RecordEntry& At(int number) { return entries_[static_cast<std::size_t>(number)]; }
    int Count() const { return count_; }
    bool Wrapped() const { return wrapped_; }
    // The item's entries are kept but no longer replayed.
    void ForgetItem(int16_t itemIndex) {
        for (RecordEntry& entry : entries_)
            if (entry.ItemIndex == itemIndex)
                entry.ItemIndex = 0;
    }
    void Clear() {
        count_ = 0;
        wrapped_ = false;
    }

private:
    std::array<RecordEntry, kEntries> entries_{};
    int count_ = 0;
    bool wrapped_ = false;
};

} // namespace tolvar
