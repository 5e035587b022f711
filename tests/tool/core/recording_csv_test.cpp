// SPDX-License-Identifier: GPL-3.0-or-later
#include "live/recording_csv.h"
#include "support/binding_vehicle.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

class RecordingFile : public testing::BindingTest {
protected:
    RecordingFile() {
        Select(1);
        int16_t row = 1;
        for (const char* tag : {"RPM", "ECT", "Running", "Mil"})
            binding.StartItem(tag, -1, row++);
        binding.ResetDataBuffers();
    }
    void Feed(int16_t item, int32_t stamp, const RawData& raw) {
        binding.OnNewData(item, stamp, raw);
        binding.ProcessEvents();
    }
    static QStringList ReadBack(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

// Written and read back: one row per time stamp, one column per recorded item, each holding
// the item's newest value, numbers without thousands separators, and only the marked window
// when asked.
TEST_F(RecordingFile, RoundTrip) {
    model.Item(1).FormatString = "#,##0";
    Feed(1, 10000, 1250); // 0 s
    Feed(4, 10000, 60);
    Feed(5, 10500, 1); // Running and Mil come from the same byte
    Feed(1, 31000, 3000);
    Feed(4, 41000, 100);
    QTemporaryDir documents;
    QString error;
    const QString path = WriteRecordingFile(
        documents.path() + "/Documents",
        RecordingFileName(binding.Vehicle().Brand + "_" + model.CurrentSystem.IDTag,
                          QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))),
        RecordingCsv(binding.Recording(), model, texts), error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.endsWith("/Documents/Tolvar_ME744-11-20240506-070809.csv"));
    const std::string ect = "*ECT* (*C*)";
    EXPECT_EQ(ReadBack(path),
              QStringList({QString::fromStdString("*Time (Seconds)*,Engine Speed (*rpm*)," + ect +
                                                  ",*Running*,*Mil*"),
                           "0.000,1250,20,,", "0.500,1250,20,True,False",
                           "21.000,3000,20,True,False", "31.000,3000,60,True,False"}));

    // Only the window around a mark at 21 s: 20 s before, 10 s after.
    const QString marked = WriteRecordingFile(
        documents.path(), "marked.csv",
        RecordingCsv(binding.Recording(), model, texts, MarkedWindow(21000)), error);
    const QStringList rows = ReadBack(marked);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], "21.000,3000,20,True,False") << "the values before the window go on";
    EXPECT_EQ(rows[2], "31.000,3000,60,True,False");
    // The same name again does not overwrite the first file.
    const QString again = WriteRecordingFile(documents.path(), "marked.csv", "x", error);
    EXPECT_TRUE(again.endsWith("marked-2.csv"));
    EXPECT_EQ(ReadBack(marked).size(), 3);
}

// One field of each cell of a CSV line, quotes undone, as a spreadsheet reads it.
QStringList parseCsvLine(const QString& line) {
    QStringList cells{QString()};
    bool quoted = false;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line[k];
        if (quoted && c == '"' && k + 1 < line.size() && line[k + 1] == '"')
            cells.back() += line[++k];
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells << QString();
        else
            cells.back() += c;
    }
    return cells;
}

// What a spreadsheet takes home: values stamped alike make one complete row, a number column
// holds plain numbers only (no thousands separator, no "---"), a lost link leaves its row
// empty, a text keeps its comma inside quotes, and the columns follow the screen.
TEST_F(RecordingFile, ASpreadsheetReadsEveryNumberColumn) {
    model.Item(1).FormatString = "#,##0";
    RequestItem& text = model.Item(5);
    text.ConversionType = "Special";
    text.ConversionName = "String";
    Feed(1, 10000, 1250);
    Feed(4, 10000, 60);
    Feed(5, 10000, std::string("412C42")); // "A,B"
    Feed(1, 10100, 422226);
    binding.MarkRecordingGap(); // the link is lost
    Feed(1, 12000, 3000);
    Feed(4, 12000, 100);
    const std::vector<int> screenOrder = {4, 1};
    const QStringList lines = QString::fromStdString(RecordingCsv(binding.Recording(), model, texts,
                                                                  RecordingWindow{}, screenOrder))
                                  .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    const QStringList header = parseCsvLine(lines[0]);
    ASSERT_EQ(header.size(), 5) << "the flag shown beside the text has a column too";
    EXPECT_TRUE(header[1].startsWith("*ECT*") && header[2].startsWith("Engine Speed"))
        << "the screen's order first: " << lines[0].toStdString();
    struct Row {
        const char* time;
        QStringList cells; // ECT, RPM, the text, the flag (never read)
    };
    const Row expected[] = {{"0.000", {"20", "1250", "A,B", ""}},
                            {"0.100", {"20", "422226", "A,B", ""}},
                            {"0.101", {"", "", "", ""}},
                            {"2.000", {"60", "3000", "", ""}}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(expected[k].time);
        const QStringList cells = parseCsvLine(lines[k + 1]);
        ASSERT_EQ(cells.size(), header.size());
        EXPECT_EQ(cells[0], expected[k].time);
        EXPECT_EQ(cells.mid(1), expected[k].cells);
        for (int column : {0, 1, 2}) {
            bool number = true;
            if (!cells[column].isEmpty())
                QLocale::c().toDouble(cells[column], &number);
            EXPECT_TRUE(number) << "column " << column << ": " << cells[column].toStdString();
        }
    }
}

// A controller's text a spreadsheet would run as a formula stays text; names keep to
// letters, digits, '-' and '_'.
TEST_F(RecordingFile, CellsAndNamesAreSafe) {
    RequestItem& rpm = model.Item(1);
    rpm.ConversionType = "Special";
    rpm.ConversionName = "String";
    Feed(1, 1000, std::string("3D31")); // "=1"
    Feed(4, 1000, -1);
    const QStringList rows = QString::fromStdString(RecordingCsv(binding.Recording(), model, texts))
                                 .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], "0.000,'=1,-41");
    const QString name = RecordingFileName("../Tolvar/ TS 125", QDateTime::currentDateTime());
    EXPECT_FALSE(name.contains('/'));
    EXPECT_TRUE(name.startsWith("___Tolvar__TS_125-"));
}

} // namespace
} // namespace tolvar
