// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_browser/ask_form.h"

#include "cases/report_list.h"
#include "info_browser/form_script.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

namespace tolvar {

namespace {

// A text as a script literal.
QString literal(const std::string& text) {
    // Encodes the text as a one-element compact JSON array, e.g. ["a\"b"]. Cutting the first and
    // last byte leaves the quoted, escaped string "a\"b", which the page script reads as a string
    // literal.
    const QByteArray json =
        QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

// The helper is a child of the page, so Qt deletes it with the page; page_ therefore stays valid
// for its whole life.
AskForm::AskForm(QWebEnginePage& page) : QObject(&page), page_(page) {}

void AskForm::run(const QString& script) {
    page_.runJavaScript(script);
}

void AskForm::Prepare(const QString& firstYear, const std::vector<std::string>& years) {
    QJsonArray list;
    for (const std::string& year : years)
        list.append(QString::fromStdString(year));
    // The helper script is sent before setYears so that tolvarForm exists when the year list is
    // filled.
    run(FormScript());
    run(QString("tolvarForm.setYears(%1, %2);")
            .arg(literal(firstYear.toStdString()),
                 QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))));
}

void AskForm::Collect(std::function<void(const PageSnapshot&)> done) {
    // When the helper is missing the page answers an empty string, which still goes to
    // PageSnapshotFromJson and done.
    page_.runJavaScript("window.tolvarForm ? tolvarForm.collect() : ''",
                        [done = std::move(done)](const QVariant& result) {
                            done(PageSnapshotFromJson(result.toString().toUtf8()));
                        });
}

std::optional<PageSnapshot> AskForm::CollectNow(int timeoutMs) {
    std::optional<PageSnapshot> snapshot;
    QEventLoop loop;
    // The QPointer goes null when the loop is destroyed. An answer that arrives after CollectNow
    // has returned is then ignored, before it touches the gone snapshot.
    QPointer<QEventLoop> waiting(&loop);
    Collect([&snapshot, waiting](const PageSnapshot& s) {
        if (!waiting)
            return;
        snapshot = s;
        waiting->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // User input is held back while waiting. If the timer quits the loop first, the result is
    // empty.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return snapshot;
}

void AskForm::Apply(const std::string& caseId, const FillPlan& plan) {
    run(QString("tolvarForm.apply(%1, %2);")
            .arg(literal(caseId), QString::fromUtf8(FillPlanJson(plan))));
}

void AskForm::SetCaseId(const std::string& caseId) {
    run(QString("tolvarForm.setCaseId(%1);").arg(literal(caseId)));
}

void AskForm::AddReport(const std::string& time, const std::string& description) {
    pending_.push_back({true, time, description, {}});
    flush();
}

void AskForm::AddValue(const ReportValue& value, const std::string& time) {
    pending_.push_back({false, time, {}, value});
    flush();
}

void AskForm::flush() {
    // Only one read-and-write-back round is out at a time. Entries added meanwhile wait in
    // pending_ and are sent by the flush at the end of the round's callback.
    if (flushing_ || pending_.empty())
        return;
    flushing_ = true;
    QPointer<AskForm> self(this);
    page_.runJavaScript(
        "window.tolvarForm ? tolvarForm.reports() : null",
        [self, entries = std::move(pending_)](const QVariant& result) {
            if (!self)
                return;
            self->flushing_ = false;
            if (result.isNull())
                return; // the form is gone: its report list with it
            std::string html = result.toString().toStdString();
            for (const Entry& entry : entries) {
                if (entry.report) {
                    // When the insertion fails, value_or keeps the list as it was and the entry is
                    // dropped.
                    html = tolvar::AddReport(html, entry.time, entry.description).value_or(html);
                    continue;
                }
                auto added = AddReportValue(html, entry.value);
                // A value that finds no report to attach to first gets a report with its time and
                // an empty description, then is added to that report.
                if (!added)
                    added = AddReportValue(tolvar::AddReport(html, entry.time, "").value_or(html),
                                           entry.value);
                html = added.value_or(html);
            }
            // The whole list goes back in one call. The closing flush starts the next round if
            // entries arrived meanwhile.
            self->run(QString("tolvarForm.setReports(%1);").arg(literal(html)));
            self->flush();
        });
    pending_.clear();
}

} // namespace tolvar
