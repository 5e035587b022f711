// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conversion/value_conversion.h"

#include <cstdint>
#include <deque>
#include <string>
#include <variant>

namespace tolvar {

enum class EventKind : int32_t { Free = 0, Data = 1, Faults = 2, FaultsCleared = 4 };

struct QueuedEvent {
    int16_t ItemNum = 0;
    int32_t TimeStamp = 0;
    std::variant<RawData, std::string, bool> Value;
    EventKind Kind = EventKind::Free;
};

// The server's events between two main-loop ticks, oldest first. A busy link sends about
// 300 values a second, so a fixed ring of a few dozen slots would overwrite values the
// server delivered; the queue keeps every event up to a bound that only a UI frozen for
// many seconds reaches, and counts what it has to drop then.
class EventQueue {
public:
    static constexpr std::size_t kCapacity = 4096;

    // False when the queue was full and its oldest event was dropped to make room.
    bool Put(QueuedEvent event) {
        const bool room = events_.size() < kCapacity;
        if (!room) {
            events_.pop_front();
            ++dropped_;
        }
        events_.push_back(std::move(event));
        return room;
    }
    bool Pending() const { return !events_.empty(); }
    // The oldest event, taken off the queue; only when Pending().
    QueuedEvent Take() {
        QueuedEvent event = std::move(events_.front());
        events_.pop_front();
        return event;
    }
    void Clear() { events_.clear(); }
    std::size_t Size() const { return events_.size(); }
    // Events dropped because the queue was full, since the program started.
    uint64_t Dropped() const { return dropped_; }

private:
    std::deque<QueuedEvent> events_;
    uint64_t dropped_ = 0;
};

} // namespace tolvar
