// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversion/value_conversion.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// The C and kPa rows are plain arithmetic. The bar row ends on an operator and the km/h row calls
// a function, and the tests expect both to leave values unchanged.
const char* const kUnits = R"sql(
CREATE TABLE Units (FromUnits TEXT, ToUnits TEXT, Formula TEXT);
INSERT INTO Units VALUES ('C', 'F', 'C*9/5+32'), ('kPa', 'psi', 'kPa*0.145038'),
  ('bar', 'psi', 'bar*14.5 +'), ('km/h', 'mph', 'sin(km/h)');
)sql";

class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        // The SQL image is loaded unencoded, with true, whereas the database tests pass an
        // Encode'd image without the flag.
        DiagLoader::Load(DiagLoader::BuildImage({kUnits}), db, true);
        ConversionTable table{"Coolant", {}};
        // The Coolant table maps raw 5 to 70; items with type Table find it through
        // ConversionName.
        table.values[5] = 70.0f;
        model.ConversionTables.push_back(table);
    }
    // This makes a one-byte Equation item whose Units starts as the metric unit, so no unit
    // conversion runs until a test sets Units to the English one.
    static RequestItem Equation(double multiplier, double offset, const char* metric = "",
                                const char* english = "") {
        RequestItem item;
        item.ConversionType = "Equation";
        item.Multiplier = multiplier;
        item.offset = offset;
        item.DataBytes = 1;
        item.MetricUnits = metric;
        item.EnglishUnits = english;
        item.Units = metric;
        return item;
    }
    DiagDatabase db;
    ItemModel model;
    std::vector<std::string> reports;
    // Reports are collected so that tests can count how often a broken formula is reported.
    UnitConverter units{db, [this](const std::string& r) { reports.push_back(r); }};
    // Members are built in declaration order, so model and units exist before converter takes
    // them.
    ValueConverter converter{model, units};
};

