// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFocusFrame>
#include <QObject>
#include <QPointer>

namespace tolvar {

// A thick frame around whatever control has the keyboard focus, in every window of the
// tool: the style's own focus rectangle is a dotted line that the screens' colours hide.
class FocusMark final : public QObject {
public:
    FocusMark();
    // The control the frame is around now; none when the focus is on no tab stop.
    QWidget* Marked() const;

private:
    void follow(QWidget* now);

    QPointer<QFocusFrame> frame_;
};

} // namespace tolvar
