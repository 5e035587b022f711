// SPDX-License-Identifier: GPL-3.0-or-later
#include "items/item_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace tolvar {

namespace {

// Reads the numbers of one row, each within its range; the first one outside names the row
// and the column, and the row is refused.
class RowReader {
public:
    // Keeps a reference to the row, so the recordset must outlive the reader and stay on the same
    // row while it is read.
    RowReader(const DiagRecordset& row, std::string name) : row_(row), name_(std::move(name)) {}

    // Bounds default to T's own range. On a failure only the first problem is kept and 0 is
    // returned, so callers must check Problem() before using any value: DataBytes 300 gives "Item
    // X refused: DataBytes 300 is outside 0 to 255".
    template <typename T>
    T Whole(const char* column, int64_t low = std::numeric_limits<T>::min(),
            int64_t high = std::numeric_limits<T>::max()) {
        const DiagField& field = row_.Field(column);
        const auto number = FieldWhole(field, low, high);
        if (!number) {
            if (problem_.empty())
                problem_ = name_ + " refused: " + column + " " + FieldText(field) + " is outside " +
                           std::to_string(low) + " to " + std::to_string(high);
            return T{};
        }
        return static_cast<T>(*number);
    }
    const std::string& Problem() const { return problem_; }

private:
    const DiagRecordset& row_;
    std::string name_;
    std::string problem_;
};

// A memory read's count byte bounds an item's size; a raw value has 32 bits to test.
constexpr int64_t kMaxDataBytes = 255;
constexpr int64_t kMaxBitPos = 31;

std::string fieldText(const DiagRecordset& rs, const char* column) {
    return FieldText(rs.Field(column));
}

// Sizes are compared first so std::equal never reads past b; the unsigned char casts keep tolower
// defined for bytes above 127.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Only the Whole fields are range-checked; the others take FieldNumber and FieldBool as read. The
// two-step fields are read, and can refuse the row, only when TwoStepConversion is set. ReqID is
// left for the caller.
RequestItem itemFromRow(const DiagRecordset& row, int32_t systemId, RowReader& numbers) {
    RequestItem item;
    item.SystemID = systemId;
    item.tag = fieldText(row, "Tag");
    item.cType = fieldText(row, "Type");
    item.DataBytes = numbers.Whole<int16_t>("DataBytes", 0, kMaxDataBytes);
    item.AddressLow = numbers.Whole<int32_t>("AddressLow");
    item.ConversionType = fieldText(row, "ConversionType");
    item.ConversionName = fieldText(row, "ConversionName");
    item.BitPos = numbers.Whole<int32_t>("BitPos", 0, kMaxBitPos);
    item.Signed = FieldBool(row.Field("SignedValue"));
    item.Multiplier = FieldNumber(row.Field("Multiplier"));
    item.offset = FieldNumber(row.Field("Offset"));
    item.TwoStepConversion = FieldBool(row.Field("TwoStepConversion"));
    item.ManufOnly = FieldBool(row.Field("ManufOnly"));
    if (item.TwoStepConversion) {
        item.TwoStepByte = numbers.Whole<int32_t>("TwoStepByte");
        item.TwoStepBit = numbers.Whole<int16_t>("TwoStepBit", 0, kMaxBitPos);
    }
    return item;
}

} // namespace

// A null field is false and a non-text field is true unless 0. Text must be read whole by strtod:
// "1.5" and " 1" are true, while "0", "1 ", "abc" and "" are false.
bool FieldBool(const DiagField& field) {
    if (!field)
        return false;
    if (!std::holds_alternative<std::string>(*field))
        return FieldNumber(field) != 0;
    const std::string& text = std::get<std::string>(*field);
    if (equalNoCase(text, "True") || equalNoCase(text, "Yes"))
        return true;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && number != 0;
}

