// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace tolvar {

class MainWindow;

// The tool's keyboard shortcuts, for every window of the tool: each key press goes to the
// main window's HandleKey first, and a handled key goes no further. Tab walks the open
// screen and the button bar as one chain.
class KeyFilter final : public QObject {
public:
    explicit KeyFilter(MainWindow& main);
    ~KeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tabAcross(bool forward);

    MainWindow& main_;
};

} // namespace tolvar
