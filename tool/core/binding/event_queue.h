#pragma once

#include "value_conversion.h"

#include <array>
#include <cstdint>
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

// The server's events between two main-loop ticks: 50 slots used as a ring. More than 50
// events between two ticks overwrite the oldest unread ones.
class EventQueue {
public:
    static constexpr int kSlots = 50;

    void Put(QueuedEvent event) {
        write_ = write_ % kSlots + 1;
        slots_[static_cast<std::size_t>(write_ - 1)] = std::move(event);
    }
    bool Pending() const { return write_ > 0 && slot(write_).Kind != EventKind::Free; }
    // The event at the read index, freed, the read index moved on.
    QueuedEvent Take() {
        QueuedEvent event = std::move(slots_[static_cast<std::size_t>(read_ - 1)]);
        slots_[static_cast<std::size_t>(read_ - 1)].Kind = EventKind::Free;
        read_ = read_ % kSlots + 1;
        return event;
    }
    void Clear() {
        slots_ = {};
        write_ = 0;
        read_ = 1;
    }
    const QueuedEvent& slot(int number) const {
        return slots_[static_cast<std::size_t>(number - 1)];
    }

private:
    std::array<QueuedEvent, kSlots> slots_{};
    int write_ = 0;
    int read_ = 1;
};

} // namespace tolvar
