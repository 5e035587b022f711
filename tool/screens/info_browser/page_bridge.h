// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace tolvar {

// What the pages ask of the information browser.
class PageOperations {
public:
    virtual ~PageOperations() = default;
    virtual void NewCase() = 0;
    virtual void CurrentCase(const QString& tab) = 0;
    // A case the tool's own chooser lists, by its order number; none opens the chooser.
    virtual void SelectedCase(const QString& caseId, const QString& tab) = 0;
    virtual void ShowTab(bool reload) = 0;
    virtual void SetupReportData(const QString& tag, int index) = 0;
    virtual void EcuIdUpdate(const QString& note) = 0;
    virtual void AddReport(const QString& description) = 0;
    virtual void AddReportData(const QString& label, const QString& value,
                               const QString& units) = 0;
};

// Which page is shown: the work-order form and the welcome page are the tool's own; a
// manual or any other page is not.
enum class PageRole { Other, ToolPage, WorkOrderForm };

// The object the pages reach as "tool" over the web channel: the browser's operations for
// the pages' scripts, and nothing else of the tool. A page gets only what it needs: the
// work-order form its report list, the tool's own pages the work orders, other pages
// nothing.
class PageBridge final : public QObject {
    Q_OBJECT
public:
    PageBridge(PageOperations& operations, std::function<PageRole()> shown, QObject* parent);

    Q_INVOKABLE void NewCase();
    Q_INVOKABLE void CurrentCase(const QString& tab);
    Q_INVOKABLE void SelectedCase(const QString& caseId, const QString& tab);
    Q_INVOKABLE void ShowTab(bool reload);
    Q_INVOKABLE void SetupReportData(const QString& tag, int index);
    Q_INVOKABLE void EcuIdUpdate(const QString& note);
    Q_INVOKABLE void AddReport(const QString& description);
    Q_INVOKABLE void AddReportData(const QString& label, const QString& value,
                                   const QString& units);

private:
    bool toolPage() const;
    bool form() const;

    PageOperations& operations_;
    std::function<PageRole()> shown_;
};

} // namespace tolvar
