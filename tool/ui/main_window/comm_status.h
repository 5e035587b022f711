// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ecu_enums.h"

#include <QColor>
#include <QString>

namespace tolvar {

using eculink::ecuCommLost;
using eculink::ecuCommOK;
using eculink::ecuFinished;
using eculink::ecuInitializing;
using eculink::ecuNoCableOrPower;
using eculink::ecuNoComm;
using eculink::ecuReady;
using eculink::ecuRunSwitchOff;

// How the status label shows a state: the key in brackets and its colour. "Initializing..."
// alternates orange and yellow.
struct StatusLabel {
    QString tag;
    QColor colour;
};

StatusLabel StatusLabelFor(int32_t status, bool knownEcu = true);

// Colours of the status texts.
inline const QColor kStatusRed(255, 0, 0);
inline const QColor kStatusGreen(0, 255, 0);
inline const QColor kStatusWhite(255, 255, 255);
inline const QColor kStatusBlack(0, 0, 0);
inline const QColor kStatusOrange(255, 128, 0);
inline const QColor kStatusYellow(255, 255, 0);
// The ground of a status whose colour is darker than kDarkStatus (lightness 0..255).
inline const QColor kStatusGround(174, 183, 187);
inline constexpr int kDarkStatus = 64;

} // namespace tolvar
