#pragma once

namespace tolvar {

class LiveSession;
class ScreenContext;

// Writes the recording (the marked window when a trigger mark was set, else the whole
// ring) as a CSV file into the user's documents folder and tells the user its name, or
// why there is none.
void ExportRecording(ScreenContext& context, const LiveSession& session);

} // namespace tolvar
