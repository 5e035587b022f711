// SPDX-License-Identifier: GPL-3.0-or-later
// A case file of any content read as a work order; what loads fills a form made of its own
// fields within that form, and the form written again reads back.
#include "cases/case_file.h"
#include "cases/info_browser_model.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using namespace tolvar;
    const CaseParse parse = ParseCaseXml(
        QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
    if (parse.code == kCaseFileUnreadable)
        return 0;
    // A form with one text field per element of each section, and the report list.
    PageForm form;
    for (const char* name : kCaseSections) {
        PageSection section{name, true, {}};
        for (const CaseSection& read : parse.data.sections)
            if (read.name == name)
                for (const CaseElement& element : read.elements)
                    if (element.name != "S_QUALIFIER")
                        section.fields.push_back({"INPUT",
                                                  "TEXT",
                                                  element.name,
                                                  element.name,
                                                  element.text,
                                                  false,
                                                  {},
                                                  {}});
        PageField reports{"OL", "", kReportsList, kReportsList, "", false, {}, {}};
        section.fields.push_back(reports);
        form.push_back(std::move(section));
    }
    const FillPlan plan = PlanFill(form, parse.data);
    for (const FieldFill& fill : plan.fills) {
        FUZZ_CHECK(fill.section >= 0 && fill.section < static_cast<int>(form.size()));
        FUZZ_CHECK(fill.field >= 0 &&
                   fill.field < static_cast<int>(form[fill.section].fields.size()));
    }
    const CaseXml again = WriteCaseXml(form, "_1");
    if (again.code == kCaseSaved)
        FUZZ_CHECK(ParseCaseXml(again.text).code == kCaseLoaded);
    CaseCustomer(parse.data);
    CaseVehicle(parse.data);
    return 0;
}
