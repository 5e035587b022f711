// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnosis/diagnose_session.h"
#include "windows/screen_window.h"

class QPushButton;

namespace tolvar {

class DiagnosisControl;
class ScreenContext;
class SystemContext;

// frmDiagnose: runs a diagnostic chart with the technician, its live signals and its code
// watch. Opened over the code details or the procedures list; closing returns there.
class DiagnoseScreen : public ScreenWindow {
public:
    // headline: the code whose chart this is, printed above the walked chart ("" none).
    DiagnoseScreen(ScreenContext& context, const std::string& chartId,
                   const QString& headline = {});
    // Opens the chart over the current screen.
    static bool OpenOver(ScreenContext& context, const ScreenWindow& current,
                         const std::string& chartId, const QString& headline = {});

    DiagnoseSession& Session() { return session_; }
    DiagnosisControl& Control() const { return *control_; }

    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    void GotFaultCodes(int position, const std::string& list) override;
    bool CodesCleared(bool success) override;
    void LinkStatusShown(bool connected, const QString& statusText) override;
    void Unloading() override;
    bool HasReport() const override { return true; }
    // The steps walked with their answers and the step shown; nothing before a chart runs.
    void ComposeReport(Report& report) override;

private:
    void showPicture();

    ScreenContext& context_;
    DiagnoseSession session_;
    DiagnosisControl* control_;
    QString headline_;
};

// The special test "DiagTPSInitTitle": the throttle sensor's initialisation chart.
class TpsInitDiagnosis final : public DiagnoseScreen {
public:
    explicit TpsInitDiagnosis(SystemContext& context);
};

} // namespace tolvar
