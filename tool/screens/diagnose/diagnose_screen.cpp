// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnose/diagnose_screen.h"

#include "binding/screen_services.h"
#include "diagnose/diagnosis_control.h"
#include "reports/report.h"
#include "windows/screen_context.h"
#include "wiring_diagram/wiring_diagram.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvar {

namespace {

// The chart that TpsInitDiagnosis runs in place of one picked from a list.
constexpr char kTpsInitChart[] = "TPSInit";

} // namespace

// The session reaches the program only through these callbacks. Its timers run via
// QTimer::singleShot with this screen as context, so a pending timer is dropped when the screen is
// destroyed.
DiagnoseScreen::DiagnoseScreen(ScreenContext& context, const std::string& chartId,
                               const QString& headline)
    : ScreenWindow("frmDiagnose"), context_(context),
      session_({context.Polling(), context.Model(), context.Texts(), context.Codes(),
                [&context] { return context.CommStatus(); },
                [&context](double value, const std::string& from, const std::string& to) {
                    return context.ConvertUnits(value, from, to);
                },
                [this](int ms, std::function<void()> fire) {
                    QTimer::singleShot(ms, this, std::move(fire));
                }}),
      control_(new DiagnosisControl(session_.Runner(), this)), headline_(headline) {
    setProperty("tag", "Trouble Code Diagnosis");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(control_, 1);
    auto* side = new QVBoxLayout;
    side->addStretch();
    auto* close = new QPushButton(this);
    close->setObjectName("cmdClose");
    close->setProperty("tag", "[ ]");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setIconSize(QSize(32, 32));
    close->setMinimumSize(56, 56);
    close->setFocusPolicy(Qt::TabFocus);
    side->addWidget(close);
    layout->addLayout(side);
    connect(close, &QPushButton::clicked, this, [this] { context_.CloseScreen(*this); });
    connect(control_->PictureButton(), &QPushButton::clicked, this, [this] { showPicture(); });

    ChartRunner& runner = session_.Runner();
    // The refresh hook is set before StartChart so the chart's first change reaches the control.
    // Polling is stopped first so only the chart's own requests run.
    runner.Changed = [this] { control_->Refresh(); };
    runner.ImagePath = context.ProgramFolder() + "/Images";
    runner.NoCommsText = context.Ecu().Vehicle().DiagNoCommsText;
    context.Polling().StopAllItems();
    runner.StartChart(chartId, context.Diagnostics());
}

// Opens the chart screen over the current one; the chart starts as soon as the screen is
// constructed.
bool DiagnoseScreen::OpenOver(ScreenContext& context, const ScreenWindow& current,
                              const std::string& chartId, const QString& headline) {
    return context.OpenOver(
        current,
        [chartId, headline](ScreenContext& c) { return new DiagnoseScreen(c, chartId, headline); },
        {});
}

void DiagnoseScreen::showPicture() {
    const std::string path = session_.Runner().PicturePath();
    // A step with no picture gives an empty path and the button does nothing.
    if (!path.empty())
        WiringDiagramScreen::OpenOver(context_, *this, path);
}

// The timestamp is not used; values go straight to the chart session.
void DiagnoseScreen::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    session_.GotData(value, item);
}

void DiagnoseScreen::GotFaultCodes(int position, const std::string& list) {
    session_.GotFaultCodes(position, list);
}

bool DiagnoseScreen::CodesCleared(bool success) {
    return session_.CodesCleared(success);
}

// Only the fact of a change is passed on; the runner works out the new state itself.
void DiagnoseScreen::LinkStatusShown(bool, const QString&) {
    session_.Runner().LinkChanged();
}

void DiagnoseScreen::Unloading() {
    // The hook is cleared first, so stopping the session no longer calls back into the control.
    session_.Runner().Changed = nullptr;
    session_.Stop();
}

TpsInitDiagnosis::TpsInitDiagnosis(SystemContext& context)
    : DiagnoseScreen(context, kTpsInitChart) {}

// The headline heads a text block indented an eighth and wrapped at 45. The block holds the steps
// the runner has walked, and when no step was walked the report holds only its title.
void DiagnoseScreen::ComposeReport(Report& report) {
    constexpr double kIndent = 1.0 / 8;
    constexpr int kWrap = 45;
    ReportText text{headline_, {}, kIndent, kWrap};
    for (const std::string& line : session_.Runner().Walk())
        text.lines.push_back(QString::fromStdString(line));
    report.titleKey = "Diagnosis";
    if (!text.lines.empty())
        report.blocks.push_back(std::move(text));
}

} // namespace tolvar
