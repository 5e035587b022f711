// Measures ConvertValue for an Equation item shown in US units, its formula compiled once.
#include "value_conversion.h"

#include <chrono>
#include <cstdio>

int main() {
    using namespace tolvar;
    DiagDatabase db;
    DiagLoader::Load(DiagLoader::BuildImage({"CREATE TABLE Units (FromUnits TEXT, ToUnits TEXT, "
                                             "Formula TEXT); INSERT INTO Units VALUES "
                                             "('C', 'F', 'C*9/5+32');"}),
                     db, true);
    ItemModel model;
    UnitConverter units(db);
    ValueConverter converter(model, units);
    RequestItem item;
    item.ConversionType = "Equation";
    item.Multiplier = 1;
    item.offset = -40;
    item.DataBytes = 1;
    item.MetricUnits = "C";
    item.EnglishUnits = "F";
    item.Units = "F";

    constexpr int kValues = 2'000'000;
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kValues; ++i)
        sum += std::get<double>(converter.ConvertValue(item, i & 0xFF));
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kValues;
    std::printf("ConvertValue, Equation in US units: %.1f ns per value (target < 1000 ns; "
                "checksum %.0f)\n",
                ns, sum);
    return 0;
}
