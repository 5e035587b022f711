#pragma once

#include <QObject>

namespace tolvar {

class MainWindow;

// The tool's keyboard shortcuts, for every window of the tool: each key press goes to the
// main window's HandleKey first, and a handled key goes no further.
class KeyFilter final : public QObject {
public:
    explicit KeyFilter(MainWindow& main);
    ~KeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& main_;
};

} // namespace tolvar
