// SPDX-License-Identifier: GPL-3.0-or-later
// Charts and Meters over the Data Display on the Weber-11 demo vehicle, values fed through
// the binding as the comm server would send them.
#include "charts_meters/chart_pane.h"
#include "charts_meters/charts_meters.h"
#include "data_display/data_display.h"
#include "display/text_meter.h"
#include "reports/report.h"
#include "sensor_data/sensor_data.h"
#include "support/live_screens.h"

#include <QCategoryAxis>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <set>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::Pump;

class ChartsMetersTest : public MainWindowTest {
protected:
    void OpenData() {
        Start();
        display = testing::OpenLiveScreens(*main);
        ASSERT_NE(display, nullptr);
    }
    // The meter (column 4) or chart (column 5) of a grid row.
    ChartsMeters* OpenCharts(int row, int column) {
        display->EnterCell(row, column);
        Pump();
        return dynamic_cast<ChartsMeters*>(main->CurrentScreenWindow());
    }
    RequestItem& Item(const char* tag) { return *main->Model().FindItemByTag(tag); }
    void Send(const char* tag, int32_t stamp, const RawData& raw) {
        main->Binding().OnNewData(static_cast<int16_t>(Item(tag).ReqID), stamp, raw);
        main->Binding().ProcessEvents();
    }
    QStringList Rows() {
        QStringList names;
        for (int row = 1; row < display->RowCount(); ++row)
            names << display->CellText(row, 1) + " " + display->StatusIcon(row);
        return names;
    }
    DataDisplay* display = nullptr;
};

// Closing (button or Escape) shows the Data Display again with its rows and paused items
// as they were, each item back in its own row.
TEST_F(ChartsMetersTest, CloseReturnsToTheDataDisplayAsItWas) {
    OpenData();
    display->EnterCell(Item("Battery").ID, 0);
    const QStringList before = Rows();
    ASSERT_TRUE(before.join(' ').contains("REDX"));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        const int row = Item("Throttle").ID;
        ChartsMeters* charts = OpenCharts(row, 5);
        ASSERT_NE(charts, nullptr);
        EXPECT_FALSE(display->isVisible());
        EXPECT_EQ(charts->Panes().ItemOf(0), Item("Throttle").ReqID);
        EXPECT_TRUE(charts->ChartShown(0));
        EXPECT_FALSE(charts->PaneShown(1));
        EXPECT_FALSE(Item("EngineSpeed").Requested) << "only the pane's item is read";
        EXPECT_TRUE(Item("Throttle").Requested);
        if (byEscape)
            main->HandleKey(Qt::Key_Escape, false);
        else
            charts->findChild<QPushButton*>("cmdMetersClose")->click();
        Pump();
        ASSERT_EQ(main->CurrentScreenWindow(), display);
        EXPECT_TRUE(display->isVisible());
        EXPECT_EQ(Rows(), before);
        EXPECT_FALSE(Item("Battery").Requested);
        EXPECT_TRUE(Item("EngineSpeed").Requested);
        EXPECT_EQ(Item("Throttle").ID, row);
        Send("Throttle", 20'000, 255);
        EXPECT_EQ(display->CellText(row, 2), "100.0");
    }
}

// A short grid comes back with its rows as tall as its font, not at the table's default.
TEST_F(ChartsMetersTest, AShortGridKeepsItsRowHeights) {
    OpenData();
    while (display->RowCount() > 6) {
        display->SelectRow(1);
        display->RemoveItem();
    }
    const auto* grid = display->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    const int height = grid->rowHeight(1);
    ASSERT_EQ(height, QFontMetrics(grid->font()).height() + 8);
    ASSERT_NE(OpenCharts(1, 5), nullptr);
    main->HandleKey(Qt::Key_Escape, false);
    Pump();
    ASSERT_EQ(main->CurrentScreenWindow(), display);
    for (int row = 0; row < display->RowCount(); ++row)
        EXPECT_EQ(grid->rowHeight(row), height) << "row " << row;
}

// Another bar button unloads the screen and the Data Display hidden under it; the Data
// Display opens again as it was left, not as the meters had the items.
TEST_F(ChartsMetersTest, LeavingByAnotherButtonUnloadsBoth) {
    OpenData();
    display->EnterCell(Item("Battery").ID, 0);
    const QStringList before = Rows();
    QPointer<DataDisplay> hidden = display;
    QPointer<ChartsMeters> charts = OpenCharts(1, 4);
    ASSERT_TRUE(charts);
    main->Button(BarButton::SensorData)->click();
    Pump();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(dynamic_cast<SensorData*>(main->CurrentScreenWindow()), nullptr);
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(charts.isNull());
    EXPECT_FALSE(main->Button(BarButton::Data)->isChecked());

    main->Button(BarButton::Data)->click();
    Pump();
    display = dynamic_cast<DataDisplay*>(main->CurrentScreenWindow());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(Rows(), before);
}

