// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/info_browser_model.h"

#include "binding/screen_services.h"
#include "database/diag_value.h"

#include <algorithm>
#include <functional>

namespace tolvar {

namespace {

// The Kokusan identification's echoed option bytes inside the customer text.
constexpr char kSerialEcho = '\x83';
// The serial is nine characters after a leading byte and the CRC at most eight; kokusanCrc starts
// its scan past those first ten characters.
constexpr std::size_t kSerialLength = 9;
constexpr std::size_t kCrcLength = 8;

// Returns the first field whose element name matches, so a later field of the same name is never
// read; null when none matches.
const PageField* formField(const PageForm& form, const std::string& name) {
    for (const PageSection& section : form)
        for (const PageField& field : section.fields)
            if (FieldElementName(field) == name)
                return &field;
    return nullptr;
}

// As formField, over the case's elements: the first match wins, and null comes back when none
// matches.
const CaseElement* caseField(const CaseData& data, const std::string& name) {
    for (const CaseSection& section : data.sections)
        for (const CaseElement& element : section.elements)
            if (element.name == name)
                return &element;
    return nullptr;
}

// The customer fields and where the record keeps them.
const std::array<std::pair<const char*, std::string CustomerVehicleInfo::*>, 5> kCustomerFields = {{
    {"C_NAME", &CustomerVehicleInfo::CustomerName},
    {"C_STREET", &CustomerVehicleInfo::Address1},
    {"C_CITY", &CustomerVehicleInfo::City},
    {"C_STATE_PROV", &CustomerVehicleInfo::State},
    {"C_POSTCODE", &CustomerVehicleInfo::PostalCode},
}};

// The record takes the customer a work order names, all of it at once.
bool takeCustomer(CustomerVehicleInfo& info,
                  const std::function<std::string(const char*)>& valueOf) {
    // An empty or absent C_NAME leaves the record untouched and returns false.
    const std::string name = valueOf(kCustomerFields[0].first);
    if (name.empty())
        return false;
    // Address2 is not among the five fields, so it survives only while the name stays the same.
    if (name != info.CustomerName)
        info.Address2.clear();
    // A field the source lacks is written as empty, not left with the old customer's text.
    for (const auto& [field, member] : kCustomerFields)
        info.*member = valueOf(field);
    return true;
}

// The cast keeps the range test right where char is signed.
bool isEcho(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0x85;
}

std::string kokusanCrc(const std::string& customer) {
    std::string crc;
    // A text of ten characters or fewer yields an empty CRC; with 25, the scan starts at index 10
    // and keeps the first eight non-echo bytes.
    const std::size_t start = std::min(customer.size(), 1 + kSerialLength);
    for (std::size_t i = start; i < customer.size() && crc.size() < kCrcLength; ++i)
        if (!isEcho(customer[i]))
            crc += customer[i];
    return crc;
}

} // namespace

std::string FormatFCs(const std::vector<TroubleCodeDef>& codes, const std::string& fcs) {
    if (fcs.empty())
        return "None";
    std::string out;
    std::size_t from = 0;
    // The <= reads the piece after the last slash, and find's npos is clamped to the size. For
    // "12/34": tag "12", then "34", then from is 6 and the loop ends.
    while (from <= fcs.size()) {
        const std::size_t slash = std::min(fcs.find('/', from), fcs.size());
        std::string tag = fcs.substr(from, slash - from);
        tag.erase(std::remove(tag.begin(), tag.end(), ' '), tag.end());
        const auto code = std::find_if(codes.begin(), codes.end(),
                                       [&](const TroubleCodeDef& c) { return c.CSTag == tag; });
        // Empty tags and unknown ones add nothing, so a non-empty list of only unknown tags gives
        // an empty text, not "None".
        if (!tag.empty() && code != codes.end())
            out += (out.empty() ? "" : ", ") + code->PCode;
        from = slash + 1;
    }
    return out;
}

std::vector<std::string> ModelYears(const DiagDatabase& vehicles) {
    std::vector<std::string> years;
    if (!vehicles.HasTable("VehTree"))
        return years;
    DiagRecordset rows = vehicles.Query("VehTree");
    rows.Sort("ModelYear DESC");
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        const std::string year = FieldText(rows.Field("ModelYear"));
        // Keeping each year's first sighting preserves the sorted order; blank years are dropped.
        if (!year.empty() && std::find(years.begin(), years.end(), year) == years.end())
            years.push_back(year);
    }
    return years;
}

