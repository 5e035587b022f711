// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/text_wrap.h"

#include <QStringList>

#include <algorithm>

namespace tolvar {

namespace {

constexpr unsigned char kLastPrintable = 0x7E;

} // namespace

std::vector<QString> WrapText(const QString& text, int maxChars) {
    std::vector<QString> lines;
    QString rest = text;
    const int width = std::max(1, maxChars);
    while (rest.size() > width) {
        // A blank at position 0 would cut nothing: the cut needs a head of one character.
        qsizetype cut = rest.lastIndexOf(' ', width);
        if (cut < 1)
            cut = width;
        QString head = rest.left(cut);
        // The blanks before a cut are not printed, unless the line is nothing else.
        while (head.size() > 1 && head.endsWith(' '))
            head.chop(1);
        lines.push_back(head);
        rest = rest.mid(cut);
        while (rest.startsWith(' '))
            rest.remove(0, 1);
    }
    lines.push_back(rest);
    return lines;
}

QString PrintableId(const std::string& raw) {
    QString shown;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte <= kLastPrintable)
            shown += QChar(byte);
        else if (!shown.isEmpty() && !shown.endsWith(' '))
            shown += ' ';
    }
    return shown.trimmed();
}

QString IdBytesHex(const std::string& raw) {
    QStringList bytes;
    for (const char c : raw)
        bytes << QString("%1").arg(static_cast<unsigned char>(c), 2, 16, QChar('0')).toUpper();
    return bytes.join(' ');
}

} // namespace tolvar
