// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <any>
#include <typeindex>
#include <unordered_map>

namespace tolvar {

// What screens keep between their openings, each under a type of its own, so that one
// screen's state is never another's to change. A vehicle selection forgets it all.
class ScreenMemory {
public:
    template <class State> State& Of() {
        std::any& slot = kept_[std::type_index(typeid(State))];
        if (!slot.has_value())
            slot.emplace<State>();
        return std::any_cast<State&>(slot);
    }
    void Forget() { kept_.clear(); }

private:
    std::unordered_map<std::type_index, std::any> kept_;
};

} // namespace tolvar
