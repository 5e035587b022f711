// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <variant>
#include <vector>

class QPainter;
class QRectF;

namespace tolvar {

// A table as the report prints it: the header row boxed, then one row each, the columns
// as wide as their widest text. An absent column (a code column this system lacks) is
// left out with its gap; a column with a wrap width breaks its texts into lines of at
// most that many characters and measures only those lines.
struct ReportTable {
    struct Column {
        bool present = true;
        int wrapAt = 0; // 0: one line
    };
    QString caption; // printed centred above the table (the freeze frame's code)
    std::vector<Column> columns;
    std::vector<std::vector<QString>> rows; // the header first
};

// One meter as the screen shows it.
struct ReportMeter {
    QString caption, value, units;
};

// The Sensor Data meters, two by two in a ruled table.
struct ReportMeterGrid {
    std::vector<ReportMeter> meters;
};

// The Charts and Meters values: one pane, or two with a separator, inside a box.
struct ReportMeterBox {
    std::vector<ReportMeter> panes;
};

// A picture drawn by its owner into the rectangle it is given (page units), at the width
// of the page and `aspect` times that high. The owner restores whatever it switched for
// printing before it returns.
struct ReportPicture {
    double aspect = 0.5;
    std::function<void(QPainter&, const QRectF&)> paint;
};

// Text lines at an indent (a fraction of the page width), each wrapped at `wrapAt`
// characters, under an optional bold headline.
struct ReportText {
    QString headline;
    std::vector<QString> lines;
    double indent = 0;
    int wrapAt = 60;
};

using ReportBlock =
    std::variant<ReportTable, ReportMeterGrid, ReportMeterBox, ReportPicture, ReportText>;

// What a screen's printed report holds: its title (a text key) and its blocks, printed
// between the common header and footer. A report without blocks prints nothing.
struct Report {
    std::string titleKey;
    std::vector<ReportBlock> blocks;
    bool Empty() const { return blocks.empty(); }
};

} // namespace tolvar
