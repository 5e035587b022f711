// SPDX-License-Identifier: GPL-3.0-or-later
#include "items/item_model.h"
#include "support/requests_schema.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Two systems, a vehicle 1 with six requests and a vehicle 2 with only RPM; MAP and ECT fill the
// two-step columns, so each gets a selector item, and the two tables list the same two points in
// opposite orders.
const char* const kVehicleData = R"sql(
CREATE TABLE "English US" (Tag TEXT, Text TEXT);
INSERT INTO "English US" VALUES ('RPM', 'Engine Speed'), ('Blank', NULL), ('TPSHigh', 'Throttle sensor high');
CREATE TABLE SystemID (SystemID INTEGER, IDTag TEXT, Access INTEGER, TCBlinkCode INTEGER,
  TCFreezeFrame INTEGER, TCStatus INTEGER, TCCount INTEGER, TCTimeStamp INTEGER, Other INTEGER,
  Description TEXT);
INSERT INTO SystemID VALUES (7, 'ME744-11', 1, 1, 0, 1, 0, 0, 0, 'Weber-11'),
  (2, 'EC8-2011', 1, 0, 0, 1, 0, 0, 0, 'Kokusan');
CREATE TABLE RequestMap (VehicleID INTEGER, RequestID INTEGER);
INSERT INTO RequestMap VALUES (1, 10), (1, 11), (1, 12), (1, 13), (1, 14), (1, 15), (2, 10);
INSERT INTO Requests VALUES
  (10, 'RPM', 'RAM', 2, 65537, 'Equation', NULL, 0, 'rpm', 'rpm', 0, 1, 0, 0, NULL, NULL, NULL, NULL, 8000, 0, 1, 1, 1, '0', NULL, 1, 0),
  (11, 'MAP', 'RAM', 1, 65544, 'Equation', NULL, 0, 'psi', 'kPa', 0, 1, 0, 1, 65546, 3, 2, 0, NULL, NULL, 1, 1, 0, '0.0', NULL, 0, 0),
  (12, 'ECT', 'RAM', 1, 65539, 'Table', 'CoolantTable', 0, 'F', 'C', 0, 1, 0, 1, 65547, 0, 1, -40, 150, -40, 1, 1, 1, '0', NULL, 1, 0),
  (13, 'Codes', 'RTC', 0, 0, NULL, NULL, 0, NULL, NULL, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, 0, 0),
  (14, 'Engine', 'GROUP', 0, 0, NULL, NULL, 0, NULL, NULL, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, 'RPM/ECT/', 0, 0),
  (15, 'Falling', 'RAM', 1, 65540, 'Table', 'FallingTable', 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL, 0, 0);
CREATE TABLE CoolantTable (Data INTEGER, Value REAL);
INSERT INTO CoolantTable VALUES (10, 20), (0, 120);
CREATE TABLE FallingTable (Data INTEGER, Value REAL);
INSERT INTO FallingTable VALUES (0, 120), (10, 20);
CREATE TABLE TCs (VehicleID INTEGER, Phrase TEXT, CSTag TEXT, PCode TEXT, BlinkCode TEXT,
  DetailTag TEXT, WDFileName TEXT, ChartID TEXT, ManualLink TEXT);
INSERT INTO TCs VALUES (1, 'TPSHigh', 'C1202', 'P0123', '12', 'TPSHighDetail', 'tps.png', 'CH12', NULL);
)sql";

// One registrar call; ClearItems is recorded with kind -1 so it can stand in the same list as the
// AddItem calls.
struct Call {
    int16_t item;
    int32_t addr;
    int16_t size;
    int32_t kind;
    bool operator==(const Call&) const = default;
};

// Records every registration in order instead of sending it anywhere.
class RecordingRegistrar final : public ItemRegistrar {
public:
    void ClearItems() override { calls.push_back({0, 0, 0, -1}); }
    void AddItem(int16_t itemNum, int32_t addr, int16_t size, int32_t kind) override {
        calls.push_back({itemNum, addr, size, kind});
    }
    std::vector<Call> calls;
};

