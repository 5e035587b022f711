// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolvar {

class ChartRunner;

// The guided-diagnosis control: the chart's title, the step's text, the live line (value,
// code state or why there is none) and the answer buttons, all shown from the runner.
class DiagnosisControl final : public QWidget {
public:
    explicit DiagnosisControl(ChartRunner& runner, QWidget* parent = nullptr);
    // Shows the runner's state again (after each change it reports).
    void Refresh();
    QPushButton* PictureButton() const { return picture_; }
    QPushButton* YesButton() const { return yes_; }
    QPushButton* NoButton() const { return no_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* BackButton() const { return back_; }
    QString StepText() const;
    QString LiveText() const;

private:
    ChartRunner& runner_;
    QLabel* title_;
    QPlainTextEdit* step_;
    QLineEdit* live_;
    QPushButton* yes_;
    QPushButton* no_;
    QPushButton* next_;
    QPushButton* back_;
    QPushButton* picture_;
};

} // namespace tolvar