// A flag is charted as False/True steps; a text item's pane shows its meter in chart view
// and draws nothing.
TEST_F(ChartsMetersTest, FlagAndTextPanes) {
    OpenData();
    ChartsMeters* charts = OpenCharts(Item("EngineRunning").ID, 5);
    ASSERT_NE(charts, nullptr);
    auto* axis = qobject_cast<QCategoryAxis*>(charts->Chart(0)->YAxis());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{"False", "True"}));
    Send("EngineRunning", 1000, 0);
    Send("EngineRunning", 1500, 1);
    Send("EngineRunning", 2000, 1);
    EXPECT_EQ(charts->Meter(0)->ValueText(), "True");
    Pump();
    EXPECT_EQ(charts->Chart(0)->Series()->points(),
              (QList<QPointF>{{0, 0}, {0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}}));

    const auto& list = charts->Panes().BrowseList();
    const auto text = std::find(list.begin(), list.end(), Item("CalibrationId").ReqID);
    ASSERT_NE(text, list.end());
    charts->ChooseSecond(static_cast<int>(text - list.begin()));
    EXPECT_TRUE(charts->PaneShown(1));
    EXPECT_FALSE(charts->ChartShown(1));
    Send("CalibrationId", 2500, std::string("57313141"));
    EXPECT_EQ(charts->Meter(1)->ValueText(), "W11A");
    Pump();
    EXPECT_EQ(charts->Chart(1)->Series()->count(), 0) << "a text is not charted";
    EXPECT_EQ(charts->Chart(0)->Series()->count(), 5) << "the recording goes on";
}