class Items : public ::testing::Test {
protected:
    // The schema and the vehicle data are built into one database; the lower-case tag still finds
    // ME744-11, since systems are found by tag ignoring case.
    void SetUp() override {
        DiagLoader::Load(DiagLoader::BuildImage({testing::RequestsSchema(), kVehicleData}), db,
                         true);
        texts = TextTable(db, "English US");
        model.LoadSystemTable(db);
        model.CurrentSystem = model.FindSystemByTag("me744-11");
    }
    DiagDatabase db;
    TextTable texts;
    ItemModel model;
    RecordingRegistrar server;
};

// A tag missing from the table is shown in asterisks, a NULL text in brackets and an empty tag as
// empty; after SetShuttingDown(true) even a known tag yields an empty string.
TEST_F(Items, TranslateFallbacks) {
    EXPECT_EQ(texts.Translate("RPM"), "Engine Speed");
    EXPECT_EQ(texts.Translate("Nope"), "*Nope*");
    EXPECT_EQ(texts.Translate("Blank"), "[Blank]");
    EXPECT_EQ(texts.Translate(""), "");
    texts.SetShuttingDown(true);
    EXPECT_EQ(texts.Translate("RPM"), "");
}

// Systems come sorted by SystemID, 2 before 7; an unknown ID yields a system whose SystemID is 0.
TEST_F(Items, SystemsAreSortedAndFoundByTagIgnoringCase) {
    ASSERT_EQ(model.Systems.size(), 2u);
    EXPECT_EQ(model.Systems[0].SystemID, 2);
    EXPECT_EQ(model.CurrentSystem.SystemID, 7);
    EXPECT_TRUE(model.CurrentSystem.TCBlinkCode);
    EXPECT_EQ(model.FindSystemByID(99).SystemID, 0);
}

TEST_F(Items, VehicleLoadPlacesSelectorsFirstAndRegistersByKind) {
    // The fourth argument picks the units column: with true MAP shows kPa, with false, in the next
    // test, psi.
    model.LoadRequestItems(db, 1, server, true, texts);
    ASSERT_TRUE(model.HasItems());
    std::vector<std::string> tags;
    for (const auto& item : *model.Items)
        tags.push_back(item.tag);
    // Each two-step selector goes right before its item, MAP_2 before MAP, and items are numbered
    // from 1 in that order.
    EXPECT_EQ(tags, (std::vector<std::string>{"RPM", "MAP_2", "MAP", "ECT_2", "ECT", "Codes",
                                              "Engine", "Falling"}));
    for (int k = 1; k <= static_cast<int>(tags.size()); ++k)
        EXPECT_EQ(model.Item(k).ReqID, k);
    // A selector reads the two-step address and bit columns: 65546 and bit 3 for MAP, 65547 for
    // ECT.
    EXPECT_EQ(model.Item(2).cType, "TWOSTEP");
    EXPECT_EQ(model.Item(2).AddressLow, 65546);
    EXPECT_EQ(model.Item(2).BitPos, 3);
    EXPECT_EQ(model.Item(4).AddressLow, 65547);
    EXPECT_EQ(model.Item(3).Units, "kPa");
    EXPECT_EQ(model.Item(1).TransText, "Engine Speed");
    EXPECT_EQ(model.Item(1).GraphHigh, 8000.0f);
    EXPECT_EQ(model.Item(3).GraphHigh, 0.0f) << "a null column leaves the scale at 0";
    EXPECT_EQ(model.Item(7).GroupItems, "RPM/ECT/");

    // ClearItems comes first; each item registers its address and DataBytes as data, Codes
    // registers as faults with address 0 and size 3, and the group Engine, item 7, registers
    // nothing.
    const std::vector<Call> expected = {{0, 0, 0, -1},
                                        {1, 65537, 2, eculink::ecuData},
                                        {2, 65546, 1, eculink::ecuData},
                                        {3, 65544, 1, eculink::ecuData},
                                        {4, 65547, 1, eculink::ecuData},
                                        {5, 65539, 1, eculink::ecuData},
                                        {6, 0, 3, eculink::ecuFaults},
                                        {8, 65540, 1, eculink::ecuData}};
    EXPECT_EQ(server.calls, expected);

    // FindCodeByPCode gives 1 for the one code; FindCodeByText matches the translated phrase,
    // alone or with the P-code after it, and gives -1 when nothing matches.
    ASSERT_TRUE(model.HasTroubleCodes());
    EXPECT_EQ(model.FindCodeByPCode("P0123"), 1);
    EXPECT_EQ(model.FindCodeByText("Throttle sensor high", texts), 1);
    EXPECT_EQ(model.FindCodeByText("Throttle sensor high P0123", texts), 1);
    EXPECT_EQ(model.FindCodeByText("Other", texts), -1);
}

