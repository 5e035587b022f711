// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/recording_csv.h"

#include "live/meter_panes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace tolvar {

namespace {

constexpr int32_t kBeforeMarkMs = 20000;
constexpr int32_t kAfterMarkMs = 10000;

// A cell as a spreadsheet reads it: quoted when it holds a separator, a quote or a line
// break; a text from the controller that a spreadsheet would take for a formula is kept
// as text.
std::string cell(const std::string& text, bool fromController) {
    std::string out = text;
    if (fromController && !out.empty() &&
        std::string("=+-@\t\r").find(out[0]) != std::string::npos && !NumberOf(ShownValue(out)))
        out.insert(0, 1, '\'');
    if (out.find_first_of(",\"\r\n") == std::string::npos)
        return out;
    std::string quoted = "\"";
    for (char c : out) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A value of the item as a spreadsheet reads it: a number of a numeric item in plain C-locale
// form (a spreadsheet takes "1,250" for text), a flag or a text as shown, nothing for a gap.
std::string valueCell(const ShownValue& value, const RequestItem& item) {
    std::string text = ValueText(value);
    if (text == "---")
        return {};
    if (std::holds_alternative<bool>(value) || !MeterPanes::Charted(item) || !NumberOf(value))
        return cell(text, true);
    if (std::holds_alternative<std::string>(value)) {
        std::erase(text, ',');
        return text;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.10g", *NumberOf(value));
    return number;
}

std::string seconds(int32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms / 1000.0);
    return text;
}

} // namespace

RecordingWindow MarkedWindow(int32_t markMs) {
    return {markMs - kBeforeMarkMs, markMs + kAfterMarkMs};
}

std::string RecordingCsv(const RecordBuffer& ring, const ItemModel& model, const TextTable& texts,
                         RecordingWindow window, const std::vector<int>& shown) {
    std::vector<const RecordEntry*> entries;
    const int items = model.HasItems() ? static_cast<int>(model.Items->size()) : 0;
    auto take = [&](int n) {
        const RecordEntry& entry = ring.At(n);
        // Values before the window still give its first rows their newest values.
        if (entry.ItemIndex >= 1 && entry.ItemIndex <= items && entry.TimeStamp <= window.to)
            entries.push_back(&entry);
    };
    if (ring.Wrapped())
        for (int n = ring.Count(); n < RecordBuffer::kEntries; ++n)
            take(n);
    for (int n = 0; n < ring.Count(); ++n)
        take(n);

    std::set<int> recorded;
    for (const RecordEntry* entry : entries)
        recorded.insert(entry->ItemIndex);
    std::vector<int> order;
    for (const int position : shown)
        if (recorded.contains(position) &&
            std::find(order.begin(), order.end(), position) == order.end())
            order.push_back(position);
    for (const int position : recorded)
        if (std::find(order.begin(), order.end(), position) == order.end())
            order.push_back(position);

    const auto itemAt = [&model](int position) -> const RequestItem& {
        return (*model.Items)[static_cast<std::size_t>(position - 1)];
    };
    std::map<int, std::size_t> column;
    std::string text = cell(texts.Translate("Time (Seconds)"), false);
    for (const int position : order) {
        const RequestItem& item = itemAt(position);
        std::string name = texts.Translate(item.tag);
        if (const std::string units = texts.Translate(item.Units); !item.Units.empty())
            name += " (" + units + ")";
        text += ',' + cell(name, false);
        column.emplace(position, column.size());
    }
    text += "\r\n";

    // Each item's newest value goes on into the rows after it, until a gap ends it.
    std::vector<std::string> row(order.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const RecordEntry& entry = *entries[k];
        row[column.at(entry.ItemIndex)] = valueCell(entry.Value, itemAt(entry.ItemIndex));
        if ((k + 1 < entries.size() && entries[k + 1]->TimeStamp == entry.TimeStamp) ||
            entry.TimeStamp < window.from)
            continue;
        text += seconds(entry.TimeStamp);
        for (const std::string& value : row)
            text += ',' + value;
        text += "\r\n";
    }
    return text;
}

QString RecordingFileName(const std::string& vehicle, const QDateTime& time) {
    QString name = QString::fromStdString(vehicle).simplified();
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != '-' && c != '_')
            c = '_';
    if (name.isEmpty())
        name = "Recording";
    return name + time.toString("-yyyyMMdd-HHmmss") + ".csv";
}

QString WriteRecordingFile(const QString& folder, const QString& fileName, const std::string& text,
                           QString& error) {
    if (!QDir().mkpath(folder)) {
        error = folder;
        return {};
    }
    const QDir dir(folder);
    const QFileInfo base(fileName);
    QString path = dir.filePath(fileName);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(
            QString("%1-%2.%3").arg(base.completeBaseName()).arg(n).arg(base.suffix()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        error = file.errorString();
        return {};
    }
    return path;
}

} // namespace tolvar
