// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_file.h"
#include "cases/page_json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWebEnginePage;

namespace tolvar {

// The work-order form shown in the browser, as the tool works with it through the page's
// script: read, filled, and its report list extended. Every call is answered later (the page
// runs in its own process); report entries are added one round at a time so that none is
// lost between reading the list and writing it back.
class AskForm final : public QObject {
public:
    explicit AskForm(QWebEnginePage& page);

    // Puts the tool's script into the freshly loaded form and fills its year list.
    void Prepare(const QString& firstYear, const std::vector<std::string>& years);
    void Collect(std::function<void(const PageSnapshot&)> done);
    // The form now, waiting for the page at most timeoutMs (nothing when it does not answer).
    std::optional<PageSnapshot> CollectNow(int timeoutMs);
    void Apply(const std::string& caseId, const FillPlan& plan);
    void SetCaseId(const std::string& caseId);
    // A new report at the end of the list, and a value for the last report (which a value
    // without a report starts, with the time given).
    void AddReport(const std::string& time, const std::string& description);
    void AddValue(const ReportValue& value, const std::string& time);

private:
    struct Entry {
        bool report = false;
        std::string time, description;
        ReportValue value;
    };
    void flush();
    void run(const QString& script);

    QWebEnginePage& page_;
    std::vector<Entry> pending_;
    bool flushing_ = false;
};

} // namespace tolvar
