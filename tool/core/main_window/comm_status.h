#pragma once

#include <QColor>
#include <QString>

namespace tolvar {

// The comm server's link states the tool reacts to.
enum CommStatusValue : int32_t {
    ecuReady = 0,
    ecuNoCableOrPower = 3,
    ecuNoComm = 4,
    ecuInitializing = 6,
    ecuCommOK = 7,
    ecuCommLost = 8,
    ecuRunSwitchOff = 9,
    ecuFinished = 10,
};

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

} // namespace tolvar
