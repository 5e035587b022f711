// SPDX-License-Identifier: GPL-3.0-or-later
// Measures ConvertValue for an Equation item shown in US units, its formula compiled once
// (target under 1 µs a value).
#include "conversion/value_conversion.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ConvertEquationInUsUnits(benchmark::State& state) {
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
    item.MetricUnits = std::string("C");
    item.EnglishUnits = std::string("F");
    item.Units = item.EnglishUnits;
    int32_t raw = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter.ConvertValue(item, raw));
        raw = (raw + 1) & 0xFF;
    }
}
BENCHMARK(ConvertEquationInUsUnits);

} // namespace

BENCHMARK_MAIN();
