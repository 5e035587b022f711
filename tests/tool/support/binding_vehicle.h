// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A binding on a small vehicle of its own, with a scripted comm server.
#include "support/binding_fixture.h"
#include "support/requests_schema.h"

#include "units/unit_converter.h"

#include <gtest/gtest.h>

namespace tolvar::testing {

// Items of vehicle 1 in map order: 1 RPM, 2 MAP's selector, 3 MAP (two-step), 4 ECT,
// 5 Running (flags bit 0), 6 Mil (flags bit 3, same address), 7 current codes, 8 historic
// codes, 9 group Engine, 10 RPM2 (same address as RPM).
inline constexpr const char* kBindingVehicle = R"sql(
CREATE TABLE "English US" (Tag TEXT, Text TEXT);
INSERT INTO "English US" VALUES ('RPM', 'Engine Speed'), ('TPSHigh', 'Throttle high');
CREATE TABLE Vehicles (VehicleID INTEGER, DiagNoCommsTag TEXT, NoCodesLink TEXT,
  NoCodesTag TEXT, QuickstartLink TEXT, Brand TEXT, STVector1 INTEGER, Manual TEXT,
  RMC INTEGER, DiagnosticDB TEXT, ReflashDB TEXT, Device INTEGER, SystemID INTEGER,
  Splash TEXT);
INSERT INTO Vehicles VALUES
  (1, 'NoComms', '', '', '', 'Tolvar', 38, '', 2, '', '', 32, 1, 'a.jpg'),
  (2, 'NoComms', '', '', '', 'Other', 0, '', 2, '', '', 1, 1, 'b.jpg'),
  (3, 'NoComms', '', '', '', 'Tolvar', 0, '', 1, '', '', 1, 1, 'c.jpg'),
  (4, 'NoComms', '', '', '', 'Tolvar', 0, '', 2, 'missing.ddb', '', 32, 1, 'd.jpg');
CREATE TABLE Tree (VehicleID INTEGER, Parent INTEGER, Tag TEXT, Access INTEGER);
INSERT INTO Tree VALUES (1, 10, 'TS 125', 1);
CREATE TABLE SystemID (SystemID INTEGER, IDTag TEXT, Access INTEGER, TCBlinkCode INTEGER,
  TCFreezeFrame INTEGER, TCStatus INTEGER, TCCount INTEGER, TCTimeStamp INTEGER,
  Other INTEGER, Description TEXT);
INSERT INTO SystemID VALUES (1, 'ME744-11', 1, 1, 0, 1, 0, 0, 0, 'Weber-11');
CREATE TABLE RequestMap (VehicleID INTEGER, RequestID INTEGER);
INSERT INTO RequestMap VALUES (1, 10), (1, 11), (1, 12), (1, 13), (1, 14), (1, 15), (1, 16),
  (1, 17), (1, 18), (2, 10), (2, 15), (2, 16), (2, 19), (3, 10), (4, 10);
INSERT INTO Requests VALUES
  (10, 'RPM', 'RAM', 2, 65537, 'Equation', '', 0, 'rpm', 'rpm', 0, 1, 0, 0, NULL, NULL, NULL, NULL, 8000, 0, 1, 1, 0, '', NULL, 1, 0),
  (11, 'MAP', 'RAM', 1, 65544, 'Equation', '', 0, 'kPa', 'kPa', 0, 1, 0, 1, 65546, 2, 2, 0, NULL, NULL, 1, 1, 0, '', NULL, 1, 0),
  (12, 'ECT', 'RAM', 1, 65539, 'Equation', '', 0, 'C', 'C', 0, 1, -40, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 1, 0, '', NULL, 1, 0),
  (13, 'Running', 'RAM', 1, 65546, 'Bitmap', '', 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, '', NULL, 0, 0),
  (14, 'Mil', 'RAM', 1, 65546, 'Bitmap', '', 3, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, '', NULL, 0, 0),
  (15, 'ReadCurrent', 'RTC', 3, 0, '', '', 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, '', NULL, 0, 0),
  (16, 'ReadHistoric', 'RTC', 3, 0, '', '', 1, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, '', NULL, 0, 0),
  (17, 'Engine', 'GROUP', 0, 0, '', '', 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, '', 'RPM/ECT/', 0, 0),
  (18, 'RPM2', 'RAM', 2, 65537, 'Equation', '', 0, 'rpm', 'rpm', 0, 2, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, '', NULL, 0, 0),
  (19, 'BaseTime', 'RAM', 1, 65545, 'Equation', '', 0, 'deg', 'deg', 0, 0.5, -64, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, '', NULL, 0, 0);
CREATE TABLE TCs (VehicleID INTEGER, Phrase TEXT, CSTag TEXT, PCode TEXT, BlinkCode TEXT,
  DetailTag TEXT, WDFileName TEXT, ChartID TEXT, ManualLink TEXT);
INSERT INTO TCs VALUES (1, 'TPSHigh', '1202', 'P1202', '12', '', '', '', ''),
  (1, 'O2', '3501', 'P3501', '35', '', '', '', '');
)sql";

// A fixture with a binding on its own database, built from the Requests schema and the vehicles
// above, plus a scripted host and a counting server factory. Vehicle 4 names a diagnostic database
// file, missing.ddb, and vehicle 2 maps requests 10, 15, 16 and 19.
class BindingTest : public ::testing::Test {
protected:
    // This body runs after every member, the binding included, has been constructed in declaration
    // order. The data is loaded into db first, and only then are the text table and the system
    // table read from it.
    BindingTest() {
        DiagLoader::Load(DiagLoader::BuildImage({RequestsSchema(), kBindingVehicle}), db, true);
        texts = TextTable(db, "English US");
        model.LoadSystemTable(db);
    }
    // The log is cleared after the selection, so a test's expectations cover only the calls that
    // follow it and not those the selection made.
    void Select(int32_t vehicle) {
        binding.SelectVehicle(vehicle);
        calls.clear();
    }
    // Feeds one raw reading for an item and a time stamp to the binding. It returns the raw number
    // as a ShownValue, for comparing with what a NamedScreen received.
    ShownValue Sent(int16_t item, int32_t ts, int32_t raw) {
        binding.OnNewData(item, ts, raw);
        return raw;
    }

    DiagDatabase db;
    TextTable texts;
    ItemModel model;
    // Constructed after db and before converter, which takes it; the declaration order sets this.
    UnitConverter units{db};
    ValueConverter converter{model, units};
    ScriptedHost host;
    std::vector<ServerCall> calls;
    // How many times the binding asked for a server; each request makes a new one.
    int serversMade = 0;
    ScriptedServer* server = nullptr;
    // Each new server logs into calls, and ownership passes to the factory's caller. server keeps
    // a plain pointer to the newest one; the port number and the event sink are ignored.
    MiddleLayer binding{db, texts, model, converter, host, [this](int, ServerEventSink&) {
                            ++serversMade;
                            auto made = std::make_unique<ScriptedServer>(calls);
                            server = made.get();
                            return made;
                        }};
};

} // namespace tolvar::testing
