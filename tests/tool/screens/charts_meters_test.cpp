// Charts and Meters over the Data Display on the Weber-11 demo vehicle, values fed through
// the binding as the comm server would send them.
#include "charts_meters/chart_pane.h"
#include "charts_meters/charts_meters.h"
#include "data_display/data_display.h"
#include "display/text_meter.h"
#include "sensor_data/sensor_data.h"
#include "support/main_window_fixture.h"

#include <QCategoryAxis>
#include <QLineSeries>
#include <QPushButton>

namespace tolvar {
namespace {

using testing::MainWindowTest;
using testing::pump;

class ChartsMetersTest : public MainWindowTest {
protected:
    void openData() {
        start();
        main->SetScreenFactory(BarButton::Data,
                               [](SystemContext& m) { return new DataDisplay(m); });
        main->SetScreenFactory(BarButton::SensorData,
                               [](SystemContext& m) { return new SensorData(m); });
        main->HandleCommStatus(7);
        main->button(BarButton::Data)->click();
        pump();
        display = dynamic_cast<DataDisplay*>(main->currentScreenWindow());
        ASSERT_NE(display, nullptr);
    }
    // The meter (column 4) or chart (column 5) of a grid row.
    ChartsMeters* openCharts(int row, int column) {
        display->EnterCell(row, column);
        pump();
        return dynamic_cast<ChartsMeters*>(main->currentScreenWindow());
    }
    RequestItem& item(const char* tag) { return *main->model().FindItemByTag(tag); }
    void send(const char* tag, int32_t stamp, const RawData& raw) {
        main->binding().OnNewData(static_cast<int16_t>(item(tag).ReqID), stamp, raw);
        main->binding().ProcessEvents();
    }
    QStringList rows() {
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
    openData();
    display->EnterCell(item("Battery").ID, 0);
    const QStringList before = rows();
    ASSERT_TRUE(before.join(' ').contains("REDX"));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "close button");
        const int row = item("Throttle").ID;
        ChartsMeters* charts = openCharts(row, 5);
        ASSERT_NE(charts, nullptr);
        EXPECT_FALSE(display->isVisible());
        EXPECT_EQ(charts->panes().ItemOf(0), item("Throttle").ReqID);
        EXPECT_TRUE(charts->ChartShown(0));
        EXPECT_FALSE(charts->PaneShown(1));
        EXPECT_FALSE(item("EngineSpeed").Requested) << "only the pane's item is read";
        EXPECT_TRUE(item("Throttle").Requested);
        if (byEscape)
            main->HandleKey(Qt::Key_Escape, false);
        else
            charts->findChild<QPushButton*>("cmdMetersClose")->click();
        pump();
        ASSERT_EQ(main->currentScreenWindow(), display);
        EXPECT_TRUE(display->isVisible());
        EXPECT_EQ(rows(), before);
        EXPECT_FALSE(item("Battery").Requested);
        EXPECT_TRUE(item("EngineSpeed").Requested);
        EXPECT_EQ(item("Throttle").ID, row);
        send("Throttle", 20'000, 255);
        EXPECT_EQ(display->CellText(row, 2), "100.0");
    }
}

// Another bar button unloads the screen and the Data Display hidden under it; the Data
// Display opens again as it was left, not as the meters had the items.
TEST_F(ChartsMetersTest, LeavingByAnotherButtonUnloadsBoth) {
    openData();
    display->EnterCell(item("Battery").ID, 0);
    const QStringList before = rows();
    QPointer<DataDisplay> hidden = display;
    QPointer<ChartsMeters> charts = openCharts(1, 4);
    ASSERT_TRUE(charts);
    main->button(BarButton::SensorData)->click();
    pump();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(dynamic_cast<SensorData*>(main->currentScreenWindow()), nullptr);
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(charts.isNull());
    EXPECT_FALSE(main->button(BarButton::Data)->isChecked());

    main->button(BarButton::Data)->click();
    pump();
    display = dynamic_cast<DataDisplay*>(main->currentScreenWindow());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(rows(), before);
}

// A flag is charted as False/True steps; a text item's pane shows its meter in chart view
// and draws nothing.
TEST_F(ChartsMetersTest, FlagAndTextPanes) {
    openData();
    ChartsMeters* charts = openCharts(item("EngineRunning").ID, 5);
    ASSERT_NE(charts, nullptr);
    auto* axis = qobject_cast<QCategoryAxis*>(charts->chart(0)->valueAxis());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{"False", "True"}));
    send("EngineRunning", 1000, 0);
    send("EngineRunning", 1500, 1);
    send("EngineRunning", 2000, 1);
    EXPECT_EQ(charts->meter(0)->ValueText(), "True");
    pump();
    EXPECT_EQ(charts->chart(0)->series()->points(),
              (QList<QPointF>{{0, 0}, {0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}}));

    const auto& list = charts->panes().BrowseList();
    const auto text = std::find(list.begin(), list.end(), item("CalibrationId").ReqID);
    ASSERT_NE(text, list.end());
    charts->ChooseSecond(static_cast<int>(text - list.begin()));
    EXPECT_TRUE(charts->PaneShown(1));
    EXPECT_FALSE(charts->ChartShown(1));
    send("CalibrationId", 2500, std::string("57313141"));
    EXPECT_EQ(charts->meter(1)->ValueText(), "W11A");
    pump();
    EXPECT_EQ(charts->chart(1)->series()->count(), 0);
    EXPECT_EQ(charts->chart(0)->series()->count(), 0) << "a fresh recording for both panes";
}

// A stopped chart shows its recording again in the units a switch brings.
TEST_F(ChartsMetersTest, AStoppedChartRedrawsInTheNewUnits) {
    openData();
    ChartsMeters* charts = openCharts(item("CoolantTemp").ID, 5);
    ASSERT_NE(charts, nullptr);
    send("CoolantTemp", 1000, 40);  // 0 °C, 32 °F
    send("CoolantTemp", 2000, 140); // 100 °C, 212 °F
    charts->Mark();
    charts->Stop();
    pump();
    const QList<QPointF> before = charts->chart(0)->series()->points();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_DOUBLE_EQ(before.back().y(), 212);
    main->ToggleUnits();
    pump();
    const QList<QPointF> after = charts->chart(0)->series()->points();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(after.front().y(), 0, 1e-9);
    EXPECT_NEAR(after.back().y(), 100, 1e-9);
}

} // namespace
} // namespace tolvar
