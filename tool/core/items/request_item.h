// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tolvar {

// One data item of the selected vehicle: where it lives in the ECU, how its raw value
// becomes an engineering value, and its state on the screens.
struct RequestItem {
    int32_t SystemID = 0;
    std::string tag;
    std::string cType; // "RAM", "RTC", "GROUP", "TWOSTEP", …
    int32_t ReqID = 0; // position in the item list = the comm server's item number
    int16_t DataBytes = 0;
    int32_t AddressLow = 0;
    std::string ConversionType;
    std::string ConversionName;
    int32_t BitPos = 0;
    std::string EnglishUnits;
    std::string MetricUnits;
    std::string Units;
    bool Signed = false;
    double Multiplier = 0;
    double offset = 0;
    bool TwoStepConversion = false;
    int32_t TwoStepByte = 0;
    int16_t TwoStepBit = 0;
    double Multiplier2 = 0;
    double Offset2 = 0;
    bool UseSecondConversion = false;
    bool Requested = false;
    int32_t LastTimeStamp = 0;
    int16_t ID = 0;
    bool Displayed = false;
    float GraphHigh = 0;
    float GraphLow = 0;
    bool DataGrid = false;
    bool SensorData = false;
    bool FreezeFrame = false;
    std::string TransText;
    std::string FormatString;
    std::string GroupItems;
    bool InGrid = false;
    bool DefaultGrid = false;
    bool ManufOnly = false;
};

struct SystemInfo {
    int32_t SystemID = 0;
    std::string IDTag;
    int16_t Access = 0;
    bool TCBlinkCode = false;
    bool TCStatus = false;
    bool TCFreezeFrame = false;
    bool TCTimeStamp = false;
    bool TCCount = false;
    int32_t Other = 0;
    std::string Description;
};

struct TroubleCodeDef {
    int32_t SystemID = 0;
    std::string Phrase;
    std::string DetailTag;
    std::string PCode;
    std::string BlinkCode;
    int32_t StatusBits = 0;
    std::string CSTag;
    std::string ManualLink;
    std::string WDFileName;
    std::string ChartID;
};

// A raw byte's engineering value, by name.
struct ConversionTable {
    std::string name;
    std::array<float, 256> values{};
};

} // namespace tolvar
