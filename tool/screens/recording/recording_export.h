// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace tolvar {

class LiveSession;
class ScreenContext;

// Writes the recording (the marked window when a trigger mark was set, else the whole
// ring; a stopped display's ends where its slider ends) as a CSV file into the user's
// documents folder, its columns in the screen's order (shown: item positions), and tells
// the user its name, or why there is none.
void ExportRecording(ScreenContext& context, const LiveSession& session,
                     const std::vector<int>& shown);

} // namespace tolvar
