// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binding/screen.h"

#include <QWidget>

class QAbstractButton;

namespace tolvar {

// A screen shown over the upper part of the screen area: a borderless window that knows
// the screen shown before it and the navigation button that opened it.
class ScreenWindow : public QWidget, public Screen {
    Q_OBJECT
public:
    explicit ScreenWindow(const QString& formName, QWidget* parent = nullptr);

    std::string FormName() const override { return formName_.toLower().toStdString(); }
    Screen* prevForm = nullptr;
    QAbstractButton* navigationButton = nullptr;
    // A screen that refuses to be unloaded (the start screen, except while ending).
    virtual bool RefusesUnload() const { return false; }
    // The screen is about to go (save what it edits, stop what it polls).
    virtual void Unloading() {}
    // The units were switched: show the new unit texts.
    virtual void UnitsToggled() {}
    // The link is back (ecuCommOK after a break).
    virtual void ConnectionRestored() {}
    // The customer record was emptied (another controller, a new job): show it again.
    virtual void CustomerCleared() {}
    // Every comm status as the status label shows it; connected only for a known ECU
    // answering. Live screens must not show stale values while the link is down.
    virtual void LinkStatusShown(bool /*connected*/, const QString& /*statusText*/) {}

private:
    QString formName_;
};

} // namespace tolvar
