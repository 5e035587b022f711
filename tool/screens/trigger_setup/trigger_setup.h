// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live/trigger_setup.h"
#include "windows/screen_window.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tolvar {

class ScreenContext;

// Data Snapshot: defines the snapshot trigger, a data item compared with a value or a
// trouble code appearing, and arms it on the Data Display.
class TriggerSetupScreen final : public ScreenWindow {
public:
    explicit TriggerSetupScreen(ScreenContext& context);

    // The user's actions, as the controls run them.
    void ChooseDataTrigger();
    void ChooseCodeTrigger();
    void ChooseListEntry(int row);
    void ChooseComparison(int comparison);
    void TypeValue(const QString& text);
    void Arm();
    void ClearTrigger();

    QListWidget* ItemList() const { return items_; }
    QListWidget* OperatorList() const { return operators_; }
    QLineEdit* ValueBox() const { return value_; }
    QPushButton* ArmButton() const { return arm_; }
    QLabel* RangeMaxLabel() const { return rangeMax_; }
    QLabel* RangeMinLabel() const { return rangeMin_; }

private:
    void showDefined();
    void showNothingChosen();
    void showChoices(const std::string& titleKey, const QStringList& entries,
                     const std::string& promptKey);

    ScreenContext& context_;
    TriggerSetupModel model_;
    QRadioButton* dataOption_;
    QRadioButton* codeOption_;
    QLabel* prompt_;
    QLabel* itemTitle_;
    QListWidget* items_;
    QGroupBox* comparison_;
    QListWidget* operators_;
    QLineEdit* value_;
    QLabel* units_;
    QLabel* rangeMax_;
    QLabel* rangeMin_;
    QRadioButton* true_;
    QRadioButton* false_;
    QPushButton* arm_;
    std::vector<int> offered_;
    TriggerSetupModel::Range range_;
    QString lastValue_;
};

} // namespace tolvar
