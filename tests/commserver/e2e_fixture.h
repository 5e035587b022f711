// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "live_values.h"

#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace eculink::test {

// The tool's presence object, served from its own thread and connection so that it
// answers while the test's main thread is blocked in a call to the server.
class Presence : public QObject {
    Q_OBJECT
public:
    std::atomic<bool> windowOpen{true};
public slots:
    bool HasWindow(const QString& name) { return windowOpen && name == "Test Tool"; }
};

// One live value as a client saw it: NewData or NewFlags, alone or in a batch.
struct SeenValue {
    int item = 0;
    int kind = LiveValue::kData;
    int timeStamp = 0;
    QVariant raw;
    bool operator==(const SeenValue&) const = default;
};

// The values of a client that did not ask for batches, from NewData and NewFlags.
class PlainValueRecorder : public QObject {
    Q_OBJECT
public:
    QList<SeenValue> values;
    int batches = 0;
public slots:
    void onNewData(const QDBusMessage& message);
    void onNewFlags(const QDBusMessage& message);
    void onNewValues(const QDBusMessage&) { ++batches; }
};

// What the fixture's client (which takes its values in batches, as the tool does) saw.
class StatusRecorder : public QObject {
    Q_OBJECT
public:
    QList<int> statuses;
    QList<QPair<int, QVariant>> data;
    QList<SeenValue> values;
    QList<QPair<int, QString>> faults;
public slots:
    void onCommStatus(int status) { statuses << status; }
    void onNewValues(const LiveValueList& batch) {
        for (const LiveValue& value : batch) {
            if (value.kind == LiveValue::kData)
                data << qMakePair(int(value.itemNum), value.raw.variant());
            values << SeenValue{value.itemNum, value.kind, value.timeStamp, value.raw.variant()};
        }
    }
    void onNewFaults(short item, int, const QString& codes) {
        faults << qMakePair(int(item), codes);
    }
};

// 16-bit arguments must travel as D-Bus "n"; QVariant's constructors would widen them.
QVariant n(int value);
bool waitUntil(const std::function<bool()>& done, int ms);

// A real eculink2000 on the test's session bus (ctest runs under dbus-run-session), with
// the tool's presence object answering for the window "Test Tool". The test's client takes
// its values in batches (BatchValues), as the tool does.
class ServerOnBus : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void startServer(const QStringList& ports);
    // Starts ecusim for a device on a pseudo-terminal; answers the link's path.
    QString startEcusim(int device, const QStringList& extra = {});
    QDBusMessage call(const QString& method, const QVariantList& args = {});
    int countStatus(int status) const {
        return static_cast<int>(
            std::count(recorder_.statuses.begin(), recorder_.statuses.end(), status));
    }

    QTemporaryDir scratch_;
    QString service_;
    QProcess server_;
    QProcess ecusim_;
    std::unique_ptr<QDBusInterface> ecu_;
    Presence presence_;
    QThread presenceThread_;
    StatusRecorder recorder_;
};

} // namespace eculink::test
