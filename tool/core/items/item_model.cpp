#include "items/item_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tolvar {

namespace {

int32_t fieldInt(const DiagRecordset& rs, const char* column) {
    return static_cast<int32_t>(FieldNumber(rs.Field(column)));
}

std::string fieldText(const DiagRecordset& rs, const char* column) {
    return FieldText(rs.Field(column));
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

RequestItem itemFromRow(const DiagRecordset& row, int32_t systemId) {
    RequestItem item;
    item.SystemID = systemId;
    item.tag = fieldText(row, "Tag");
    item.cType = fieldText(row, "Type");
    item.DataBytes = static_cast<int16_t>(fieldInt(row, "DataBytes"));
    item.AddressLow = fieldInt(row, "AddressLow");
    item.ConversionType = fieldText(row, "ConversionType");
    item.ConversionName = fieldText(row, "ConversionName");
    item.BitPos = fieldInt(row, "BitPos");
    item.Signed = FieldBool(row.Field("SignedValue"));
    item.Multiplier = FieldNumber(row.Field("Multiplier"));
    item.offset = FieldNumber(row.Field("Offset"));
    item.TwoStepConversion = FieldBool(row.Field("TwoStepConversion"));
    item.ManufOnly = FieldBool(row.Field("ManufOnly"));
    return item;
}

} // namespace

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

void ItemModel::LoadSystemTable(const DiagDatabase& data) {
    DiagRecordset rows = data.Query("SystemID");
    rows.Sort("SystemID ASC");
    Systems.clear();
    for (; !rows.Eof(); rows.MoveNext()) {
        SystemInfo s;
        s.TCBlinkCode = FieldBool(rows.Field("TCBlinkCode"));
        s.TCFreezeFrame = FieldBool(rows.Field("TCFreezeFrame"));
        s.TCStatus = FieldBool(rows.Field("TCStatus"));
        s.TCCount = FieldBool(rows.Field("TCCount"));
        s.TCTimeStamp = FieldBool(rows.Field("TCTimeStamp"));
        s.SystemID = fieldInt(rows, "SystemID");
        s.IDTag = fieldText(rows, "IDTag");
        s.Access = static_cast<int16_t>(fieldInt(rows, "Access"));
        s.Other = fieldInt(rows, "Other");
        s.Description = fieldText(rows, "Description");
        Systems.push_back(std::move(s));
    }
}

void ItemModel::BuildConversionTable(const DiagDatabase& data, ConversionTable& table) const {
    table.values.fill(0);
    DiagRecordset points = data.Query(table.name);
    points.Sort("Data ASC");
    if (points.RecordCount() < 2)
        return;
    int a = fieldInt(points, "Data");
    float va = static_cast<float>(FieldNumber(points.Field("Value")));
    points.MoveNext();
    int b = fieldInt(points, "Data");
    float vb = static_cast<float>(FieldNumber(points.Field("Value")));
    auto set = [&table](int index, float value) {
        if (index >= 0 && index <= 255)
            table.values[static_cast<std::size_t>(index)] = value;
    };
    while (!points.Eof()) {
        set(a, va);
        for (int i = a + 1; i < b; ++i)
            set(i, va + (vb - va) * static_cast<float>(i - a) / static_cast<float>(b - a));
        points.MoveNext();
        if (points.Eof()) {
            set(b, vb);
            break;
        }
        a = b;
        va = vb;
        b = fieldInt(points, "Data");
        vb = static_cast<float>(FieldNumber(points.Field("Value")));
    }
}

void ItemModel::LoadRequestItems(const DiagDatabase& data, int32_t vehicleId, ItemRegistrar& server,
                                 bool metricUnits, const TextTable& texts) {
    const std::string vehicle = "VehicleID = " + std::to_string(vehicleId);
    DiagRecordset map = data.Query("RequestMap", vehicle);

    ConversionTables.clear();
    DiagRecordset tableRequests = data.Query("Requests", "ConversionType = Table");
    for (; !tableRequests.Eof(); tableRequests.MoveNext()) {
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
        ++k;
        RequestItem item = itemFromRow(requests, systemId);
        item.ReqID = k;
        std::optional<RequestItem> selector;
        if (item.TwoStepConversion) {
            item.ReqID = k + 1;
            item.TwoStepByte = fieldInt(requests, "TwoStepByte");
            item.TwoStepBit = static_cast<int16_t>(fieldInt(requests, "TwoStepBit"));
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

RequestItem* ItemModel::FindItemByTag(const std::string& tag) {
    if (!HasItems())
        return nullptr;
    const auto found = std::find_if(Items->begin(), Items->end(),
                                    [&](const RequestItem& i) { return i.tag == tag; });
    return found == Items->end() ? nullptr : &*found;
}

RequestItem* ItemModel::FindItemByID(int16_t id) {
    if (!HasItems())
        return nullptr;
    const auto found = std::find_if(Items->begin(), Items->end(), [&](const RequestItem& i) {
        return i.ID == id && i.Requested;
    });
    return found == Items->end() ? nullptr : &*found;
}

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

} // namespace tolvar
