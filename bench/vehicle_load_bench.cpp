// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what choosing a vehicle costs the tool's data core: reading and decoding the
// vehicle database file, then loading the largest demo vehicle's items (together under
// 50 ms).
#include "items/item_model.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tolvar;

// The demo vehicle with the most mapped items.
int32_t LargestVehicle(const DiagDatabase& data) {
    int32_t largest = 0;
    int64_t most = -1;
    for (DiagRecordset v = data.Query("Vehicles"); !v.Eof(); v.MoveNext()) {
        const auto id = static_cast<int32_t>(FieldNumber(v.Field("VehicleID")));
        const int64_t count =
            data.Query("RequestMap", "VehicleID = " + std::to_string(id)).RecordCount();
        if (count > most) {
            most = count;
            largest = id;
        }
    }
    return largest;
}

void OpenVehicleDatabase(benchmark::State& state) {
    for (auto _ : state) {
        DiagDatabase data;
        DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", data);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(OpenVehicleDatabase)->Unit(benchmark::kMillisecond);

void LoadLargestVehicleItems(benchmark::State& state) {
    DiagDatabase texts;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/ttext.ddb", texts);
    const TextTable english(texts, "English US");
    DiagDatabase data;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", data);
    const int32_t vehicle = LargestVehicle(data);
    for (auto _ : state) {
        ItemModel model;
        model.LoadSystemTable(data);
        model.CurrentSystem = model.FindSystemByID(1);
        NullRegistrar server;
        model.LoadRequestItems(data, vehicle, server, false, english);
        benchmark::DoNotOptimize(model);
    }
    state.SetLabel("vehicle " + std::to_string(vehicle));
}
BENCHMARK(LoadLargestVehicleItems)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
