// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tolvar {

// The script the tool puts into the work-order form once it has loaded: "tolvarForm" reads
// the form's controls for a case file, applies a loaded case, reads and replaces the report
// list and fills the year list. The form's own script stays the page's.
QString FormScript();
// The script that connects a page of the tool to it over the web channel: "tool" is then
// the object whose operations the pages call.
QString ChannelScript();

} // namespace tolvar
