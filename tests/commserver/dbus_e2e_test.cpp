// SPDX-License-Identifier: GPL-3.0-or-later
// The real comm server on the session bus, driven by a D-Bus client.
#include "e2e_fixture.h"

#include <QCoreApplication>
#include <QDBusReply>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace eculink::test {
namespace {

using CommServerOverDBus = ServerOnBus;

TEST_F(CommServerOverDBus, StartsConfiguresScansAndEndsWithItsClient) {
    const int ptyMaster = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(ptyMaster, 0);
    grantpt(ptyMaster);
    unlockpt(ptyMaster);
    startServer({QString::fromLocal8Bit(ptsname(ptyMaster)), "/nonexistent/ttyUSB9"});

    const QString introspection =
        QDBusInterface(service_, "/clsEcu2000", "org.freedesktop.DBus.Introspectable")
            .call("Introspect")
            .arguments()
            .value(0)
            .toString();
    EXPECT_TRUE(introspection.contains("value=\"0x60030028\""));
    EXPECT_TRUE(introspection.contains("<signal name=\"DamnIt\">"));

    EXPECT_FALSE(ecu_->property("Ready").toBool());
    call("RunTask", {true});
    ASSERT_TRUE(waitUntil([&] { return !recorder_.statuses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder_.statuses, QList<int>{0});
    EXPECT_TRUE(ecu_->property("Ready").toBool());

    ecu_->setProperty("ClientName", "Test Tool");
    EXPECT_EQ(ecu_->property("ClientName").toString(), "Test Tool");
    ecu_->setProperty("Device", 32);
    EXPECT_EQ(ecu_->property("Device").toInt(), 32);

    QDBusMessage bad = call("AddItem", {n(201), 0x1234, n(2), 2});
    EXPECT_EQ(bad.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(bad.errorName().toStdString(), "org.tolvar.EcuLink2000_T.Error.OutOfRange");
    EXPECT_EQ(bad.errorMessage().toStdString(), "AddItem# outside ecuWatchTable boundary: 201.");
    EXPECT_EQ(call("AddItem", {n(3), 0x1234, n(2), 2}).type(), QDBusMessage::ReplyMessage);
    call("Watch", {n(3), n(1)});
    EXPECT_EQ(ecu_->property("NumActive").toInt(), 1);
    EXPECT_EQ(ecu_->property("ecuActive").toInt(), 1);

    const QDBusReply<QString> page1 = call("GetInfo", {n(1)});
    EXPECT_TRUE(page1.value().contains("  3: 1234 - 2 - 2 - 1"));
    const QDBusReply<QString> page7 = call("GetInfo", {n(7)});
    EXPECT_EQ(page7.value().toStdString(), "You picked button #7");

    const QDBusReply<QList<bool>> ports =
        call("PortsFree", {QVariant::fromValue(QList<bool>{true, false, true})});
    ASSERT_TRUE(ports.isValid()) << ports.error().message().toStdString();
    EXPECT_EQ(ports.value(), (QList<bool>{false, true, false}));
    EXPECT_EQ(server_.state(), QProcess::Running);

    // The tool's window goes away: the next link check ends the server.
    presence_.windowOpen = false;
    call("InitComm", {n(-1)});
    ASSERT_TRUE(server_.waitForFinished(5000));
    EXPECT_EQ(server_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server_.exitCode(), 0);
    close(ptyMaster);
}

} // namespace
} // namespace eculink::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
