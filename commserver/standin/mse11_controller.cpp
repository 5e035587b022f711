// SPDX-License-Identifier: GPL-3.0-or-later
#include "mse11_controller.h"

#include <algorithm>
#include <cmath>

namespace eculink {

namespace {

// The engine's warm-up after a start, in seconds: the after-start phase ends, the lambda
// heater is warm, the probe is ready, the fuel control closes its loop.
constexpr double kAfterStartEnds = 8;
// These are thresholds in seconds since Connect(), compared against runSeconds().
constexpr double kWarmUpEnds = 20;
constexpr double kLambdaReady = 25;
constexpr double kClosedLoop = 30;
// The probe's delay after closed loop, the throttle/speed window's stabilisation and the
// learn itself once both are done.
constexpr double kO2WakeDelay = 15;
// A learn completes once the window has stayed open for kRangeDelay + kLearnTime = 35 s.
constexpr double kRangeDelay = 20;
constexpr double kLearnTime = 15;

constexpr double kIdleRpm = 850;
constexpr double kOpenThrottleRpm = 2400;

} // namespace

// The table maps each tag to an address and a width. ValueAt() and ValueOf() scan it linearly and
// take the first match.
const std::vector<StandInField>& Mse11Controller::Layout() {
    static const std::vector<StandInField> fields = {
        {"RPM", 0x0100, 2},
        {"CoolantTemp", 0x0102, 1},
        {"Throttle", 0x0103, 1},
        {"Battery", 0x0104, 1},
        {"AfterStrtFlg", 0x0110, 1},
        {"STEFlag", 0x0111, 1},
        {"ClosedLoop", 0x0112, 1},
        {"LamWarmUp", 0x0113, 1},
        {"AutoLearnOutOfRange", 0x0114, 1},
        {"DK1RPMRangeDelay", 0x0115, 1},
        {"O2WakeDelay", 0x0116, 1},
        {"AutoLearnDone", 0x0117, 1},
    };
    return fields;
}

const std::vector<Mse11Controller::TextField>& Mse11Controller::IdentificationLayout() {
    using namespace std::string_view_literals;
    // The sv literals keep embedded zero bytes as part of the text, which a plain C string would
    // cut off at the first zero.
    static const std::vector<TextField> fields = {
        {"ECU1.1Name", 0x0200, "MSE 1.1 OUTBOARD"sv},
        {"ECU1.1PartNum", 0x0210, "0261.S04.115"sv},
        {"ECU1.1SerialNum", 0x0220, "\x02TW115-00731\0\0\0"sv},
        {"ECU1.1CRC", 0x0230, "3FA9C2E1"sv},
    };
    return fields;
}

// Only an exact field start address matches; an address inside a text returns nullopt.
std::optional<std::string> Mse11Controller::TextAt(int32_t address) const {
    for (const TextField& field : IdentificationLayout())
        if (address == field.address)
            return std::string(field.text);
    return std::nullopt;
}

void Mse11Controller::Connect(int64_t nowMs) {
    // learned() is evaluated against the old start and window before they are reset, so a learn
    // finished by now stays kept. The pending command is then forgotten and the throttle counts as
    // closed at nowMs.
    learnedForGood_ = learned(nowMs);
    startMs_ = nowMs;
    commandMs_.reset();
    throttleOpen_ = false;
    throttleClosedMs_ = nowMs;
}

// Only the learn command is accepted. The first command's time is kept, so repeating the command
// does not restart a pending window.
bool Mse11Controller::Command(int16_t command, int64_t nowMs) {
    if (command != kLearnCommand)
        return false;
    if (!commandMs_)
        commandMs_ = nowMs;
    return true;
}

void Mse11Controller::SetThrottleOpen(bool open, int64_t nowMs) {
    if (open == throttleOpen_)
        return;
    // The learn state is captured with the window as it was before the change, because opening the
    // throttle ends the window.
    learnedForGood_ = learned(nowMs);
    throttleOpen_ = open;
    if (!open)
        throttleClosedMs_ = nowMs;
}

double Mse11Controller::runSeconds(int64_t nowMs) const {
    return static_cast<double>(nowMs - startMs_) / 1000.0;
}

std::optional<double> Mse11Controller::windowSeconds(int64_t nowMs) const {
    // There is no window before a command or while the throttle is open. Otherwise it opens at the
    // latest of three times: the command, 30 s after start, and the last throttle close. For
    // example, with start at 0, the command at 10 s and a close at 40 s, the window opens at 40 s
    // and the learn completes at 75 s.
    if (!commandMs_ || throttleOpen_)
        return std::nullopt;
    const int64_t opens =
        std::max({*commandMs_, startMs_ + static_cast<int64_t>(kClosedLoop * 1000),
                  throttleClosedMs_.value_or(startMs_)});
    if (nowMs < opens)
        return std::nullopt;
    return static_cast<double>(nowMs - opens) / 1000.0;
}

bool Mse11Controller::learned(int64_t nowMs) const {
    const auto window = windowSeconds(nowMs);
    // learnedForGood_ is sticky; the window test covers a learn that has completed since the flag
    // was last set.
    return learnedForGood_ || (window && *window >= kRangeDelay + kLearnTime);
}

double Mse11Controller::value(const std::string& name, int64_t nowMs) const {
    const double t = runSeconds(nowMs);
    const auto window = windowSeconds(nowMs);
    if (name == "RPM")
        return throttleOpen_ ? kOpenThrottleRpm : kIdleRpm + std::round(15 * std::sin(t));
    if (name == "CoolantTemp") // degrees Celsius + 40
        return 40 + 20 + std::min(t, 60.0);
    if (name == "Throttle")
        return throttleOpen_ ? 35 : 2;
    if (name == "Battery") // tenths of a volt
        return 138;
    if (name == "AfterStrtFlg")
        return t < kAfterStartEnds ? 1 : 0;
    if (name == "STEFlag")
        return t < kLambdaReady ? 1 : 0;
    if (name == "ClosedLoop")
        return t >= kClosedLoop ? 1 : 0;
    if (name == "LamWarmUp")
        return t < kWarmUpEnds ? 1 : 0;
    if (name == "AutoLearnOutOfRange")
        return throttleOpen_ ? 1 : 0;
    if (name == "DK1RPMRangeDelay")
        return window ? std::max(0.0, std::ceil(kRangeDelay - *window)) : kRangeDelay;
    if (name == "O2WakeDelay")
        return std::clamp(std::ceil(kClosedLoop + kO2WakeDelay - t), 0.0, kO2WakeDelay);
    if (name == "AutoLearnDone")
        return learned(nowMs) ? 1 : 0;
    // This is reached only for a tag that has no case above.
    return 0;
}

std::optional<double> Mse11Controller::ValueOf(const std::string& name, int64_t nowMs) const {
    for (const StandInField& field : Layout())
        if (name == field.name)
            return value(name, nowMs);
    return std::nullopt;
}

std::optional<double> Mse11Controller::ValueAt(int32_t address, int64_t nowMs) const {
    for (const StandInField& field : Layout())
        if (address == field.address)
            return value(field.name, nowMs);
    return std::nullopt;
}

std::string Mse11Controller::StoredCodes() const {
    // Only the sticky flag is read here, and it is set at Connect() or a throttle change. Codes
    // therefore stay listed after the window completes until one of those calls happens, or until
    // ClearCodes().
    if (learnedForGood_ || codesCleared_)
        return "";
    return "02151E/02111E/";
}

std::string Mse11Controller::FaultList(int64_t nowMs) const {
    // The seconds are whole, by integer division. Each "code/" entry becomes "C" + code + stamp:
    // codes "A/B/" at 5300 ms give "CA @5#1/CB @5#1/". Text after the last slash is dropped.
    const std::string stamp = " @" + std::to_string(nowMs / 1000) + "#1/";
    std::string list;
    const std::string codes = StoredCodes();
    for (std::size_t start = 0, end; (end = codes.find('/', start)) != std::string::npos;
         start = end + 1)
        list.append("C").append(codes, start, end - start).append(stamp);
    return list;
}

} // namespace eculink
