// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnosis/code_details.h"
#include "windows/screen_window.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tolvar {

class ScreenContext;
class SystemContext;

// frmDiagProcs: every trouble code and every system chart of the vehicle; Go opens a code's
// details or runs a chart, over this screen.
class DiagProcsScreen final : public ScreenWindow {
public:
    explicit DiagProcsScreen(SystemContext& context);

    void Go();
    QListWidget* CodeList() const { return codes_; }
    QListWidget* ChartList() const { return charts_; }
    QString Version() const;

private:
    ScreenContext& context_;
    ProcedureList list_;
    QListWidget* codes_;
    QListWidget* charts_;
    QLabel* version_;
};

} // namespace tolvar