TEST_F(Items, ConversionTablesInterpolateFallingAndRisingPoints) {
    model.LoadRequestItems(db, 1, server, false, texts);
    // Only the two Table items build tables. Both hold the points (0, 120) and (10, 20): entry 5
    // lies halfway, at 70, whatever the row order, and entry 11, past the last point, is 0.
    ASSERT_EQ(model.ConversionTables.size(), 2u);
    for (const auto& table : model.ConversionTables) {
        EXPECT_FLOAT_EQ(table.values[5], 70.0f) << table.name;
        EXPECT_FLOAT_EQ(table.values[11], 0.0f) << table.name;
    }
    EXPECT_FLOAT_EQ(model.ConversionTables[0].values[0], 120.0f);
    EXPECT_EQ(model.Item(3).Units, "psi");
}

// Numbers no cast can hold, or bit positions past a raw value, refuse their row by name;
// a table over the whole integer range fills its 256 entries by the true slope.
const char* const kDamagedData = R"sql(
CREATE TABLE SystemID (SystemID INTEGER, IDTag TEXT, Access INTEGER, TCBlinkCode INTEGER,
  TCFreezeFrame INTEGER, TCStatus INTEGER, TCCount INTEGER, TCTimeStamp INTEGER, Other INTEGER,
  Description TEXT);
INSERT INTO SystemID VALUES (-9.2e18, 'Huge', 1, 0, 0, 0, 0, 0, 0, ''),
  (7, 'ME744-11', 1, 0, 0, 0, 0, 0, 70000, ''), (8, 'Fine', 1, 0, 0, 0, 0, 0, 0, '');
CREATE TABLE RequestMap (VehicleID INTEGER, RequestID INTEGER);
INSERT INTO RequestMap VALUES (1, 10), (1, 11), (1, 12), (1, 13), (1, 14), (1, 15), (1, 16);
INSERT INTO Requests VALUES
  (10, 'Wide', 'RAM', 3e9, 1, 'Equation', NULL, 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0),
  (11, 'Bit64', 'RAM', 1, 1, 'Bitmap', NULL, 64, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0),
  (12, 'BitNegative', 'RAM', 1, 1, 'Bitmap', NULL, -1, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0),
  (13, 'StepBit', 'RAM', 1, 1, 'Equation', NULL, 0, '', '', 0, 1, 0, 1, 2, 32, 1, 0, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0),
  (14, 'Far', 'RAM', 1, 1e300, 'Equation', NULL, 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0),
  (15, 'Coolant', 'RAM', 1, 1, 'Table', 'WideTable', 31, '', '', 0, 1, 0, 1, 2, 31, 1, 0, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0),
  (16, 'Spaced', 'RAM', 1, 2, 'Table', 'SpacedTable', 0, '', '', 0, 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 1, 0, 0, NULL, NULL, 0, 0);
