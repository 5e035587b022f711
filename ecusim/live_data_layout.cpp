// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_data_layout.h"

#include <array>
#include <utility>

namespace ecusim {

namespace {

// Weber frames 1 and 2, positions counted from 1: frame 1 fills bytes 1..10, frame 2 bytes 1..12,
// with the run time in four bytes of seconds.
constexpr std::array kWeberLayout{
    LayoutField{Signal::EngineSpeed, "EngineSpeed", 1, 1, 2},
    LayoutField{Signal::CoolantTemp, "CoolantTemp", 1, 3, 1},
    LayoutField{Signal::AirTemp, "AirTemp", 1, 4, 1},
    LayoutField{Signal::Throttle, "Throttle", 1, 5, 1},
    LayoutField{Signal::Battery, "Battery", 1, 6, 1},
    LayoutField{Signal::OxygenSensor, "OxygenSensor", 1, 7, 1},
    LayoutField{Signal::ManifoldPressure, "ManifoldPressure", 1, 8, 1},
    LayoutField{Signal::IgnitionAdvance, "IgnitionAdvance", 1, 9, 1},
    LayoutField{Signal::StatusFlags, "StatusFlags", 1, 10, 1},
    LayoutField{Signal::InjectorPulse, "InjectorPulse", 2, 1, 2},
    LayoutField{Signal::RunTime, "RunTime", 2, 3, 4},
    LayoutField{Signal::CoolingFan, "CoolingFan", 2, 7, 1},
    LayoutField{Signal::IdleAirSteps, "IdleAirSteps", 2, 8, 1},
    LayoutField{Signal::FreezeFrameCode, "LastFaultCode", 2, 9, 2},
    LayoutField{Signal::LearnStatus, "LearnStatus", 2, 11, 2},
};

// Kokusan tables 0 and 1 hold frame 1 and 2 with the run time in hours (two bytes);
// table 3 is what the keep-alive reads.
constexpr std::array kKokusanLayout{
    LayoutField{Signal::EngineSpeed, "EngineSpeed", 0, 1, 2},
    LayoutField{Signal::CoolantTemp, "CoolantTemp", 0, 3, 1},
    LayoutField{Signal::AirTemp, "AirTemp", 0, 4, 1},
    LayoutField{Signal::Throttle, "Throttle", 0, 5, 1},
    LayoutField{Signal::Battery, "Battery", 0, 6, 1},
    LayoutField{Signal::OxygenSensor, "OxygenSensor", 0, 7, 1},
    LayoutField{Signal::ManifoldPressure, "ManifoldPressure", 0, 8, 1},
    LayoutField{Signal::IgnitionAdvance, "IgnitionAdvance", 0, 9, 1},
    LayoutField{Signal::StatusFlags, "StatusFlags", 0, 10, 1},
    LayoutField{Signal::InjectorPulse, "InjectorPulse", 1, 1, 2},
    LayoutField{Signal::RunTime, "RunTime", 1, 3, 2},
    LayoutField{Signal::CoolingFan, "CoolingFan", 1, 5, 1},
    LayoutField{Signal::IdleAirSteps, "IdleAirSteps", 1, 6, 1},
    LayoutField{Signal::FreezeFrameCode, "LastFaultCode", 1, 7, 2},
    LayoutField{Signal::LearnStatus, "LearnStatus", 1, 9, 2},
    LayoutField{Signal::StatusFlags, "KeepAliveFlags", 3, 1, 1},
    LayoutField{Signal::Battery, "KeepAliveBattery", 3, 3, 1},
};

// The text written into the Family column of the SQL.
const char* familyName(LayoutFamily family) {
    return family == LayoutFamily::Weber ? "Weber" : "Kokusan";
}

} // namespace

// Returns a view of a static array, valid for the life of the program.
std::span<const LayoutField> LiveDataLayout(LayoutFamily family) {
    if (family == LayoutFamily::Weber)
        return kWeberLayout;
    return kKokusanLayout;
}

// Scales engine values to raw bytes. Temperatures gain 40, so -40 °C gives 0; throttle tenths map
// to 0..255, so 1000 gives 255 and 500 gives 127; battery 13800 mV gives 138; advance 100 (10.0°)
// gives (100 + 640) / 5 = 148.
uint32_t RawSignal(Signal signal, const EngineState& e, const ControllerValues& own,
                   LayoutFamily family) {
    switch (signal) {
    case Signal::EngineSpeed:
        return static_cast<uint32_t>(e.rpm);
    case Signal::CoolantTemp:
        return static_cast<uint32_t>(e.coolantC + 40);
    case Signal::AirTemp:
        return static_cast<uint32_t>(e.airC + 40);
    case Signal::Throttle:
        return static_cast<uint32_t>(e.throttlePct10 * 255 / 1000);
    case Signal::Battery:
        return static_cast<uint32_t>(e.batteryMv / 100);
    case Signal::OxygenSensor:
        return static_cast<uint32_t>(e.o2Mv / 5);
    case Signal::ManifoldPressure:
        return static_cast<uint32_t>(e.mapKpa);
    case Signal::IgnitionAdvance:
        return static_cast<uint32_t>((e.timingDeg10 + 640) / 5);
    case Signal::StatusFlags:
        return e.flags;
    case Signal::InjectorPulse:
        return static_cast<uint32_t>(e.injectorUs);
    case Signal::RunTime:
        // The Kokusan run time is whole hours: 7200 s gives 2, and 7199 s gives 1.
        return family == LayoutFamily::Weber ? e.runSeconds : e.runSeconds / 3600;
    case Signal::CoolingFan:
        // The fan reads 1 only above 95 °C; at 95 °C it reads 0.
        return e.coolantC > 95 ? 1u : 0u;
    case Signal::IdleAirSteps:
        // For example, a throttle of 100 tenths (10 %) gives 40 + 5 = 45 steps.
        return static_cast<uint32_t>(40 + e.throttlePct10 / 20);
    case Signal::FreezeFrameCode:
        return own.freezeFrameCode;
    case Signal::LearnStatus:
        // Learn cell 2 (bits 4..7) counts the idle air adaption, 0..15.
        return 0x2000u | ((static_cast<uint32_t>(e.throttlePct10 / 20) & 0x0Fu) << 4);
    }
    // Reached only for a value outside the enum.
    return 0;
}

// Grows the output to the end of each matching field and fills gaps with zeros; for example,
// Kokusan table 3 gives three bytes with byte 2 left 0. A frame with no fields gives empty bytes.
Bytes BuildFrame(LayoutFamily family, int frame, const EngineState& state,
                 const ControllerValues& own, bool bigEndian) {
    Bytes out;
    for (const LayoutField& field : LiveDataLayout(family)) {
        if (field.frame != frame)
            continue;
        const std::size_t end = static_cast<std::size_t>(field.position - 1 + field.size);
        if (out.size() < end)
            out.resize(end, '\0');
        const uint32_t value = RawSignal(field.signal, state, own, family);
        for (int i = 0; i < field.size; ++i) {
            // Keeps only the field's low bytes. For a 2-byte value 0x1234, big-endian order writes
            // 12 34 and the other order 34 12.
            const int shift = bigEndian ? 8 * (field.size - 1 - i) : 8 * i;
            out[static_cast<std::size_t>(field.position - 1 + i)] =
                static_cast<char>((value >> shift) & 0xFF);
        }
    }
    return out;
}

int32_t FrameItemAddress(LayoutFamily family, const LayoutField& field) {
    // Weber keeps the 1-based position and Kokusan uses the 0-based offset. For RunTime, Weber
    // frame 2 position 3 gives 2<<16|3 = 131075, and Kokusan table 1 position 3 gives 1<<16|2 =
    // 65538.
    const int position = family == LayoutFamily::Weber ? field.position : field.position - 1;
    return field.frame << 16 | position;
}

// Writes one row for each layout field of both families, then the calibration id and the two
// Delphi model rows. Kokusan rows have MemoryAddress 0.
std::string LayoutSql() {
    std::string sql = "-- Generated by ecusim --layout-sql: where each value sits.\n"
                      "CREATE TABLE Layout (Family TEXT, Name TEXT, Address INTEGER, "
                      "Size INTEGER, MemoryAddress INTEGER);\n";
    for (LayoutFamily family : {LayoutFamily::Weber, LayoutFamily::Kokusan}) {
        for (const LayoutField& field : LiveDataLayout(family)) {
            // Memory reads are asked for with the negated address (Weber frame mirrors).
            int64_t memory = 0;
            // The address is the mirror's base plus the 0-based offset: Weber frame 2 position 3
            // gives 0x0120 + 2 = 290, stored as -290.
            if (family == LayoutFamily::Weber)
                memory = -static_cast<int64_t>(
                    (field.frame == 1 ? kWeberFrame1Memory : kWeberFrame2Memory) +
                    static_cast<uint32_t>(field.position - 1));
            sql.append("INSERT INTO Layout VALUES ('")
                .append(familyName(family))
                .append("', '")
                .append(field.name)
                .append("', ")
                .append(std::to_string(FrameItemAddress(family, field)))
                .append(", ")
                .append(std::to_string(field.size))
                .append(", ")
                .append(std::to_string(memory))
                .append(");\n");
        }
    }
    // Here the negated memory address serves as both the item address and the memory address:
    // 0x0300 gives -768 in both columns.
    sql.append("INSERT INTO Layout VALUES ('Weber', 'CalibrationId', ")
        .append(std::to_string(-static_cast<int64_t>(kWeberCalibrationMemory)))
        .append(", ")
        .append(std::to_string(kWeberCalibrationSize))
        .append(", ")
        .append(std::to_string(-static_cast<int64_t>(kWeberCalibrationMemory)))
        .append(");\n");
    // The Delphi texts go under the family 'Weber' in the same way, as -832 and -848, each 16
    // bytes.
    for (const auto& [name, address] : {std::pair{"DelphiEndModel", kDelphiEndModelMemory},
                                        std::pair{"DelphiBaseModel", kDelphiBaseModelMemory}})
        sql.append("INSERT INTO Layout VALUES ('Weber', '")
            .append(name)
            .append("', ")
            .append(std::to_string(-static_cast<int64_t>(address)))
            .append(", ")
            .append(std::to_string(kDelphiModelSize))
            .append(", ")
            .append(std::to_string(-static_cast<int64_t>(address)))
            .append(");\n");
    return sql;
}

} // namespace ecusim
