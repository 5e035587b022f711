// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace tolvar {

// Asked by a screen's balloons, with a control's lower-case name: show a balloon for it?
using BalloonWanted = std::function<bool(const QString& controlName)>;

BalloonWanted BalloonsOnlyFor(const QStringList& controlNames);
BalloonWanted BalloonsExceptFor(const QStringList& controlNames);

// The help balloons of one screen: a tool tip whose text is the control's "tag" (filled by
// TranslateForm), followed on a line of its own by its "balloonNote" when it has one (a key
// to press, why it is disabled). Shown only while the "Balloons" setting is on and the
// screen wants one for that control. Controls added later are covered too.
class Balloons final : public QObject {
public:
    Balloons(QWidget& screen, BalloonWanted wanted, std::function<bool()> balloonsOn);

    // The balloon a control would show now; empty for none.
    QString TextFor(const QWidget& control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& screen_;
    BalloonWanted wanted_;
    std::function<bool()> balloonsOn_;
};

} // namespace tolvar
