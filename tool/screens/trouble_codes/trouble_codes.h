// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/screen_window.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tolvar {

class ScreenContext;

// frmTcodes: the codes the ECU reports, one row per code and fault-list item (current,
// historic), with blink code, description, status, time stamp and count; clearing them;
// and the freeze frame where the system keeps one.
class TroubleCodesScreen final : public ScreenWindow {
public:
    explicit TroubleCodesScreen(ScreenContext& context);

    void SetupGridTCodes();
    void SetupGridFreezeFrame();
    void ResetCodeStates();
    void GotFaultCodes(int position, const std::string& list) override;
    void GotData(const ShownValue& value, RequestItem& item, int32_t ts) override;
    bool KeyHandler(int key, bool alt) override;
    bool CodesCleared(bool success) override;
    bool HasReport() const override { return true; }
    // The code list in the columns the system has, or the freeze frame under its code.
    void ComposeReport(Report& report) override;
    void ShowRawFaults(const std::string& text) override;
    void ConnectionRestored() override;
    void UnitsToggled() override;
    void LinkStatusShown(bool connected, const QString& statusText) override;
    void Unloading() override;

    void ShowFreezeFrame();
    void ShowTroubleCodes();
    void ClearCodes();
    void CellClicked(int row, int column);

    bool FFDisplayed = false;
    // What the table shows, for the screen's users and tests.
    int RowCount() const;
    int ColumnCount() const;
    QString CellText(int row, int column) const;
    bool RowMarked(int row) const;
    QPushButton* ClearButton() const { return clear_; }
    QString FreezeFrameCode() const;

private:
    void cutToHeader();
    void appendCodeRow(const TroubleCodeDef& code, const RequestItem& reporter,
                       const std::string& entry);
    // The code's rows; with a status text only its row for that fault-list item.
    void removeRows(const TroubleCodeDef& code, const QString& statusText);
    int findRow(const TroubleCodeDef& code, const QString& statusText) const;
    void setRowHeight(int row, double factor);
    bool anyCodeFlagged() const;
    // An Info or Manual cell: its picture, and its column's heading as its name.
    QTableWidgetItem* pictureCell(int column) const;

    ScreenContext& context_;
    bool linkUp_ = true;
    bool clearWhenUp_ = true;
    QLabel* title_;
    QLabel* freezeCode_;
    QTableWidget* grid_;
    QPushButton* clear_;
    QPushButton* freezeFrame_;
    QPushButton* troubleCodes_;
};

} // namespace tolvar
