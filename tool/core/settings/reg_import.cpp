// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/reg_import.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace tolvar {

namespace {

// Picks the decoding by byte-order mark and cuts the mark off: FF FE reads as UTF-16LE, EF BB BF
// as UTF-8, and anything else byte by byte as Latin-1.
QString decodeFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        auto toUtf16 = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return toUtf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // ANSI exports are Windows-1252; Latin-1 reads every byte and differs only in symbols.
    return QString::fromLatin1(bytes);
}

// Physical lines joined where a line ends in a backslash (long hex values).
std::vector<QString> logicalLines(const QString& text) {
    std::vector<QString> lines;
    QString pending;
    // Splitting on LF and chopping a trailing CR reads LF and CRLF files alike.
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Only continuation lines are trimmed, which drops the indent before wrapped hex bytes;
        // the caller trims every joined line again.
        const QString trimmed = pending.isEmpty() ? line : line.trimmed();
        // A trailing backslash right after a quote is not taken as a continuation; for example
        // "hex:01,02,\" then "  03" joins to "hex:01,02,03".
        if (trimmed.endsWith('\\') && !trimmed.endsWith("\"\\")) {
            pending += trimmed.chopped(1);
            continue;
        }
        lines.push_back(pending + trimmed);
        pending.clear();
    }
    // A file whose last line ends in a backslash still yields the text gathered so far.
    if (!pending.isEmpty())
        lines.push_back(pending);
    return lines;
}

// A quoted string from position at (on the opening quote); sets at after the closing one.
std::optional<QString> quoted(const QString& line, qsizetype& at) {
    // Returns nullopt when at is not on a quote, so callers can try other forms; for example, on
    // "\"a\\\"b\"=x" it gives a"b and leaves at on the '='.
    if (at >= line.size() || line[at] != '"')
        return std::nullopt;
    QString out;
    for (++at; at < line.size(); ++at) {
        const QChar c = line[at];
        if (c == '\\' && at + 1 < line.size()) {
            out += line[++at];
        } else if (c == '"') {
            ++at;
            return out;
        } else {
            out += c;
        }
    }
    // Reaching the end without a closing quote means an unterminated string.
    return std::nullopt;
}

// Parts are comma-separated hex numbers, and empty parts (a trailing comma) are skipped: "01, ff,"
// gives the bytes 01 FF. Any part that is not hex, or is above FF, refuses the whole value, and an
// empty text gives an empty array.
std::optional<QByteArray> hexBytes(const QString& text) {
    QByteArray out;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint value = part.trimmed().toUInt(&ok, 16);
        if (!ok || value > 0xFF)
            return std::nullopt;
        out.append(static_cast<char>(value));
    }
    return out;
}

