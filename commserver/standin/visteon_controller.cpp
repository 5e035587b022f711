// SPDX-License-Identifier: GPL-3.0-or-later
#include "visteon_controller.h"

#include <algorithm>
#include <cmath>

namespace eculink {

namespace {

// Raw values as the controller keeps them: temperatures in degrees Celsius + 40, voltages
// of the battery and engine hours in tenths.
constexpr double kTemperatureOffset = 40;
constexpr double kRatedRpm = 3600;
constexpr double kEngineHoursAtStart = 12104; // 1210.4 h
// The coolant warms from 60 °C to its running 92 °C over the first minutes.
constexpr double kColdCoolant = 60;
constexpr double kWarmCoolant = 92;
constexpr double kWarmUpSeconds = 180;

// The stored codes (BCD) and the freeze frame stored with the current one.
constexpr int kOverTemperatureCode = 0x0217;
constexpr const char* kStoredCodes = "C0217 @1204.3 h#1/H0562 @873.1 h#3/";
struct Stored {
    const char* name;
    double raw;
};
constexpr Stored kFreezeFrame[] = {
    {"FreezeFrameCode", kOverTemperatureCode},
    {"FFEngineSpeed", 3588},
    {"FFCoolantTemp", 118 + kTemperatureOffset},
    {"FFBattery", 136},
    {"FFOutputVoltage", 229},
    {"FFOutputFrequency", 59},
    {"FFGenLoad", 96},
    {"FFEngineHours", 12043},
};

} // namespace

const std::vector<StandInField>& VisteonController::Layout() {
    static const std::vector<StandInField> fields = {
        {"EngineSpeed", 0x0200, 2},       {"CoolantTemp", 0x0202, 1},
        {"Battery", 0x0203, 1},           {"OutputVoltage", 0x0204, 2},
        {"OutputFrequency", 0x0206, 1},   {"GenLoad", 0x0207, 1},
        {"EngineHours", 0x0208, 2},       {"FreezeFrameCode", 0x0300, 2},
        {"FFEngineSpeed", 0x0302, 2},     {"FFCoolantTemp", 0x0304, 1},
        {"FFBattery", 0x0305, 1},         {"FFOutputVoltage", 0x0306, 2},
        {"FFOutputFrequency", 0x0308, 1}, {"FFGenLoad", 0x0309, 1},
        {"FFEngineHours", 0x030A, 2},
    };
    return fields;
}

std::optional<double> VisteonController::value(const std::string& name, int64_t nowMs) const {
    const double t = static_cast<double>(nowMs - startMs_) / 1000.0;
    if (name == "EngineSpeed")
        return kRatedRpm + std::round(8 * std::sin(t));
    if (name == "CoolantTemp")
        return kTemperatureOffset + kColdCoolant +
               std::round((kWarmCoolant - kColdCoolant) * std::min(t / kWarmUpSeconds, 1.0));
    if (name == "Battery")
        return 138;
    if (name == "OutputVoltage")
        return 240 + std::round(2 * std::sin(t / 3));
    if (name == "OutputFrequency")
        return 60;
    if (name == "GenLoad")
        return 45 + std::round(5 * std::sin(t / 7));
    if (name == "EngineHours")
        return kEngineHoursAtStart + std::floor(t / 360);
    // The freeze frame: nothing once the codes are cleared.
    for (const Stored& stored : kFreezeFrame)
        if (name == stored.name)
            return cleared_ ? std::nullopt : std::optional<double>(stored.raw);
    return std::nullopt;
}

std::optional<double> VisteonController::ValueAt(int32_t address, int64_t nowMs) const {
    for (const StandInField& field : Layout())
        if (address == field.address)
            return value(field.name, nowMs);
    return std::nullopt;
}

std::string VisteonController::FaultList(int64_t) const {
    return cleared_ ? "" : kStoredCodes;
}

} // namespace eculink