CREATE TABLE WideTable (Data INTEGER, Value REAL);
INSERT INTO WideTable VALUES (-2147483648, 0), (2147483647, 100);
CREATE TABLE SpacedTable (Data INTEGER, Value REAL);
INSERT INTO SpacedTable VALUES (-9e18, 0), (-10, 0), (10, 20), (300, 20), (1e300, 1);
CREATE TABLE TCs (VehicleID INTEGER, Phrase TEXT, CSTag TEXT, PCode TEXT, BlinkCode TEXT,
  DetailTag TEXT, WDFileName TEXT, ChartID TEXT, ManualLink TEXT);
)sql";

TEST(ItemLoad, RefusesRowsWithNumbersOutOfRangeAndNamesThem) {
    DiagDatabase db;
    DiagLoader::Load(DiagLoader::BuildImage({testing::RequestsSchema(), kDamagedData}), db, true);
    ItemModel model;
    model.LoadSystemTable(db);
    // The Huge row's SystemID does not fit a 32-bit int, so that system is refused with a message
    // naming it; the other two load.
    ASSERT_EQ(model.Systems.size(), 2u);
    EXPECT_EQ(
        model.LoadProblems,
        (std::vector<std::string>{"System Huge refused: SystemID -9200000000000000000 is outside "
                                  "-2147483648 to 2147483647"}));
    RecordingRegistrar server;
    model.LoadRequestItems(db, 1, server, true, TextTable());
    // Table messages come before item messages; each refused item is skipped and named with its
    // column, its value and the allowed range.
    const std::vector<std::string> expected{
        "Table SpacedTable: point -9000000000000000000 left out, outside the range",
        "Table SpacedTable: point 1e+300 left out, outside the range",
        "Item Wide refused: DataBytes 3000000000 is outside 0 to 255",
        "Item Bit64 refused: BitPos 64 is outside 0 to 31",
        "Item BitNegative refused: BitPos -1 is outside 0 to 31",
        "Item StepBit refused: TwoStepBit 32 is outside 0 to 31",
        "Item Far refused: AddressLow 1e+300 is outside -2147483648 to 2147483647"};
    EXPECT_EQ(model.LoadProblems, expected);
    // Coolant passes with BitPos 31 and TwoStepBit 31 and brings its selector, and Spaced passes
    // too; the selector comes first, so Item(1) is the selector with bit 31.
    ASSERT_EQ(model.Items->size(), 3u) << "the two-step table item, its selector, Spaced";
    EXPECT_EQ(model.Item(1).BitPos, 31);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(model.Item(k).ReqID, k);

    ASSERT_EQ(model.ConversionTables.size(), 2u);
    // WideTable maps -2147483648..2147483647 onto 0..100: entry 5 lies 2147483653 above the low
    // point, times 100 / 4294967295, just over 50.
    const auto& wide = model.ConversionTables[0].values;
    EXPECT_NEAR(wide[5], 50.0f, 1e-4f) << "2.1e11 when the span overflowed";
    EXPECT_NEAR(wide[255], 50.0f, 1e-4f);
    // Spaced keeps (-10, 0), (10, 20) and (300, 20): entry 0 is halfway between the first two, 10;
    // entry 5 is 15; entry 255 lies on the flat part, 20.
    const auto& spaced = model.ConversionTables[1].values;
    EXPECT_FLOAT_EQ(spaced[0], 10.0f);
    EXPECT_FLOAT_EQ(spaced[5], 15.0f);
    EXPECT_FLOAT_EQ(spaced[255], 20.0f);
}

// Vehicle 2 maps only RPM and has no TCs rows; FindCodeByPCode then returns 0, unlike the -1 that
// FindCodeByText gives for no match.
TEST_F(Items, VehicleWithoutCodesHasNone) {
    model.LoadRequestItems(db, 2, server, true, texts);
    EXPECT_EQ(model.Items->size(), 1u);
    EXPECT_FALSE(model.HasTroubleCodes());
    EXPECT_EQ(model.FindCodeByPCode("P0123"), 0);
}

} // namespace
} // namespace tolvar
