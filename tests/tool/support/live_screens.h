// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The live screens on their bar buttons, the link up and the Data Display opened (F2).
#include "charts_meters/charts_meters.h"
#include "data_display/data_display.h"
#include "sensor_data/sensor_data.h"
#include "support/main_window_fixture.h"

namespace tolvar::testing {

inline DataDisplay* OpenLiveScreens(MainWindow& main) {
    main.SetScreenFactory(BarButton::Data, [](SystemContext& m) { return new DataDisplay(m); });
    main.SetScreenFactory(BarButton::SensorData,
                          [](SystemContext& m) { return new SensorData(m); });
    main.HandleCommStatus(7);
    main.Button(BarButton::Data)->click();
    Pump();
    return dynamic_cast<DataDisplay*>(main.CurrentScreenWindow());
}

} // namespace tolvar::testing