TEST_F(Conversion, EveryKind) {
    // Items of the other kinds read two data bytes.
    auto kind = [](const char* type, const char* name, int bitPos = 0) {
        RequestItem item;
        item.ConversionType = type;
        item.ConversionName = name;
        item.BitPos = bitPos;
        item.DataBytes = 2;
        return item;
    };
    struct Case {
        RequestItem item;
        RawData raw;
        ShownValue shown;
    };
    // A signed one-byte item reads 0xFF as -1, while the unsigned one reads 255.
    RequestItem signedByte = Equation(1, 0);
    signedByte.Signed = true;
    // The expected 31 is 3 × 10 + 1, the second pair applied to the raw value; applying 3 × 2
    // first would give 61.
    RequestItem twoStep = Equation(2, 0);
    twoStep.Multiplier2 = 10;
    twoStep.Offset2 = 1;
    twoStep.UseSecondConversion = true;
    // 100 × 0.5 − 40 = 10. Bit 3 is set in 8 but not in 7. A missing table or a raw value outside
    // the table gives 0. "414243" is hex for ASCII ABC, while non-hex text gives ERR!. Other kinds
    // return the raw integer.
    const Case cases[] = {
        {signedByte, 0xFF, -1.0},
        {Equation(1, 0), 0xFF, 255.0},
        {Equation(0.5, -40), 100, 10.0},
        {twoStep, 3, 31.0},
        {kind("Bitmap", "", 3), 8, true},
        {kind("Bitmap", "", 3), 7, false},
        {kind("Table", "Coolant"), 5, 70.0},
        {kind("Table", "Missing"), 5, 0.0},
        {kind("Table", "Coolant"), 300, 0.0},
        {kind("RevHex", ""), 0x0A0B0C0D, std::string("DCBA")},
        {kind("Special", "LSC"), 0x2050, int64_t{5}},
        {kind("Special", "LSC"), 0x5000, std::string("ERR!")},
        {kind("Special", "HEX"), 0x0FF, std::string("FF")},
        {kind("Special", "String"), std::string("414243"), std::string("ABC")},
        {kind("Special", "String"), std::string("4142ZZ"), std::string("ERR!")},
        {kind("Special", "String"), std::string("-1+1"), std::string("ERR!")},
        {kind("BCD", "BCD1"), 0x4123, std::string("C0123")},
        {kind("Other", ""), 42, int64_t{42}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(converter.ConvertValue(c.item, c.raw), c.shown)
            << c.item.ConversionType << " " << c.item.ConversionName;
}

TEST_F(Conversion, UsUnitsByFormulaOnlyWhereAFormulaExists) {
    RequestItem coolant = Equation(1, 0, "C", "F");
    // While Units equals the metric unit, the value passes through unchanged.
    EXPECT_EQ(converter.ConvertValue(coolant, 100), ShownValue(100.0));
    coolant.Units = coolant.EnglishUnits;
    // With English units the C row applies: 100 × 9 / 5 + 32 = 212.
    EXPECT_EQ(converter.ConvertValue(coolant, 100), ShownValue(212.0));
    RequestItem speed = Equation(1, 0, "rpm", "RPM");
    speed.Units = "RPM";
    // No Units row converts rpm to RPM, so the value passes through unchanged.
    EXPECT_EQ(converter.ConvertValue(speed, 900), ShownValue(900.0)) << "no Units row";
    RequestItem same = Equation(1, 0, "V", "V");
    same.Units = "V";
    // Equal metric and English units mean no conversion is needed.
    EXPECT_EQ(converter.ConvertValue(same, 12), ShownValue(12.0));
}

TEST_F(Conversion, BrokenOrScriptedFormulasLeaveTheValueAndAreReportedOnce) {
    EXPECT_DOUBLE_EQ(units.ConvertUnits(2, "bar", "psi"), 2);
    // The bar formula fails twice but is reported once; the km/h formula adds the second report.
    EXPECT_DOUBLE_EQ(units.ConvertUnits(2, "bar", "psi"), 2);
    EXPECT_DOUBLE_EQ(units.ConvertUnits(50, "km/h", "mph"), 50);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find("not plain arithmetic"), std::string::npos);
    // 100 × 0.145038 = 14.5038, so a valid row still converts after the broken ones.
    EXPECT_NEAR(units.ConvertUnits(100, "kPa", "psi"), 14.5038, 1e-9);
}

TEST(UnitTable, WithoutItsColumnsConvertsNothingAndSaysSo) {
    // Each column list misnames one column the converter needs, FromUnits in the first and ToUnits
    // in the second.
    for (const char* columns : {"FromUnit TEXT, ToUnits TEXT, Formula TEXT",
                                "FromUnits TEXT, Target TEXT, Formula TEXT"}) {
        DiagDatabase db;
        DiagLoader::Load(DiagLoader::BuildImage({std::string("CREATE TABLE Units (") + columns +
                                                 "); INSERT INTO Units VALUES ('C', 'F', 'C*2');"}),
                         db, true);
        std::vector<std::string> reports;
        UnitConverter units(db, [&](const std::string& r) { reports.push_back(r); });
        EXPECT_DOUBLE_EQ(units.ConvertUnits(10, "C", "F"), 10) << columns;
        EXPECT_DOUBLE_EQ(units.ConvertUnits(10, "C", "F"), 10) << columns;
        // The unreadable table is reported once per converter, even though it was asked twice.
        ASSERT_EQ(reports.size(), 1u) << columns;
        EXPECT_NE(reports[0].find("cannot be read"), std::string::npos) << reports[0];
    }
}

TEST_F(Conversion, DisplayFormats) {
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // A second section formats negatives without a sign, as (5), and a third gives text for zero.
    // -0.01 rounds to "0.0" with no minus, and text such as " rpm" is copied.
    const Case cases[] = {
        {212, "0.0", "212.0"}, {1234.5, "#,##0.00", "1,234.50"}, {0.25, "0", "0"},
        {-5, "0;(0)", "(5)"},  {0, "0;(0);Zero", "Zero"},        {3.14159, "0.000", "3.142"},
        {-0.01, "0.0", "0.0"}, {7, "##0 rpm", "7 rpm"},          {1234567, "#,##0", "1,234,567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.pattern;
    RequestItem item = Equation(1, 0);
    item.FormatString = "0.0";
    // With a FormatString, ConvertValue returns text rather than a number.
    EXPECT_EQ(converter.ConvertValue(item, 12), ShownValue(std::string("12.0")));
}

// Flags read in the screen's language; numbers and texts show as they are everywhere, and
// files keep the words "True" and "False".
TEST(ShownText, FlagsInTheLanguageOfTheTexts) {
    DiagDatabase db;
    DiagLoader::Load(DiagLoader::BuildImage({"CREATE TABLE Deutsch (Tag TEXT, Text TEXT);"
                                             "INSERT INTO Deutsch VALUES ('True', 'Ja'),"
                                             "('False', 'Nein');"}),
                     db, true);
    // The Deutsch table supplies the shown words for True and False.
    const TextTable german(db, "Deutsch");
    const std::pair<ShownValue, const char*> cases[] = {{true, "Ja"},
                                                        {false, "Nein"},
                                                        {1450.0, "1450"},
                                                        {int64_t{7}, "7"},
                                                        {std::string("P1202"), "P1202"}};
    // Only flags are translated. ValueText gives the stored form, which is used here as the
    // failure message.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ShownText(value, german), text) << ValueText(value);
    EXPECT_EQ(ValueText(true), "True");
    EXPECT_EQ(ValueText(false), "False");
}

TEST_F(Conversion, UnitsFollowTheSettingInBothItemLists) {
    model.Items.emplace(1, Equation(1, 0, "C", "F"));
    model.SavedItems = model.Items;
    // false selects English units in both the current and the saved item lists.
    ApplyUnits(model, false);
    EXPECT_EQ(model.Items->front().Units, "F");
    EXPECT_EQ(model.SavedItems->front().Units, "F");
    ApplyUnits(model, true);
    // true turns the current list back to the metric unit.
    EXPECT_EQ(model.Items->front().Units, "C");
}

} // namespace
} // namespace tolvar
