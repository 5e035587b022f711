#pragma once

#include "screen_window.h"

namespace tolvar {

// Stands in for a screen this version of the tool does not have yet: its title and a
// plain note, so a button never leads nowhere.
class PendingScreen final : public ScreenWindow {
public:
    PendingScreen(const QString& formName, const QString& titleKey);
};

} // namespace tolvar
