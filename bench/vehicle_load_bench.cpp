// Measures what choosing a vehicle costs the tool's data core: reading and decoding the
// vehicle database file, then loading the largest demo vehicle's items.
#include "item_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main() {
    using namespace tolvar;
    DiagDatabase texts;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/ttext.ddb", texts);
    const TextTable english(texts, "English US");

    // The vehicle with the most mapped items.
    DiagDatabase probe;
    DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", probe);
    int32_t largest = 0;
    int most = -1;
    for (DiagRecordset v = probe.Query("Vehicles"); !v.Eof(); v.MoveNext()) {
        const auto id = static_cast<int32_t>(FieldNumber(v.Field("VehicleID")));
        const auto count = static_cast<int>(
            probe.Query("RequestMap", "VehicleID = " + std::to_string(id)).RecordCount());
        if (count > most) {
            most = count;
            largest = id;
        }
    }

    constexpr int kRuns = 50;
    std::vector<double> open, load;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        DiagDatabase data;
        DiagLoader::LoadFile(TOLVAR_DATA_DIR "/tdata.ddb", data);
        open.push_back(msSince(start));
        start = std::chrono::steady_clock::now();
        ItemModel model;
        model.LoadSystemTable(data);
        model.CurrentSystem = model.FindSystemByID(1);
        NullRegistrar server;
        model.LoadRequestItems(data, largest, server, false, english);
        load.push_back(msSince(start));
    }
    std::sort(open.begin(), open.end());
    std::sort(load.begin(), load.end());
    std::printf("vehicle %d with %d mapped items, %d runs\n", largest, most, kRuns);
    std::printf("open tdata.ddb:      median %.2f ms, worst %.2f ms\n", open[kRuns / 2],
                open.back());
    std::printf("LoadRequestItems:    median %.2f ms, worst %.2f ms\n", load[kRuns / 2],
                load.back());
    std::printf("together:            median %.2f ms (target < 50 ms)\n",
                open[kRuns / 2] + load[kRuns / 2]);
    return 0;
}
