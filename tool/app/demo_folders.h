// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tolvar {

// The demo's temporary folder, "tolvar-demo-<pid>-XXXXXX" in tempFolder: the process id in
// the name tells the folder of a running tool from one a killed tool left behind.
QString DemoFolderTemplate(const QString& tempFolder);

// Removes the demo folders in tempFolder that tools no longer running left behind: only
// folders of that name owned by this user (never through a symbolic link), whose process
// has ended, holding nothing but the pseudo-terminal's link. Returns how many went.
int RemoveStaleDemoFolders(const QString& tempFolder);

} // namespace tolvar
