// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/case_store.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

namespace tolvar {

class ScreenContext;

// The work orders of the cases folder to choose from: each with its number, customer,
// vehicle and when it was last saved, so that two customers' orders are told apart.
// "Other file..." asks for a case file anywhere.
class CaseChooser final : public QDialog {
public:
    CaseChooser(ScreenContext& context, std::vector<CaseEntry> cases, QWidget* parent);
    // The file of the order chosen; empty when none was.
    QString ChosenFile() const { return chosen_; }
    // The technician asked for a file of another folder.
    bool WantsOtherFile() const { return otherFile_; }

private:
    void choose();

    std::vector<CaseEntry> cases_;
    QTreeWidget* list_;
    QString chosen_;
    bool otherFile_ = false;
};

} // namespace tolvar
