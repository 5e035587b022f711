// SPDX-License-Identifier: GPL-3.0-or-later
#include "cases/report_list.h"

namespace tolvar {

namespace {

// What a case file holds for an empty label.
constexpr char kNone[] = "<NONE>";

// The new report ends with the reports marker again, so the next report goes after it, and its
// value list holds the data marker, where its values go.
std::string reportHtml(const std::string& time, const std::string& description) {
    return "<LI NAME=REPORT>Time: <LABEL NAME=REPORT_TIME>" + EscapeHtml(time) +
           "</LABEL><BR />Description: <b><LABEL NAME=REPORT_DESC>" + EscapeHtml(description) +
           "</LABEL></b><UL>" + kReportDataMarker + "</UL>" + kReportsMarker;
}

// An empty text shows as an empty label, which the case file keeps as "<NONE>".
std::string valueHtml(const ReportValue& value) {
    // The data marker is put back after the value, so values stay in the order added.
    return "<LI NAME=R_DATA><LABEL NAME=R_DATA_NAME>" + EscapeHtml(value.name) +
           "</LABEL>: &nbsp;<b><LABEL NAME=R_DATA_VALUE>" + EscapeHtml(value.value) +
           "</LABEL></b>&nbsp;<LABEL NAME=R_DATA_UNITS>" + EscapeHtml(value.units) +
           "</LABEL></LI>" + kReportDataMarker;
}

std::string shown(const std::string& text) {
    return text == kNone ? std::string() : text;
}

} // namespace

// For example "a<b\r" becomes "a&lt;b": control bytes other than tab and newline are dropped,
// while bytes from 0x80 up are kept.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                out += c;
        }
    }
    return out;
}

std::optional<std::string> AddReport(const std::string& listHtml, const std::string& time,
                                     const std::string& description) {
    // The last marker is taken; since EscapeHtml turns every '<' into an entity, no escaped time,
    // description or value can form a marker.
    const std::size_t at = listHtml.rfind(kReportsMarker);
    if (at == std::string::npos)
        return std::nullopt;
    std::string out = listHtml;
    return out.replace(at, std::string(kReportsMarker).size(), reportHtml(time, description));
}

std::optional<std::string> AddReportValue(const std::string& listHtml, const ReportValue& value) {
    // Searching from the end puts the value into the last report's list.
    const std::size_t at = listHtml.rfind(kReportDataMarker);
    if (at == std::string::npos)
        return std::nullopt;
    std::string out = listHtml;
    return out.replace(at, std::string(kReportDataMarker).size(), valueHtml(value));
}

std::string ReportListHtml(const std::vector<ServiceReport>& reports) {
    std::string html = kReportsMarker;
    for (const ServiceReport& report : reports) {
        // The dereferences hold: each added report puts back the reports marker and brings a data
        // marker, and each value puts the data marker back.
        html = *AddReport(html, report.time, report.description);
        // Labels the case file stores as "<NONE>" are shown empty.
        for (const ReportValue& value : report.values)
            html =
                *AddReportValue(html, {shown(value.name), shown(value.value), shown(value.units)});
    }
    return html;
}

} // namespace tolvar