// Systems and LoadProblems are cleared first, so each load replaces the last one's lists; the flag
// columns are read only after all three numbers pass.
void ItemModel::LoadSystemTable(const DiagDatabase& data) {
    DiagRecordset rows = data.Query("SystemID");
    rows.Sort("SystemID ASC");
    Systems.clear();
    LoadProblems.clear();
    for (; !rows.Eof(); rows.MoveNext()) {
        SystemInfo s;
        s.IDTag = fieldText(rows, "IDTag");
        RowReader numbers(rows, "System " + s.IDTag);
        s.SystemID = numbers.Whole<int32_t>("SystemID");
        s.Access = numbers.Whole<int16_t>("Access");
        s.Other = numbers.Whole<int32_t>("Other");
        if (!numbers.Problem().empty()) {
            LoadProblems.push_back(numbers.Problem());
            continue;
        }
        s.TCBlinkCode = FieldBool(rows.Field("TCBlinkCode"));
        s.TCFreezeFrame = FieldBool(rows.Field("TCFreezeFrame"));
        s.TCStatus = FieldBool(rows.Field("TCStatus"));
        s.TCCount = FieldBool(rows.Field("TCCount"));
        s.TCTimeStamp = FieldBool(rows.Field("TCTimeStamp"));
        s.Description = fieldText(rows, "Description");
        Systems.push_back(std::move(s));
    }
}

// The 256 values are zeroed first, so a table with fewer than two valid points stays all 0. Points
// arrive in ascending Data; a Data outside half the int64 range is left out and named.
void ItemModel::BuildConversionTable(const DiagDatabase& data, ConversionTable& table) {
    table.values.fill(0);
    DiagRecordset rows = data.Query(table.name);
    rows.Sort("Data ASC");
    struct Point {
        int64_t data;
        double value;
    };
    std::vector<Point> points;
    for (; !rows.Eof(); rows.MoveNext()) {
        const auto raw = FieldWhole(rows.Field("Data"), std::numeric_limits<int64_t>::min() / 2,
                                    std::numeric_limits<int64_t>::max() / 2);
        if (!raw) {
            LoadProblems.push_back("Table " + table.name + ": point " +
                                   FieldText(rows.Field("Data")) + " left out, outside the range");
            continue;
        }
        points.push_back({*raw, static_cast<float>(FieldNumber(rows.Field("Value")))});
    }
    if (points.size() < 2)
        return;
    // Only the 256 raw values are filled, whatever the table's span; a later point of equal
    // Data wins, as in a walk over the points in order. Halved bounds keep b - a in range.
    constexpr int64_t kLast = 255;
    auto set = [&table](int64_t index, double value) {
        if (index >= 0 && index <= kLast)
            table.values[static_cast<std::size_t>(index)] = static_cast<float>(value);
    };
    // Linear fill between neighbours: points (0,0) and (10,100) give index 5 = 0 + 100*5/10 = 50.
    // A point outside 0..255 still sets the slope: (-10,0) and (10,20) give index 0 = 10. For two
    // points of equal Data the inner loop does not run, so the division never sees 0.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const Point& a = points[k];
        const Point& b = points[k + 1];
        set(a.data, a.value);
        // Starting at 0 skips indexes below the table, and the i <= kLast test ends the walk at
        // its top.
        for (int64_t i = std::max<int64_t>(a.data + 1, 0); i < b.data && i <= kLast; ++i)
            set(i, a.value + (b.value - a.value) * static_cast<double>(i - a.data) /
                                 static_cast<double>(b.data - a.data));
    }
    set(points.back().data, points.back().value);
}