// One recording: Charts and Meters opens on the grid's ring, mark and slider, live or
// stopped, and closing it hands them back as it leaves them.
TEST_F(ChartsMetersTest, TheGridsRecordingGoesThroughChartsAndMeters) {
    OpenData();
    Send("EngineSpeed", 10'000, 1000);
    Send("EngineSpeed", 12'500, 1100);
    display->Mark();
    const double mark = display->Session().Slider().mark;
    ASSERT_DOUBLE_EQ(mark, 2.5);
    const int recorded = main->Binding().Recording().Count();
    ChartsMeters* charts = OpenCharts(Item("EngineSpeed").ID, 5);
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(charts->Session().Mode(), RecordingMode::Marked);
    EXPECT_DOUBLE_EQ(charts->Session().Slider().mark, mark);
    EXPECT_GE(main->Binding().Recording().Count(), recorded) << "the ring goes on";
    EXPECT_GT(charts->Chart(0)->Series()->count(), 0) << "the values recorded so far drawn";
    Send("EngineSpeed", 13'000, 1200);
    main->HandleKey(Qt::Key_Escape, false);
    Pump();
    ASSERT_EQ(main->CurrentScreenWindow(), display);
    EXPECT_EQ(display->Session().Mode(), RecordingMode::Marked);
    EXPECT_DOUBLE_EQ(display->Session().Slider().mark, mark);
    EXPECT_DOUBLE_EQ(display->Session().Slider().value, 3.0);

    display->Stop();
    charts = OpenCharts(Item("EngineSpeed").ID, 4);
    ASSERT_NE(charts, nullptr) << "a stopped grid opens the view for replay";
    EXPECT_TRUE(charts->Session().Stopped());
    EXPECT_FALSE(Item("EngineSpeed").Requested) << "nothing read while stopped";
    EXPECT_EQ(charts->Meter(0)->ValueText(), "1200") << "the value at the slider";
    main->HandleKey(Qt::Key_Escape, false);
    Pump();
    ASSERT_EQ(main->CurrentScreenWindow(), display);
    EXPECT_TRUE(display->Session().Stopped());
    EXPECT_FALSE(Item("EngineSpeed").Requested);
    EXPECT_EQ(display->CellText(Item("EngineSpeed").ID, 2), "1200");
}

// A stopped chart shows its recording again in the units a switch brings.
TEST_F(ChartsMetersTest, AStoppedChartRedrawsInTheNewUnits) {
    OpenData();
    ChartsMeters* charts = OpenCharts(Item("CoolantTemp").ID, 5);
    ASSERT_NE(charts, nullptr);
    Send("CoolantTemp", 1000, 40);  // 0 °C, 32 °F
    Send("CoolantTemp", 2000, 140); // 100 °C, 212 °F
    charts->Mark();
    charts->Stop();
    Pump();
    const QList<QPointF> before = charts->Chart(0)->Series()->points();
    // The value axis ticks at round steps in either unit.
    const auto* axis = qobject_cast<QValueAxis*>(charts->Chart(0)->YAxis());
    ASSERT_NE(axis, nullptr);
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    const double decade = std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::set<double>({1, 2, 2.5, 5, 10}).contains(step / decade))
        << axis->min() << ".." << axis->max() << " in " << axis->tickCount() << " ticks";
    ASSERT_FALSE(before.isEmpty());
    EXPECT_DOUBLE_EQ(before.back().y(), 212);
    main->ToggleUnits();
    Pump();
    const QList<QPointF> after = charts->Chart(0)->Series()->points();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(after.front().y(), 0, 1e-9);
    EXPECT_NEAR(after.back().y(), 100, 1e-9);
}

// Two stacked charts start their plots at one x, though their value labels differ in width.
TEST_F(ChartsMetersTest, TwoChartsStartTheirPlotsAtOneX) {
    OpenData();
    ChartsMeters* charts = OpenCharts(Item("EngineSpeed").ID, 5);
    ASSERT_NE(charts, nullptr);
    const auto& list = charts->Panes().BrowseList();
    const auto flag = std::find(list.begin(), list.end(), Item("EngineRunning").ReqID);
    ASSERT_NE(flag, list.end());
    charts->ChooseSecond(static_cast<int>(flag - list.begin()));
    Pump();
    ASSERT_TRUE(charts->ChartShown(1));
    const double upper = charts->Chart(0)->chart()->plotArea().left();
    const double lower = charts->Chart(1)->chart()->plotArea().left();
    EXPECT_NEAR(upper, lower, 0.5);
}

// A lost link breaks the line: live, on replay and when the recording is drawn again.
TEST_F(ChartsMetersTest, ALostLinkBreaksTheLine) {
    OpenData();
    ChartsMeters* charts = OpenCharts(Item("EngineSpeed").ID, 5);
    ASSERT_NE(charts, nullptr);
    auto segments = [&] {
        QList<QList<QPointF>> lines;
        for (const QLineSeries* segment : charts->Chart(0)->Segments())
            lines.append(segment->points());
        return lines;
    };
    Send("EngineSpeed", 1000, 1000);
    Send("EngineSpeed", 4000, 1100);
    Pump();
    main->HandleCommStatus(8); // the cable is pulled
    main->HandleCommStatus(7);
    Send("EngineSpeed", 8500, 1200);
    Send("EngineSpeed", 9000, 1300);
    Pump();
    // Times count from the first value.
    const QList<QList<QPointF>> split{{{0, 1000}, {0, 1000}, {3, 1100}}, {{7.5, 1200}, {8, 1300}}};
    EXPECT_EQ(segments(), split) << "live";
    charts->Mark();
    charts->Stop();
    Pump();
    EXPECT_EQ(segments(), split) << "replay";
    main->ToggleUnits();
    main->ToggleUnits();
    Pump();
    EXPECT_EQ(segments(), split) << "drawn again from the recording";
}

// The printed chart is the charts themselves drawn black on white, never a copy of the
// screen; their screen colours are back once the report has them.
TEST_F(ChartsMetersTest, PrintedChartsAreDrawnInPrintColoursAndGiveTheirsBack) {
    OpenData();
    ChartsMeters* charts = OpenCharts(Item("EngineSpeed").ID, 5);
    ASSERT_NE(charts, nullptr);
    Send("EngineSpeed", 1000, 2400);
    Send("EngineSpeed", 2000, 3000);
    QChart* chart = charts->Chart(0)->chart();
    const QBrush background = chart->backgroundBrush();
    const QPen line = charts->Chart(0)->Series()->pen();
    Report report;
    charts->ComposeReport(report);
    ASSERT_EQ(report.titleKey, "frmBigMeter");
    ASSERT_EQ(report.blocks.size(), 1u);
    const auto* picture = std::get_if<ReportPicture>(&report.blocks.front());
    ASSERT_NE(picture, nullptr);
    QImage page(600, static_cast<int>(600 * picture->aspect), QImage::Format_RGB32);
    page.fill(Qt::black);
    {
        QPainter painter(&page);
        picture->paint(painter, QRectF(page.rect()));
    }
    int screenLine = 0;
    int black = 0;
    int white = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            screenLine += page.pixelColor(x, y) == line.color() ? 1 : 0;
            black += page.pixelColor(x, y) == QColor(Qt::black) ? 1 : 0;
            white += page.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
    EXPECT_GT(white, page.width() * page.height() / 2) << "drawn on white";
    EXPECT_EQ(screenLine, 0) << "the line is printed black";
    EXPECT_GT(black, 0);
    EXPECT_EQ(chart->backgroundBrush(), background);
    EXPECT_EQ(charts->Chart(0)->Series()->pen(), line);

    charts->ToggleView();
    Pump();
    report = {};
    charts->ComposeReport(report);
    const auto* box = std::get_if<ReportMeterBox>(&report.blocks.front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->panes.front().value, charts->Meter(0)->ValueText());
}

} // namespace
} // namespace tolvar
