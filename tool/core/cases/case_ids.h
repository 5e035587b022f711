// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include <functional>
#include <string>

namespace tolvar {

// A case's identifier names its file in the cases folder: "_" and the date and time
// "MMddyyyyHHmmss". Within one second a suffix "_2", "_3", … keeps it unique.
std::string NewCaseId(const QDateTime& now, const std::function<bool(const std::string&)>& taken);

// An identifier that can only name a file inside the cases folder (letters, digits, "_",
// "-" and ".", no leading dot, at most 100 characters) and is a valid XML ID.
bool IsSafeCaseId(const std::string& id);

} // namespace tolvar
