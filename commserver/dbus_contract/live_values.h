// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>

// Live values cross the bus in batches: one NewValues signal carries every value the server
// read since the last one, so a poll of fourteen items costs one message, not fourteen.
// Each value keeps the time stamp of its own reading.
struct LiveValue {
    // Which engine event the value stands for.
    enum Kind : uchar { kData = 0, kFlags = 1 };

    qint16 itemNum = 0;
    uchar kind = kData;
    qint32 timeStamp = 0;
    // A number (int) or raw bytes (byte array), as in NewData; flags are a number.
    QDBusVariant raw;
};
using LiveValueList = QList<LiveValue>;
Q_DECLARE_METATYPE(LiveValue)

inline QDBusArgument& operator<<(QDBusArgument& argument, const LiveValue& value) {
    argument.beginStructure();
    argument << value.itemNum << value.kind << value.timeStamp << value.raw;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, LiveValue& value) {
    argument.beginStructure();
    argument >> value.itemNum >> value.kind >> value.timeStamp >> value.raw;
    argument.endStructure();
    return argument;
}

// Both ends register the types before the first batch is sent or taken; the generated
// adaptor and proxy name the list by its alias.
inline void RegisterLiveValueTypes() {
    qDBusRegisterMetaType<LiveValue>();
    qDBusRegisterMetaType<LiveValueList>();
    qRegisterMetaType<LiveValueList>("LiveValueList");
}
