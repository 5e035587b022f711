// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSize>

#include <functional>

class QWidget;

namespace tolvar {

// Lays a screen out for the size it is given: its layouts move and size the controls, and
// the fonts scale with the window against its design size (up to a maximum point size).
// It tells the screen, in this order: before the first layout (Initialise), after it
// (Initialised), and after every later re-layout (Resized).
class Resizer final : public QObject {
public:
    struct Notifications {
        std::function<void()> Initialise;
        std::function<void()> Initialised;
        std::function<void()> Resized;
    };

    Resizer(QWidget& screen, QSize designSize, Notifications notifications);

    void SetMaxFontSize(double points) { maxFontSize_ = points; }
    void SetResizeFonts(bool on) { resizeFonts_ = on; }
    // Lays the screen out again at once (after a control was moved by hand).
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scaleFonts();

    QWidget& screen_;
    QSize designSize_;
    Notifications notify_;
    bool initialised_ = false;
    bool resizeFonts_ = false;
    double maxFontSize_ = 0;
};

} // namespace tolvar