// The settings group of a registry key, or nullopt when the key is outside the root.
std::optional<QString> groupOf(const QString& key) {
    // The root itself maps to the empty group, which stands for the store's top level. For
    // example, root\Grid\Slot1 gives "Grid/Slot1", matched without regard to case.
    const QString root = QString::fromLatin1(kRegistryRoot);
    if (key.compare(root, Qt::CaseInsensitive) == 0)
        return QString();
    if (!key.startsWith(root + '\\', Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = key.mid(root.size() + 1);
    // A group name never climbs out of the store or carries the INI separator.
    const QStringList parts = rest.split('\\');
    // '/' is the INI group separator, and an empty part comes from a doubled or trailing
    // backslash; any of these refuses the key.
    if (rest.contains('/') || parts.contains(QString()) || parts.contains(".") ||
        parts.contains(".."))
        return std::nullopt;
    return QString(rest).replace('\\', '/');
}

} // namespace

RegImportResult ImportRegFile(const QString& path, QSettings& store) {
    QFile file(path);
    // A file that cannot be opened reports the system's reason and writes nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {false, QString("Cannot read %1: %2").arg(path, file.errorString()), 0, 0};
    // One byte past the limit is enough to tell: a huge file is never read whole.
    return ImportRegText(file.read(kMaxRegFileBytes + 1), store);
}

RegImportResult ImportRegText(const QByteArray& bytes, QSettings& store) {
    RegImportResult result;
    if (bytes.size() > kMaxRegFileBytes) {
        result.error = QString("The file is too large for a settings export (over %1 KB).")
                           .arg(kMaxRegFileBytes / 1024);
        return result;
    }
    // Error messages count these joined logical lines from 1, not the physical lines of the file.
    const std::vector<QString> lines = logicalLines(decodeFile(bytes));
    std::size_t first = 0;
    // Blank lines before the header are allowed; the header must then match one of the two forms
    // exactly after trimming.
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    const QString header = first < lines.size() ? lines[first].trimmed() : QString();
    if (header != "REGEDIT4" && header != "Windows Registry Editor Version 5.00") {
        result.error = "Not a registry export file (no REGEDIT4 or version 5.00 header).";
        return result;
    }
    // Everything is checked before anything is written: a broken file changes nothing.
    struct Change {
        QString key;
        std::optional<QVariant> value; // none: delete
    };
    std::vector<Change> changes;
    std::optional<QString> group;
    for (std::size_t i = first + 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']')) {
                result.error = QString("Line %1: a key without its closing bracket.").arg(i + 1);
                return result;
            }
            const bool remove = line.startsWith("[-");
            // Drops "[" and "]", or "[-" and "]" for a deletion: "[-X]" gives X.
            group = groupOf(line.mid(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
            // Deleting the whole root would wipe every setting: never done by an import.
            if (!group || (remove && group->isEmpty())) {
                ++result.skippedKeys;
                group.reset();
            } else if (remove) {
                // A key deletion removes the group with all its values; value lines after a
                // "[-...]" header are ignored.
                changes.push_back({*group, std::nullopt});
                group.reset();
            }
            continue;
        }
        qsizetype at = 0;
        QString name;
        if (line.startsWith('@')) {
            at = 1;
        } else if (auto n = quoted(line, at)) {
            name = *n;
        } else {
            result.error = QString("Line %1: a value without a name.").arg(i + 1);
            return result;
        }
        // No blanks are allowed between the name and '=', so "\"a\" = \"b\"" is refused.
        if (at >= line.size() || line[at] != '=') {
            result.error = QString("Line %1: a value without \"=\".").arg(i + 1);
            return result;
        }
        ++at;
        const QString data = line.mid(at);
        std::optional<QVariant> value;
        // "-" as the data deletes that value.
        if (data == "-") {
            value = std::nullopt;
        } else if (data.startsWith('"')) {
            // Text after the string's closing quote is ignored.
            qsizetype from = at;
            auto text = quoted(line, from);
            if (!text) {
                result.error = QString("Line %1: an unterminated string.").arg(i + 1);
                return result;
            }
            value = *text;
        } else if (data.startsWith("dword:", Qt::CaseInsensitive)) {
            bool ok = false;
            // For example, "dword:0000000a" gives 10; digits beyond 32 bits fail toUInt and refuse
            // the file.
            const uint dword = data.mid(6).toUInt(&ok, 16);
            if (!ok) {
                result.error = QString("Line %1: a DWORD that is not hexadecimal.").arg(i + 1);
                return result;
            }
            value = dword;
        } else if (data.startsWith("hex", Qt::CaseInsensitive) && data.contains(':')) {
            auto raw = hexBytes(data.mid(data.indexOf(':') + 1));
            if (!raw) {
                result.error = QString("Line %1: hex bytes that do not read.").arg(i + 1);
                return result;
            }
            value = *raw;
        } else {
            result.error = QString("Line %1: a value of unknown type.").arg(i + 1);
            return result;
        }
        // Values under a skipped key were still parsed, so a malformed line there still refuses
        // the whole file.
        if (!group)
            continue;
        // The unnamed default value of a key has no place in an INI group; it is dropped.
        if (name.isEmpty() || name.contains('/') || name.contains('\\'))
            continue;
        // A value at the root keeps its bare name; under group "Grid", "Rows" becomes "Grid/Rows".
        changes.push_back({group->isEmpty() ? name : *group + '/' + name, value});
    }
    // This is reached only when every line has parsed, so any earlier error leaves the store
    // untouched; each deletion counts as a value too.
    for (const Change& change : changes) {
        if (change.value)
            store.setValue(change.key, *change.value);
        else
            store.remove(change.key);
        ++result.values;
    }
    store.sync();
    // A write failure is reported after the changes were made in memory; ok stays false.
    if (store.status() != QSettings::NoError) {
        result.error = "The settings file could not be written.";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tolvar
