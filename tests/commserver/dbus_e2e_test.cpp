// SPDX-License-Identifier: GPL-3.0-or-later
// The real comm server on the session bus, driven by a D-Bus client.
#include "e2e_fixture.h"

#include <QCoreApplication>
#include <QDBusReply>
#include <QSet>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace eculink::test {
namespace {

using CommServerOverDBus = ServerOnBus;

// One end of a pseudo-terminal stands in for a present port, while the second port path names no
// device; grantpt and unlockpt must run before another process can open the slave named by
// ptsname.
TEST_F(CommServerOverDBus, StartsConfiguresScansAndEndsWithItsClient) {
    const int ptyMaster = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(ptyMaster, 0);
    grantpt(ptyMaster);
    unlockpt(ptyMaster);
    startServer({QString::fromLocal8Bit(ptsname(ptyMaster)), "/nonexistent/ttyUSB9"});

    // The standard Introspectable interface answers with the object's XML as its first reply
    // argument, so the checks below are plain text searches in that XML.
    const QString introspection =
        QDBusInterface(service_, "/clsEcu2000", "org.freedesktop.DBus.Introspectable")
            .call("Introspect")
            .arguments()
            .value(0)
            .toString();
    EXPECT_TRUE(introspection.contains("value=\"0x60030028\""));
    EXPECT_TRUE(introspection.contains("<signal name=\"DamnIt\">"));

    // Ready reads false until RunTask; the single status 0 recorded after it comes through the
    // CommStatus subscription that startServer made, and the wait lets the main loop deliver that
    // signal.
    EXPECT_FALSE(ecu_->property("Ready").toBool());
    call("RunTask", {true});
    ASSERT_TRUE(waitUntil([&] { return !recorder_.statuses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder_.statuses, QList<int>{0});
    EXPECT_TRUE(ecu_->property("Ready").toBool());

    // These go through the D-Bus properties interface, so each read-back is a fresh round trip to
    // the server and not a value cached in the proxy.
    ecu_->setProperty("ClientName", "Test Tool");
    EXPECT_EQ(ecu_->property("ClientName").toString(), "Test Tool");
    ecu_->setProperty("Device", 32);
    EXPECT_EQ(ecu_->property("Device").toInt(), 32);

    // n() sends the item number as a 16-bit D-Bus integer; item 201 fails with a named OutOfRange
    // error whose text carries the rejected number, while item 3 gets an ordinary reply.
    QDBusMessage bad = call("AddItem", {n(201), 0x1234, n(2), 2});
    EXPECT_EQ(bad.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(bad.errorName().toStdString(), "org.tolvar.EcuLink2000_T.Error.OutOfRange");
    EXPECT_EQ(bad.errorMessage().toStdString(), "AddItem# outside ecuWatchTable boundary: 201.");
    EXPECT_EQ(call("AddItem", {n(3), 0x1234, n(2), 2}).type(), QDBusMessage::ReplyMessage);
    // Watching item 3 with flag 1 makes it the only active item, so NumActive and ecuActive both
    // read 1.
    call("Watch", {n(3), n(1)});
    EXPECT_EQ(ecu_->property("NumActive").toInt(), 1);
    EXPECT_EQ(ecu_->property("ecuActive").toInt(), 1);

    // Page 1 of GetInfo lists item 3 with the numbers given to AddItem and Watch, while page 7
    // answers only a fixed text.
    const QDBusReply<QString> page1 = call("GetInfo", {n(1)});
    EXPECT_TRUE(page1.value().contains("  3: 1234 - 2 - 2 - 1"));
    const QDBusReply<QString> page7 = call("GetInfo", {n(7)});
    EXPECT_EQ(page7.value().toStdString(), "You picked button #7");

    // The QList<bool> argument and reply marshal as a boolean array only because SetUp registered
    // that type; here the answer for {true, false, true} is {false, true, false}.
    const QDBusReply<QList<bool>> ports =
        call("PortsFree", {QVariant::fromValue(QList<bool>{true, false, true})});
    ASSERT_TRUE(ports.isValid()) << ports.error().message().toStdString();
    EXPECT_EQ(ports.value(), (QList<bool>{false, true, false}));
    EXPECT_EQ(server_.state(), QProcess::Running);

    // The tool's window goes away: the next link check ends the server.
    presence_.windowOpen = false;
    // The server must exit on its own, normally and with code 0, within 5 s; TearDown's terminate
    // is left with nothing to do.
    call("InitComm", {n(-1)});
    ASSERT_TRUE(server_.waitForFinished(5000));
    EXPECT_EQ(server_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server_.exitCode(), 0);
    close(ptyMaster);
}

TEST_F(CommServerOverDBus, EveryLiveValueReachesAPlainClientAloneAndABatchingClientInBatches) {
    constexpr const char* kInterface = "org.tolvar.EcuLink2000_T.clsEcu2000";
    // The status ecuCommLost marks the end of polling, and ecuWeber11 is the device number passed
    // both to ecusim and to the Device property.
    constexpr int ecuCommLost = 8, ecuWeber11 = 32;
    startServer({startEcusim(ecuWeber11)});
    // A client written against the documented events, on a connection of its own.
    QDBusConnection plainBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "plain");
    PlainValueRecorder plain;
    // The leading "1" is the marker that Qt's SLOT() macro puts before a slot signature, so this
    // string names onNewData, onNewFlags and onNewValues taking the raw QDBusMessage.
    for (const char* event : {"NewData", "NewFlags", "NewValues"})
        ASSERT_TRUE(plainBus.connect(service_, "/clsEcu2000", kInterface, event, &plain,
                                     QString("1on%1(QDBusMessage)").arg(event).toLatin1()));
    QDBusInterface plainEcu(service_, "/clsEcu2000", kInterface, plainBus);
    EXPECT_FALSE(plainEcu.property("BatchValues").toBool());
    EXPECT_TRUE(ecu_->property("BatchValues").toBool());

    call("RunTask", {false});
    ecu_->setProperty("ClientName", "Test Tool");
    ecu_->setProperty("Device", ecuWeber11);
    call("ClearItems");
    // Handed in while no item is polled: it goes out as item 1.
    call("PacketNotify", {QVariant::fromValue(QDBusVariant(0x1234))});
    call("AddItem", {n(1), 0x010001, n(2), 2}); // engine speed
    call("AddItem", {n(2), 0x010003, n(1), 2}); // coolant, same frame
    call("AddItem", {n(3), 0x020001, n(1), 2}); // the second frame
    for (int item : {1, 2, 3})
        call("Watch", {n(item), n(1)});
    // InitComm(1) starts polling the three watched items, and the fixture's batching client is
    // allowed 15 s to collect 40 values; InitComm(-1) then stops it, with ecuCommLost as the sign.
    call("InitComm", {n(1)});
    ASSERT_TRUE(waitUntil([&] { return recorder_.values.size() >= 40; }, 15000));
    call("InitComm", {n(-1)});
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuCommLost) >= 1; }, 5000));
    // The plain client's signals arrive on another connection and may trail behind, so this wait
    // is not asserted; the comparisons below report any shortfall.
    waitUntil([&] { return plain.values.size() >= recorder_.values.size(); }, 2000);

    // Both saw every value, in the same order, each with its own time stamp; the plain
    // client got no batch.
    EXPECT_EQ(plain.values, recorder_.values);
    EXPECT_EQ(plain.batches, 0);
    ASSERT_FALSE(plain.values.isEmpty());
    // The first value is the one handed in through PacketNotify, as item 1 with the raw 0x1234.
    EXPECT_EQ(plain.values.front().item, 1);
    EXPECT_EQ(plain.values.front().raw.toInt(), 0x1234);
    QSet<int> items;
    // The loop starts at 1, so it compares each value with the one before it and keeps the
    // notified value out of the kind and item checks.
    for (qsizetype i = 1; i < plain.values.size(); ++i) {
        EXPECT_GE(plain.values[i].timeStamp, plain.values[i - 1].timeStamp) << i;
        EXPECT_EQ(plain.values[i].kind, LiveValue::kData) << i;
        items.insert(plain.values[i].item);
    }
    EXPECT_EQ(items, (QSet<int>{1, 2, 3}));
    // The last time stamp must be later than the first polled one, so the stamps cannot all be
    // equal.
    EXPECT_GT(plain.values.back().timeStamp, plain.values[1].timeStamp);
    // Dropping the named connection frees the name "plain" for a later test in the same process.
    QDBusConnection::disconnectFromBus("plain");
}

} // namespace
} // namespace eculink::test

// The QCoreApplication must exist before any test runs, because QDBus and QProcess need it and
// waitUntil delivers signals through its event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
