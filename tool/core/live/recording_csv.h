// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/record_buffer.h"
#include "items/item_model.h"
#include "texts/text_table.h"

#include <QDateTime>
#include <QString>

#include <climits>
#include <string>
#include <vector>

namespace tolvar {

// The part of the recording written: relative ms, both ends included.
struct RecordingWindow {
    int32_t from = INT32_MIN;
    int32_t to = INT32_MAX;
};

// The window around a trigger mark: what the display kept before it and the 10 s it went
// on recording after it.
RecordingWindow MarkedWindow(int32_t markMs);

// The recording ring as a table a spreadsheet reads: a header of "Time (Seconds)" and each
// recorded item's name with its units, in the screen's order (shown: item positions; other
// recorded items follow in item order), then one row per time stamp, oldest first. Each cell
// holds the item's newest value at that time: numbers in plain C-locale form, flags and texts
// as shown; empty while the item has no value (not read yet, or the link lost).
std::string RecordingCsv(const RecordBuffer& ring, const ItemModel& model, const TextTable& texts,
                         RecordingWindow window = {}, const std::vector<int>& shown = {});

// A file name from the vehicle and the time, of letters, digits, '-' and '_' only.
QString RecordingFileName(const std::string& vehicle, const QDateTime& time);

// Writes the text as a new file in the folder (made when missing) in one step, so that no
// half-written file is ever seen; a name taken already gets a number. Returns the path
// written, or an empty text with the reason in error.
QString WriteRecordingFile(const QString& folder, const QString& fileName, const std::string& text,
                           QString& error);

} // namespace tolvar
