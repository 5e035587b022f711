// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tolvar {

// The work-order form's sections, in the order their result codes count (1 to 7).
inline constexpr std::array<const char*, 7> kCaseSections = {
    "CUSTOMER", "VEHICLE", "ASK_REST", "SEE", "EXPLAIN", "REPAIR", "TEST"};
// The form's field that names the case, and the list that holds the service reports.
inline constexpr char kCaseIdField[] = "CASEID";
inline constexpr char kReportsList[] = "SERVICE_REPORTS";

// One value of a service report, and a report with its time, description and values.
struct ReportValue {
    std::string name, value, units;
};
struct ServiceReport {
    std::string time, description;
    std::vector<ReportValue> values;
};

// A control of the form as the page reports it: its HTML tag and type (upper case), id,
// name, value, checked state, the values of a list's options, and for the report list the
// label texts of each entry.
struct PageField {
    std::string tag, type, id, name, value;
    bool checked = false;
    std::vector<std::string> options;
    std::vector<std::vector<std::string>> reportLabels;
};

// A section of the form: the controls inside the element whose id is its name, in document
// order; found is false when the page has no such element.
struct PageSection {
    std::string name;
    bool found = false;
    std::vector<PageField> fields;
};
using PageForm = std::vector<PageSection>;

// An element of a case file's section: its text and attributes.
struct CaseElement {
    std::string name, text;
    std::map<std::string, std::string> attributes;
};
struct CaseSection {
    std::string name;
    std::vector<CaseElement> elements;
    std::vector<ServiceReport> reports;
};
// What a case file holds.
struct CaseData {
    std::string caseId;
    std::vector<CaseSection> sections;
};

// The name of a field's element in a case file: its id, else its name.
std::string FieldElementName(const PageField& field);
// A name as an "other" field or check box has it (the text entered for "Other").
bool IsOtherName(const std::string& name);

} // namespace tolvar