// Order matters: conversion tables for this vehicle's table-type requests first, then the items,
// then the trouble codes. LoadProblems is cleared here too, so it reports only this load.
// CurrentSystem must already be set, since every item and code takes its SystemID.
void ItemModel::LoadRequestItems(const DiagDatabase& data, int32_t vehicleId, ItemRegistrar& server,
                                 bool metricUnits, const TextTable& texts) {
    const std::string vehicle = "VehicleID = " + std::to_string(vehicleId);
    DiagRecordset map = data.Query("RequestMap", vehicle);

    ConversionTables.clear();
    LoadProblems.clear();
    DiagRecordset tableRequests = data.Query("Requests", "ConversionType = Table");
    for (; !tableRequests.Eof(); tableRequests.MoveNext()) {
        // Each lookup rewinds the map before Find; a request absent from this vehicle's map leaves
        // Eof set and is skipped.
        map.MoveFirst();
        map.Find("RequestID = " + FieldText(tableRequests.Field("RequestID")), 1);
        if (map.Eof())
            continue;
        ConversionTable table;
        table.name = fieldText(tableRequests, "ConversionName");
        BuildConversionTable(data, table);
        ConversionTables.push_back(std::move(table));
    }

    DiagRecordset requests = data.Query("Requests");
    // The comm server's old items, the saved items and the old item list are all dropped before
    // any new item is registered.
    server.ClearItems();
    SavedItems.reset();
    Items.emplace();
    Items->reserve(map.RecordCount());
    const int32_t systemId = CurrentSystem.SystemID;
    int k = 0;
    for (map.MoveFirst(); !map.Eof(); map.MoveNext()) {
        requests.MoveFirst();
        requests.Find("RequestID = " + FieldText(map.Field("RequestID")), 1);
        if (requests.Eof())
            continue;
        RowReader numbers(requests, "Item " + fieldText(requests, "Tag"));
        RequestItem item = itemFromRow(requests, systemId, numbers);
        if (!numbers.Problem().empty()) {
            LoadProblems.push_back(numbers.Problem());
            continue;
        }
        // Refused rows take no number. A plain item gets the next k; a two-step item takes two,
        // with its selector at k-1 pushed first, so each list position equals its ReqID: plain,
        // then two-step, gives 1, then selector 2 and item 3.
        ++k;
        item.ReqID = k;
        std::optional<RequestItem> selector;
        if (item.TwoStepConversion) {
            item.ReqID = k + 1;
            item.Multiplier2 = FieldNumber(requests.Field("Multiplier2"));
            item.Offset2 = FieldNumber(requests.Field("Offset2"));
            ++k;
            selector.emplace();
            selector->cType = "TWOSTEP";
            selector->tag = item.tag + "_2";
            selector->AddressLow = item.TwoStepByte;
            selector->BitPos = item.TwoStepBit;
            selector->DataBytes = 1;
            selector->SystemID = item.SystemID;
            selector->ReqID = k - 1;
            selector->ID = -1;
        }
        // GraphHigh and GraphLow are set only when the field is not null, so otherwise the item
        // keeps its defaults.
        if (requests.Field("GraphHigh"))
            item.GraphHigh = static_cast<float>(FieldNumber(requests.Field("GraphHigh")));
        if (requests.Field("GraphLow"))
            item.GraphLow = static_cast<float>(FieldNumber(requests.Field("GraphLow")));
        item.DataGrid = FieldBool(requests.Field("DataGrid"));
        item.SensorData = FieldBool(requests.Field("SensorData"));
        item.FreezeFrame = FieldBool(requests.Field("FreezeFrame"));
        item.FormatString = fieldText(requests, "FormatString");
        item.EnglishUnits = fieldText(requests, "EnglishUnits");
        item.MetricUnits = fieldText(requests, "MetricUnits");
        item.Units = metricUnits ? item.MetricUnits : item.EnglishUnits;
        item.TransText = texts.Translate(item.tag);

        // Only data-grid or RAM items, and RTC items as 3 fault bytes, are registered under their
        // number k, and a two-step selector byte only in the first case; every other item is
        // listed but not polled.
        if (item.DataGrid || item.cType == "RAM") {
            if (selector)
                server.AddItem(static_cast<int16_t>(k - 1), item.TwoStepByte, 1, eculink::ecuData);
            server.AddItem(static_cast<int16_t>(k), item.AddressLow, item.DataBytes,
                           eculink::ecuData);
        } else if (item.cType == "RTC") {
            server.AddItem(static_cast<int16_t>(k), item.AddressLow, 3, eculink::ecuFaults);
        }
        if (item.cType == "GROUP")
            item.GroupItems = fieldText(requests, "GroupList");
        item.DefaultGrid = FieldBool(requests.Field("DefaultGrid"));
        if (selector)
            Items->push_back(std::move(*selector));
        Items->push_back(std::move(item));
    }

    // A vehicle with no code rows leaves TroubleCodes empty, so HasTroubleCodes() is false and the
    // code lookups return their "none" values.
    TroubleCodes.reset();
    DiagRecordset codes = data.Query("TCs", vehicle);
    if (codes.RecordCount() == 0)
        return;
    TroubleCodes.emplace();
    for (; !codes.Eof(); codes.MoveNext()) {
        TroubleCodeDef code;
        code.SystemID = systemId;
        code.Phrase = fieldText(codes, "Phrase");
        code.CSTag = fieldText(codes, "CSTag");
        code.PCode = fieldText(codes, "PCode");
        code.BlinkCode = fieldText(codes, "BlinkCode");
        code.DetailTag = fieldText(codes, "DetailTag");
        code.WDFileName = fieldText(codes, "WDFileName");
        code.ChartID = fieldText(codes, "ChartID");
        code.ManualLink = fieldText(codes, "ManualLink");
        TroubleCodes->push_back(std::move(code));
    }
}

