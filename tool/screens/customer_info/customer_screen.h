// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/customer_rows.h"
#include "windows/screen_window.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolvar {

class ScreenContext;

// frmVehicle: who owns the engine and which vehicle it is in, typed into the run's
// customer record as it is typed, beside the connected controller's identification.
class CustomerScreen final : public ScreenWindow {
public:
    explicit CustomerScreen(ScreenContext& context);

    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    void Unloading() override;
    void CustomerCleared() override;
    // Another connection: the controller's rows are read again.
    void ConnectionRestored() override;

    // The box of a record field, by its control name ("TxtName", "txtComments", …).
    QWidget* Box(const char* control) const;
    QLineEdit* IdText(int row) const { return idTexts_[static_cast<std::size_t>(row - 1)]; }
    QLabel* IdLabel(int row) const { return idLabels_[static_cast<std::size_t>(row - 1)]; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void open();
    void showRecord();
    void showRows();
    void showIdText(int row);
    void showController();

    ScreenContext& context_;
    std::array<QWidget*, 10> boxes_{};
    std::array<QLabel*, CustomerIdRows::kRows> idLabels_{};
    std::array<QLineEdit*, CustomerIdRows::kRows> idTexts_{};
    QGroupBox* idFrame_;
    QPushButton* close_;
    CustomerIdRows rows_;
    bool opened_ = false;
};

} // namespace tolvar
