// SPDX-License-Identifier: GPL-3.0-or-later
// The theme's table against the windows it names: every control it themes is there (a
// renamed control would silently lose its look), and every picture it names is drawn.
#include "base_timing/base_timing_screen.h"
#include "charts_meters/charts_meters.h"
#include "code_details/code_details.h"
#include "config/config_screen.h"
#include "customer_info/customer_screen.h"
#include "data_display/data_display.h"
#include "diag_procs/diag_procs.h"
#include "diagnose/diagnose_screen.h"
#include "forms/show_html.h"
#include "info_browser/info_browser.h"
#include "reflash/reflash_screen.h"
#include "sensor_data/sensor_data.h"
#include "support/main_window_fixture.h"
#include "tps_auto_learn/tps_auto_learn_screen.h"
#include "trigger_setup/trigger_setup.h"
#include "trouble_codes/trouble_codes.h"
#include "windows/item_select_window.h"
#include "windows/start_screen.h"
#include "windows/theme.h"
#include "windows/theme_button.h"
#include "windows/util_menu.h"
#include "wiring_diagram/wiring_diagram.h"

#include <QFileInfo>

#include <map>
#include <memory>

namespace tolvar {
namespace {

using testing::MainWindowTest;

// Windows are keyed by objectName so that a table row's window name finds its window. Windows
// built here live in `owned` and go with the fixture; the main window and its start window are
// only referenced.
class ThemeTest : public MainWindowTest {
protected:
    void SetUp() override {
        Start();
        main->HandleCommStatus(7);
    }
    // Every window of the tool that the table names, built as the tool builds it.
    void Build() {
        // Add and not Own, because these two are not created here: the fixture must not delete
        // them.
        Add(*main);
        Add(*main->StartWindow());
        Own(new DataDisplay(*main));
        Own(new InfoBrowser(*main));
        Own(new SensorData(*main));
        Own(new ConfigScreen(*main));
        Own(new CustomerScreen(*main));
        Own(new TroubleCodesScreen(*main));
        Own(new TriggerSetupScreen(*main));
        Own(new BaseTimingScreen(*main));
        Own(new ChartsMeters(*main, nullptr, {1, 2, 3}, MeterPanes::View::Meters, 1, 2));
        Own(new CodeDetailsScreen(*main, "P1202"));
        Own(new DiagProcsScreen(*main));
        Own(new TpsAutoLearnScreen(*main));
        Own(new ReflashScreen(*main));
        Own(new WiringDiagramScreen(*main, TOLVAR_DATA_DIR "/Images/wd_tps.svg"));
        Own(new ItemSelectWindow);
        Own(new SpecialTestsMenu(main->Texts(), SpecialTestConditions{}));
        Own(new TpsInitDiagnosis(*main));
        Own(new HtmlWindow(kHelpWindowName, "Close"));
        // The history buttons are added before the window is registered, so findChild can reach
        // any control they create.
        auto* manuals = new HtmlWindow("frmManualBrowser", "Close");
        manuals->AddHistoryButtons("Back", "Forward");
        Own(manuals);
    }
    // The key is the name the window's own constructor set; a second window with the same name
    // replaces the first in the map.
    void Add(QWidget& window) { windows[window.objectName()] = &window; }
    // Ownership is taken before registering, so every window built in Build is deleted when the
    // fixture is destroyed after the test.
    void Own(QWidget* window) {
        owned.emplace_back(window);
        Add(*window);
    }
    std::map<QString, QWidget*> windows;
    std::vector<std::unique_ptr<QWidget>> owned;
};

// Each row's window must be one that Build registered; ASSERT ends the test at the first unknown
// window. WindowPanel rows are checked only for their window, and every other look also needs a
// child with the row's control name.
TEST_F(ThemeTest, EveryControlTheTableNamesIsInItsWindow) {
    Build();
    for (const ThemeRow& row : ThemeTable()) {
        // One loop covers the whole table, so the trace names the failing row's window and
        // control.
        SCOPED_TRACE(std::string(row.window) + " " + row.control);
        const auto window = windows.find(row.window);
        ASSERT_NE(window, windows.end());
        if (row.look != ThemeLook::WindowPanel) {
            // findChild searches recursively, so the control may sit at any depth inside the
            // window.
            EXPECT_NE(window->second->findChild<QWidget*>(row.control), nullptr);
        }
    }
}

// Each name becomes ThemeFolder() + name + ".png". For example, a Pictures3 row with picture "/X"
// needs "/X", "/X_down" and "/X_disabled"; a Pictures row needs only the first two.
TEST_F(ThemeTest, EveryPictureTheTableNamesIsDrawn) {
    // Besides the table's, the pictures that follow a state: the units, the second pane and
    // the charts' view.
    QStringList files;
    // The names begin with "/" because they are appended straight to ThemeFolder().
    for (const char* picture :
         {"/Fahrenheit", "/Small/Add", "/Small/Subtract", "/Small/Chart", "/Small/Meter"})
        files << picture << QString(picture) + "_down";
    for (const ThemeRow& row : ThemeTable()) {
        if (row.look == ThemeLook::Pictures || row.look == ThemeLook::Pictures3)
            files << row.picture << QString(row.picture) + "_down";
        if (row.look == ThemeLook::Pictures3)
            files << QString(row.picture) + "_disabled";
    }
    // EXPECT rather than ASSERT, so every missing picture is reported with its name and not only
    // the first.
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(ThemeFolder() + file + ".png")) << file.toStdString();
}

} // namespace
} // namespace tolvar