std::vector<ReportValue> EcuIdEntries(const std::string& hardware, const std::string& software,
                                      const std::string& customer, const TextTable& texts) {
    // The serial starts after the echo byte only when the text begins with it; substr clips the
    // nine to what the text holds.
    const std::size_t serialAt = !customer.empty() && customer[0] == kSerialEcho ? 1 : 0;
    std::vector<ReportValue> entries = {
        {texts.Translate("ECU PN"), hardware, ""},
        {texts.Translate("SWPartNo"), software, ""},
        {texts.Translate("ECU SN"), customer.substr(serialAt, kSerialLength), ""},
    };
    const std::string crc = kokusanCrc(customer);
    // A CRC beginning with a NUL byte adds no entry either.
    if (!crc.empty() && crc[0] != '\0')
        entries.push_back({texts.Translate("ECU CRC"), crc, ""});
    return entries;
}

bool CopyCustomer(const PageForm& form, CustomerVehicleInfo& info) {
    // A name the form lacks reads as empty; the case overload below does the same with element
    // texts.
    return takeCustomer(info, [&](const char* name) {
        const PageField* field = formField(form, name);
        return field ? field->value : std::string();
    });
}

bool CopyCustomer(const CaseData& data, CustomerVehicleInfo& info) {
    return takeCustomer(info, [&](const char* name) {
        const CaseElement* element = caseField(data, name);
        return element ? element->text : std::string();
    });
}

bool HoldsWork(const PageForm& form) {
    for (const PageSection& section : form)
        for (const PageField& field : section.fields) {
            // Buttons and hidden fields hold what the page put there, not the technician.
            const bool button = field.type == "BUTTON" || field.type == "RESET" ||
                                field.type == "SUBMIT" || field.type == "IMAGE" ||
                                field.type == "HIDDEN";
            const bool box = field.type == "RADIO" || field.type == "CHECKBOX";
            if (button)
                continue;
            // Checked boxes, non-empty values and attached reports count; an empty form holds no
            // work.
            if ((box && field.checked) || (!box && !field.value.empty()) ||
                !field.reportLabels.empty())
                return true;
        }
    return false;
}

std::string CaseCustomer(const CaseData& data) {
    const CaseElement* name = caseField(data, "C_NAME");
    return name ? name->text : std::string();
}

std::string CaseVehicle(const CaseData& data) {
    std::string out;
    // Non-empty parts are joined by single spaces: "2010", "", "Truck" gives "2010 Truck".
    for (const char* name : {"V_YEAR", "V_MODEL", "V_DESC"})
        if (const CaseElement* element = caseField(data, name); element && !element->text.empty())
            out += (out.empty() ? "" : " ") + element->text;
    return out;
}

std::optional<ReportValue> InfoBrowserModel::GotFCs(int id, const std::string& fcs,
                                                    const std::vector<TroubleCodeDef>& codes,
                                                    const TextTable& texts, ItemPolling& polling) {
    // List number 0 means unset, so it never matches. The current list is reported once; a repeat
    // returns nothing without stopping the item again. If both lists share a number, this branch
    // wins.
    if (id == currentList_ && currentList_ != 0) {
        if (currentReported_)
            return std::nullopt;
        polling.StopItem("ReadCurrent", -1);
        currentReported_ = true;
        return ReportValue{texts.Translate("ReadCurrent"), FormatFCs(codes, fcs), ""};
    }
    // There is no flag here: each arrival of the historic list stops its item and yields a new
    // entry.
    if (id == historicList_ && historicList_ != 0) {
        polling.StopItem("ReadHistoric", -1);
        return ReportValue{texts.Translate("ReadHistoric"), FormatFCs(codes, fcs), ""};
    }
    return std::nullopt;
}

InfoBrowserModel::IdStep InfoBrowserModel::EcuIdUpdate(const std::string& note, bool kokusan,
                                                       bool complete) {
    const bool fromServer = note.rfind(kEcuIdNote, 0) == 0;
    if (!fromServer) {
        // Any other text is the page's request; for a Kokusan controller it restarts the count at
        // 1, even while a request is in flight.
        if (!kokusan)
            return IdStep::NotOffered;
        idAttempts_ = 1;
        return IdStep::AskAgain;
    }
    // A server note while no request is counted is ignored.
    if (idAttempts_ == 0)
        return IdStep::Ignore;
    const bool done = note.substr(std::string(kEcuIdNote).size()) == kEcuIdComplete;
    // With three attempts: a request sets 1; a completion lacking complete texts asks again at 2
    // and 3, and at 3 adds the entries anyway. Other notes go 1, 2, 3, then give up. Either end
    // resets the count.
    if (done && (complete || idAttempts_ >= kEcuIdAttempts)) {
        idAttempts_ = 0;
        return IdStep::AddEntries;
    }
    if (idAttempts_ >= kEcuIdAttempts) {
        idAttempts_ = 0;
        return IdStep::GiveUp;
    }
    ++idAttempts_;
    return IdStep::AskAgain;
}

} // namespace tolvar
