// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <any>
#include <typeindex>
#include <unordered_map>

namespace tolvar {

// What screens keep between their openings, each under a type of its own, so that one
// screen's state is never another's to change. A vehicle selection forgets it all, except a
// state that declares `static constexpr bool kOutlivesVehicleChoice = true`: what a
// controller was left in does not change with the menu.
class ScreenMemory {
public:
    template <class State> State& Of() {
        Slot& slot = kept_[std::type_index(typeid(State))];
        if (!slot.value.has_value()) {
            slot.value.emplace<State>();
            if constexpr (requires { State::kOutlivesVehicleChoice; })
                slot.outlivesVehicleChoice = State::kOutlivesVehicleChoice;
        }
        return std::any_cast<State&>(slot.value);
    }
    void Forget() {
        std::erase_if(kept_, [](const auto& kept) { return !kept.second.outlivesVehicleChoice; });
    }

private:
    struct Slot {
        std::any value;
        bool outlivesVehicleChoice = false;
    };
    std::unordered_map<std::type_index, Slot> kept_;
};

} // namespace tolvar
