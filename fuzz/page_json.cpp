// SPDX-License-Identifier: GPL-3.0-or-later
// What a page hands the tool as its work-order form, in any JSON: kept as a case file only
// when it writes completely, and then read back whole; a case's fills go back as JSON.
#include "cases/page_json.h"
#include "cases/case_file.h"
#include "cases/info_browser_model.h"
#include "fuzz_check.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    using namespace tolvar;
    const PageSnapshot snapshot = PageSnapshotFromJson(
        QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
    CustomerVehicleInfo record;
    CopyCustomer(snapshot.form, record);
    HoldsWork(snapshot.form);
    const CaseXml xml = WriteCaseXml(snapshot.form, "_1");
    if (xml.code != kCaseSaved)
        return 0;
    const CaseParse parse = ParseCaseXml(xml.text);
    FUZZ_CHECK(parse.code == kCaseLoaded);
    FUZZ_CHECK(parse.data.caseId == "_1");
    const FillPlan plan = PlanFill(snapshot.form, parse.data);
    FUZZ_CHECK(QJsonDocument::fromJson(FillPlanJson(plan)).isArray());
    return 0;
}
