// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped demo databases: complete, consistent with each other, and describing the
// simulated controllers' data as the controllers really send it.
#include "code_keys.h"
#include "conversion/value_conversion.h"
#include "diagnosis/diag_chart.h"
#include "engine_model.h"
#include "items/item_model.h"
#include "live_data_layout.h"
#include "units/unit_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace tolvar {
namespace {

// This registrar stub only counts AddItem calls, so a test can see that a vehicle registered any
// items.
class CountingRegistrar final : public ItemRegistrar {
public:
    void ClearItems() override {}
    void AddItem(int16_t, int32_t, int16_t, int32_t) override { ++added; }
    int added = 0;
};

class DemoData : public ::testing::Test {
protected:
    // Both shipped databases are loaded once for the whole suite into function-local statics,
    // which every test then shares.
    static void SetUpTestSuite() {
        DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", Data());
        DiagLoader::LoadFile(TOLVAR_DATA_DIR "/ttext.ddb", Texts());
    }
    static DiagDatabase& Data() {
        static DiagDatabase db;
        return db;
    }
    static DiagDatabase& Texts() {
        static DiagDatabase db;
        return db;
    }
    // Each table of the text database is a language.
    static std::vector<std::string> Languages() { return Texts().Tables(); }
    // The result is the distinct non-empty texts of a column under an optional filter. Being a
    // set, it supports membership checks, not row counts.
    static std::set<std::string> Column(const std::string& table, const std::string& name,
                                        const std::string& filter = {}) {
        std::set<std::string> values;
        for (DiagRecordset rows = Data().Query(table, filter); !rows.Eof(); rows.MoveNext())
            if (!FieldText(rows.Field(name)).empty())
                values.insert(FieldText(rows.Field(name)));
        return values;
    }
};

TEST_F(DemoData, HasEveryTableAndColumnTheToolReads) {
    const std::map<std::string, std::vector<std::string>> expected{
        {"Vehicles",
         {"DiagNoCommsTag", "NoCodesLink", "NoCodesTag", "QuickstartLink", "Brand", "STVector1",
          "Manual", "RMC", "DiagnosticDB", "ReflashDB", "Device", "SystemID", "Splash"}},
        {"Tree", {"Tag", "Access", "VehicleID", "Parent"}},
        {"VehTree", {"ModelYear"}},
        {"SystemID",
         {"SystemID", "IDTag", "Access", "TCBlinkCode", "TCFreezeFrame", "TCStatus", "TCCount",
          "TCTimeStamp", "Other", "Description"}},
        {"VehicleID", {"VehicleID", "IDTag"}},
        {"RequestMap", {"VehicleID", "RequestID"}},
        {"TCs",
         {"Phrase", "CSTag", "PCode", "BlinkCode", "DetailTag", "WDFileName", "ChartID",
          "ManualLink"}},
        {"Units", {"FromUnits", "ToUnits", "Formula"}},
        {"VehIndCharts", {"VehicleID", "ChartID"}},
        {"ReflashInfo",
         {"Icon1", "Icon2", "Icon1Tag", "Icon2Tag", "Picture1", "Picture2", "IconStep",
          "ProgramEnableTag", "FailedIdentTag", "VerifyTimeout", "TranslatePrefix", "startBlock",
          "endBlock", "ChecksumMethod", "CRCSize", "dataDevice", "reflashDevice", "ReflashDatabase",
          "rleByte"}},
        {"ReflashVerification", {"VehicleID", "ECUPartNo"}},
    };
    // Field throws for an unknown column, so NO_THROW checks that the column exists. RecordCount
    // makes sure a row is there to read.
    for (const auto& [table, columns] : expected) {
        DiagRecordset rows = Data().Query(table);
        EXPECT_GT(rows.RecordCount(), 0) << table;
        for (const auto& name : columns)
            EXPECT_NO_THROW(rows.Field(name)) << table << "." << name;
    }
    // Every table named by a Table conversion must exist and have at least two rows.
    for (const auto& table : Column("Requests", "ConversionName", "ConversionType = Table"))
        EXPECT_GE(Data().Query(table).RecordCount(), 2) << table;
}

TEST_F(DemoData, CoversEveryKindOfVehicleAndItem) {
    const auto devices = Column("Vehicles", "Device");
    // Device values are compared as text, because Column returns strings.
    for (const char* device : {"16", "32", "128", "16384", "64", "4", "2048"})
        EXPECT_TRUE(devices.count(device)) << device;
    EXPECT_GE(Data().Query("Vehicles").RecordCount(), 8);
    const auto kinds = Column("Requests", "ConversionType");
    for (const char* kind : {"Equation", "Table", "Bitmap", "BCD", "RevHex", "Special"})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    const auto tags = Column("Requests", "Tag");
    for (const char* tag :
         {"ReadCurrent", "ReadHistoric", "AllTCodes", "FFTC", "TCTrigger", "BaseTime"})
        EXPECT_TRUE(tags.count(tag)) << tag;
    // At least one item must use the two-step conversion.
    EXPECT_FALSE(Column("Requests", "Tag", "TwoStepConversion = 1").empty());
}

TEST_F(DemoData, EveryKeyTheDataUsesHasATextInEveryLanguage) {
    std::set<std::string> keys = Column("Requests", "Tag");
    for (const auto& units : {"EnglishUnits", "MetricUnits"})
        keys.merge(Column("Requests", units));
    for (const auto& name : {"Phrase", "DetailTag", "ChartID"})
        keys.merge(Column("TCs", name));
    keys.merge(Column("VehIndCharts", "ChartID"));
    keys.merge(Column("Vehicles", "DiagNoCommsTag"));
    keys.merge(Column("Vehicles", "NoCodesTag"));
    for (const auto& name : {"Icon1Tag", "Icon2Tag", "ProgramEnableTag", "FailedIdentTag"})
        keys.merge(Column("ReflashInfo", name));
    // A translation that starts with "*" is counted as a missing text.
    for (const auto& language : Languages()) {
        const TextTable texts(Texts(), language);
        for (const auto& key : keys)
            EXPECT_NE(texts.Translate(key).front(), '*') << language << ": " << key;
    }
}

// Every key the tool's code asks for, found in its sources, so a text is missing neither
// where the data names it nor where only the code does, in no language shipped.
TEST_F(DemoData, EveryKeyTheCodeAsksForHasATextInEveryLanguage) {
    const auto keys = testing::KeysAskedByCode(TOLVAR_SOURCE_DIR "/tool");
    // These keys must be found first, so a scan that finds nothing fails here instead of passing
    // the language loop with nothing to check.
    for (const char* known : {"ScanningPorts", "Connected.", "Comm Port", "Comm 1", "cwbData",
                              "frmSplash", "TCTimeStamp", "System Config"})
        EXPECT_TRUE(keys.count(known)) << known << ": the scan finds the code's keys";
    for (const auto& language : Languages()) {
        const TextTable texts(Texts(), language);
        for (const auto& [key, file] : keys)
            EXPECT_NE(texts.Translate(key).front(), '*')
                << language << ": " << key << " (" << file << ")";
    }
}

// What leads from a code to its diagnosis: every chart a vehicle offers loads or is
// plainly missing, its steps' texts and signals exist, and every picture and manual page
// the data names is shipped (each code with its anchor on the codes page).
TEST_F(DemoData, ChartsPicturesAndManualPagesTheDataNamesExist) {
    DiagDatabase charts;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/diags/weber.ddb", charts);
    std::set<std::string> keys, signals, pictures = Column("TCs", "WDFileName");
    int walkable = 0;
    for (const std::string& id : Column("VehIndCharts", "ChartID")) {
        const std::optional<DiagChart> chart = LoadChart(charts, id);
        bool hasSteps = false;
        // The whole Steps table is scanned for this id. An id with steps but no chart means the
        // steps are broken; an id with no steps may simply have no chart.
        for (DiagRecordset rows = charts.Query("Steps"); !rows.Eof(); rows.MoveNext())
            hasSteps = hasSteps || FieldText(rows.Field("ChartID")) == id;
        EXPECT_TRUE(chart || !hasSteps) << id << ": its steps do not make a chart";
        if (!chart)
            continue;
        ++walkable;
        keys.insert(chart->TitleTag);
        for (const ChartStep& step : chart->Steps) {
            keys.insert(step.TextTag);
            if (!step.Signal.empty())
                signals.insert(step.Signal);
            if (!step.Picture.empty())
                pictures.insert(step.Picture);
        }
    }
    // At least three charts must load, so the text and signal checks below cover something.
    EXPECT_GE(walkable, 3);
    for (const auto& language : Languages()) {
        const TextTable texts(Texts(), language);
        for (const auto& key : keys)
            EXPECT_NE(texts.Translate(key).front(), '*') << language << ": " << key;
    }
    const std::set<std::string> tags = Column("Requests", "Tag");
    // Every signal a step names must be a request tag in the data database.
    for (const auto& signal : signals)
        EXPECT_TRUE(tags.count(signal)) << signal;
    namespace fs = std::filesystem;
    for (const auto& picture : pictures)
        EXPECT_TRUE(fs::is_regular_file(fs::path(TOLVAR_DATA_DIR) / "Images" / picture)) << picture;
    std::set<std::string> pages;
    for (const auto& column : {"Manual", "NoCodesLink", "QuickstartLink"})
        pages.merge(Column("Vehicles", column));
    // The English pages, and the German ones a tool running in German shows instead.
    for (const char* folder : {"Manuals", "Manuals/Deutsch"}) {
        const fs::path manuals = fs::path(TOLVAR_DATA_DIR) / folder;
        // If codes.htm is missing, nothing is read and every anchored link in that folder fails.
        std::ifstream codesPage(manuals / "codes.htm");
        const std::string codesHtml{std::istreambuf_iterator<char>(codesPage), {}};
        for (const auto& link : Column("TCs", "ManualLink")) {
            // The part of a link before "#" is a page that must exist. The part after it must
            // appear as an id attribute in that folder's codes.htm.
            const auto hash = link.find('#');
            pages.insert(link.substr(0, hash));
            const std::string anchor = hash == std::string::npos ? "" : link.substr(hash + 1);
            EXPECT_TRUE(anchor.empty() ||
                        codesHtml.find("id=\"" + anchor + "\"") != std::string::npos)
                << folder << ": " << link;
        }
        for (const auto& page : pages)
            EXPECT_TRUE(fs::is_regular_file(manuals / page)) << folder << ": " << page;
    }
}

TEST_F(DemoData, TextDatabaseShipsEnglishAndGerman) {
    const auto languages = Languages();
    for (const char* language : {"English US", "Deutsch"})
        EXPECT_NE(std::find(languages.begin(), languages.end(), language), languages.end())
            << language;
}

TEST_F(DemoData, TreeLeavesAreVehiclesAndEveryVehicleLoads) {
    const TextTable english(Texts(), "English US");
    const auto vehicles = Column("Vehicles", "VehicleID");
    const auto parents = Column("Tree", "Parent");
    // A tree node that is no node's parent is a leaf and must be a vehicle.
    for (const auto& node : Column("Tree", "VehicleID")) {
        if (!parents.count(node)) {
            EXPECT_TRUE(vehicles.count(node)) << "leaf " << node;
        }
    }
    ItemModel model;
    model.LoadSystemTable(Data());
    for (const auto& id : vehicles) {
        const int32_t vehicle = std::stoi(id);
        DiagRecordset row = Data().Query("Vehicles", "VehicleID = " + id);
        // The vehicle's system is found by its SystemID, and a SystemID of 0 counts as not found.
        model.CurrentSystem =
            model.FindSystemByID(static_cast<int32_t>(FieldNumber(row.Field("SystemID"))));
        EXPECT_NE(model.CurrentSystem.SystemID, 0) << "vehicle " << id;
        CountingRegistrar server;
        model.LoadRequestItems(Data(), vehicle, server, true, english);
        const auto mapped = Data().Query("RequestMap", "VehicleID = " + id).RecordCount();
        // Vehicles without RequestMap rows skip the item checks.
        if (mapped == 0)
            continue;
        EXPECT_LE(model.Items->size(), 200u) << "vehicle " << id;
        EXPECT_GT(server.added, 0) << "vehicle " << id;
    }
}

// The items of the Weber-11 demo vehicle, read from the simulated controller's own frames
// at the database's addresses and converted, give the engine's values back.
TEST_F(DemoData, ItemsDecodeTheSimulatedControllersFrames) {
    const TextTable english(Texts(), "English US");
    ItemModel model;
    model.LoadSystemTable(Data());
    model.CurrentSystem = model.FindSystemByID(1);
    CountingRegistrar server;
    // Vehicle 2 is loaded on system 1, and its items give the addresses read below.
    model.LoadRequestItems(Data(), 2, server, true, english);
    UnitConverter units(Data(), {});
    ValueConverter converter(model, units);
    const ecusim::EngineState engine = ecusim::EngineAt(95'000);
    // This value is what the FFTC item is expected to read back as P1202.
    const ecusim::ControllerValues own{0x1202};
    auto raw = [&](const RequestItem& item) {
        // Bits 16 and up of AddressLow pick the frame, and the low byte is a 1-based offset into
        // it, read big-endian. For 0x00030005 with two bytes, value = frame 3's byte 4 × 256 +
        // byte 5.
        const int frame = item.AddressLow >> 16;
        const std::string bytes =
            ecusim::BuildFrame(ecusim::LayoutFamily::Weber, frame, engine, own, true);
        int32_t value = 0;
        for (int i = 0; i < item.DataBytes; ++i)
            value = value * 256 + static_cast<uint8_t>(bytes.at(
                                      static_cast<std::size_t>((item.AddressLow & 0xFF) - 1 + i)));
        return value;
    };
    auto number = [&](const char* tag) {
        RequestItem* item = model.FindItemByTag(tag);
        EXPECT_NE(item, nullptr) << tag;
        RequestItem plain = *item;
        // The format string is cleared so ConvertValue returns a double rather than text, which
        // std::get<double> requires.
        plain.FormatString.clear();
        return std::get<double>(converter.ConvertValue(plain, raw(plain)));
    };
    EXPECT_DOUBLE_EQ(number("EngineSpeed"), engine.rpm);
    // The tolerances follow each item's scaling. Speed and manifold pressure must match exactly,
    // and the others within their rounding.
    EXPECT_NEAR(number("CoolantTemp"), engine.coolantC, 0.01);
    EXPECT_NEAR(number("AirTemp"), engine.airC, 0.01);
    EXPECT_NEAR(number("Throttle"), engine.throttlePct10 / 10.0, 0.5);
    EXPECT_NEAR(number("Battery"), engine.batteryMv / 1000.0, 0.1);
    EXPECT_NEAR(number("OxygenSensor"), engine.o2Mv, 5);
    EXPECT_DOUBLE_EQ(number("ManifoldPressure"), engine.mapKpa);
    EXPECT_NEAR(number("IgnitionAdvance"), engine.timingDeg10 / 10.0, 0.5);
    EXPECT_NEAR(number("InjectorPulse"), engine.injectorUs / 1000.0, 0.001);
    RequestItem* fftc = model.FindItemByTag("FFTC");
    ASSERT_NE(fftc, nullptr);
    EXPECT_EQ(std::get<std::string>(converter.ConvertValue(*fftc, raw(*fftc))), "P1202");
    // P1202 must also be a known code of the loaded model.
    EXPECT_GT(model.FindCodeByPCode("P1202"), 0);
    RequestItem* running = model.FindItemByTag("EngineRunning");
    ASSERT_NE(running, nullptr);
    // EngineRunning must match bit 0 of the engine flags.
    EXPECT_EQ(std::get<bool>(converter.ConvertValue(*running, raw(*running))),
              (engine.flags & 1) != 0);
}

} // namespace
} // namespace tolvar
