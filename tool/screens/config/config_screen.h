// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/settings.h"
#include "windows/screen_window.h"

#include <array>

class QLineEdit;
class QRadioButton;

namespace tolvar {

class SystemContext;

// FrmConfig: port, units, help balloons, quick start and the workshop's name and address.
// Communication stops while it is open; closing writes the changes and starts it again.
class ConfigScreen final : public ScreenWindow {
public:
    explicit ConfigScreen(SystemContext& context);

    void Unloading() override;
    void UnitsToggled() override;
    QRadioButton* PortOption(int n) const { return ports_[static_cast<std::size_t>(n - 1)]; }
    QRadioButton* MetricOption() const { return metric_; }
    QRadioButton* UsOption() const { return us_; }
    QRadioButton* BalloonsOff() const { return balloonsOff_; }
    QRadioButton* ReportPdfOption() const { return reportPdf_; }
    QLineEdit* CompanyName() const { return company_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void open();

    SystemContext& context_;
    std::array<QRadioButton*, kHighestPort> ports_{};
    QRadioButton* us_;
    QRadioButton* metric_;
    QRadioButton* balloonsOn_;
    QRadioButton* balloonsOff_;
    QRadioButton* quickOn_;
    QRadioButton* quickOff_;
    QRadioButton* reportPrinter_;
    QRadioButton* reportPdf_;
    QLineEdit* company_;
    QLineEdit* address1_;
    QLineEdit* address2_;
    QLineEdit* city_;
    int openingPort_ = 0;
    QString openingUnits_;
    QString pendingUnits_;
    bool opened_ = false;
};

} // namespace tolvar
