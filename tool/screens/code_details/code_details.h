// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "items/request_item.h"
#include "windows/screen_window.h"

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QTextEdit;

namespace tolvar {

class ScreenContext;

// frmDetails: a trouble code's description and detailed information, and the ways on from
// it: its diagnostic chart, its wiring diagram and its manual page.
class CodeDetailsScreen final : public ScreenWindow {
public:
    CodeDetailsScreen(ScreenContext& context, const std::string& pcode);
    // Opens the details of a code over the current screen; `returned` runs when they close.
    static bool OpenOver(ScreenContext& context, const ScreenWindow& current,
                         const std::string& pcode, std::function<void()> returned);

    // Fills the screen from the code in txtCode.
    void InitForm();
    // Printed as the diagnosis's report is: the details are what a customer takes away.
    bool HasReport() const override { return true; }
    void ComposeReport(Report& report) override;
    // The code and its description, as a report's headline.
    QString Headline() const;
    QPushButton* DiagnoseButton() const { return diagnose_; }
    QPushButton* DiagramButton() const { return diagram_; }
    QPushButton* ManualButton() const { return manual_; }
    QString Description() const;
    QString Info() const;

private:
    void diagnose();
    void showDiagram();
    void openManual();

    ScreenContext& context_;
    std::optional<TroubleCodeDef> code_;
    QLineEdit* txtCode_;
    QLineEdit* txtDesc_;
    QTextEdit* txtInfo_;
    QPushButton* diagnose_;
    QPushButton* diagram_;
    QPushButton* manual_;
};

} // namespace tolvar
