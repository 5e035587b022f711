// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytes.h"
#include "engine_model.h"

#include <cstdint>
#include <span>
#include <string>

namespace ecusim {

using eculink::Bytes;

// The one place that says where each engine value sits in the controllers' frames and
// memory. The simulated controllers build their replies from it, and the tool's demo
// database takes its item addresses from it (`ecusim --layout-sql`).
enum class Signal {
    EngineSpeed,
    CoolantTemp,
    AirTemp,
    Throttle,
    Battery,
    OxygenSensor,
    ManifoldPressure,
    IgnitionAdvance,
    StatusFlags,
    InjectorPulse,
    RunTime,
    CoolingFan,
    IdleAirSteps,
    FreezeFrameCode,
    LearnStatus,
};

struct LayoutField {
    Signal signal;
    const char* name;
    int frame;    // Weber frame 1..2; Kokusan table 0, 1 or 3
    int position; // byte position from 1
    int size;     // bytes
};

enum class LayoutFamily { Weber, Kokusan };

std::span<const LayoutField> LiveDataLayout(LayoutFamily family);

// What a controller adds to the engine's state: the code of its freeze frame, four BCD
// digits (1202 hexadecimal for code 1202).
struct ControllerValues {
    uint16_t freezeFrameCode = 0;
};

// The raw value of a signal as the family stores it (Kokusan keeps run time in hours).
uint32_t RawSignal(Signal signal, const EngineState& state, const ControllerValues& own,
                   LayoutFamily family);

// One frame or table built from the layout, most significant byte first or last.
Bytes BuildFrame(LayoutFamily family, int frame, const EngineState& state,
                 const ControllerValues& own, bool bigEndian);

// Weber memory: frame 1 and frame 2 mirrored, and the calibration id.
constexpr uint32_t kWeberFrame1Memory = 0x0100;
constexpr uint32_t kWeberFrame2Memory = 0x0120;
constexpr uint32_t kWeberCalibrationMemory = 0x0300;
constexpr int kWeberCalibrationSize = 16;
// The Delphi controller's end model and base model, zero-padded texts in its memory.
constexpr uint32_t kDelphiEndModelMemory = 0x0340;
constexpr uint32_t kDelphiBaseModelMemory = 0x0350;
constexpr int kDelphiModelSize = 16;

// The item address the comm server reads a field by: Weber frame items carry the frame in
// bits 16..23 and the position from 1 below; Kokusan table items the offset from 0.
int32_t FrameItemAddress(LayoutFamily family, const LayoutField& field);

// SQL that creates the table "Layout" (Family, Name, Address, Size, MemoryAddress) for
// the database build.
std::string LayoutSql();

} // namespace ecusim