// Returns the first exact tag match; the pointer is into Items and lasts only until the next
// LoadRequestItems.
RequestItem* ItemModel::FindItemByTag(const std::string& tag) {
    if (!HasItems())
        return nullptr;
    const auto found = std::find_if(Items->begin(), Items->end(),
                                    [&](const RequestItem& i) { return i.tag == tag; });
    return found == Items->end() ? nullptr : &*found;
}

// Only items marked Requested can match, so an unrequested item with the same ID is passed over.
RequestItem* ItemModel::FindItemByID(int16_t id) {
    if (!HasItems())
        return nullptr;
    const auto found = std::find_if(Items->begin(), Items->end(), [&](const RequestItem& i) {
        return i.ID == id && i.Requested;
    });
    return found == Items->end() ? nullptr : &*found;
}

// A default SystemInfo stands for "no such system", in both lookups.
SystemInfo ItemModel::FindSystemByID(int32_t systemId) const {
    for (const auto& s : Systems)
        if (s.SystemID == systemId)
            return s;
    return {};
}

SystemInfo ItemModel::FindSystemByTag(const std::string& idTag) const {
    for (const auto& s : Systems)
        if (equalNoCase(s.IDTag, idTag))
            return s;
    return {};
}

// Positions count from 1 so that 0 can mean "none".
int ItemModel::FindCodeByPCode(const std::string& code) const {
    if (!HasTroubleCodes())
        return 0;
    for (std::size_t i = 0; i < TroubleCodes->size(); ++i)
        if ((*TroubleCodes)[i].PCode == code)
            return static_cast<int>(i + 1);
    return 0;
}

int ItemModel::FindCodeByText(const std::string& text, const TextTable& texts) const {
    if (!HasTroubleCodes())
        return -1;
    for (std::size_t i = 0; i < TroubleCodes->size(); ++i) {
        const auto& code = (*TroubleCodes)[i];
        const std::string phrase = texts.Translate(code.Phrase);
        if (phrase == text || phrase + " " + code.PCode == text)
            return static_cast<int>(i + 1);
    }
    return -1;
}

// The list is split at '/'; an entry's code is the text before " @". In "1202 @ t # 3/12021/", tag
// "1202" returns 0, tag "12021" returns the start of the second entry, and "3" matches nothing. An
// empty tag never matches.
std::size_t FindCodeEntry(const std::string& list, const std::string& tag) {
    if (tag.empty())
        return std::string::npos;
    for (std::size_t start = 0; start < list.size();) {
        const auto slash = list.find('/', start);
        const auto end = slash == std::string::npos ? list.size() : slash;
        const std::string_view entry(list.data() + start, end - start);
        const auto at = entry.find(" @");
        // An entry ends at its "/"; an unfinished last one counts only with its time stamp.
        if ((slash != std::string::npos || at != std::string_view::npos) &&
            entry.substr(0, at) == tag)
            return start;
        start = end + 1;
    }
    return std::string::npos;
}

// Each vehicle code appears at most once, in TroubleCodes order, however often the list holds it;
// the "tag/" form is what GotCodes and WithoutLearnCodes read.
std::string MatchCodeTags(const ItemModel& model, const std::string& list) {
    std::string out;
    if (!model.HasTroubleCodes())
        return out;
    for (const TroubleCodeDef& code : *model.TroubleCodes)
        if (FindCodeEntry(list, code.CSTag) != std::string::npos)
            out += code.CSTag + "/";
    return out;
}

} // namespace tolvar
