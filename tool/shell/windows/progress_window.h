// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;

namespace tolvar {

// The small window that tells what the tool is doing while it starts, scans ports or loads
// a vehicle's diagnostics.
class ProgressWindow final : public QWidget {
public:
    explicit ProgressWindow(const QString& artwork);
    void SetText(const QString& text);
    QString Text() const;

private:
    QLabel* status_;
};

} // namespace tolvar
