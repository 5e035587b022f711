// The real comm server on the test's session bus, driven by a D-Bus client.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr const char* kInterface = "org.tolvar.EcuLink2000_T.clsEcu2000";

// The tool's presence object, served from its own thread and connection so that it
// answers while the test's main thread is blocked in a call to the server.
class Presence : public QObject {
    Q_OBJECT
  public:
    std::atomic<bool> windowOpen{true};
    QString caption = "Test Tool";
  public slots:
    bool HasWindow(const QString& name) { return windowOpen && name == caption; }
};

class StatusRecorder : public QObject {
    Q_OBJECT
  public:
    QList<int> statuses;
  public slots:
    void onCommStatus(int status) { statuses << status; }
};

// 16-bit arguments must travel as D-Bus "n"; QVariant's constructors would widen them.
QVariant n(int value) {
    return QVariant::fromValue(static_cast<qint16>(value));
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class CommServerOverDBus : public ::testing::Test {
  protected:
    void SetUp() override {
        ptyMaster_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(ptyMaster_, 0);
        grantpt(ptyMaster_);
        unlockpt(ptyMaster_);
        ptyPath_ = ptsname(ptyMaster_);

        presenceThread_.start();
        presence_.moveToThread(&presenceThread_);
        QMetaObject::invokeMethod(
            &presence_,
            [this] {
                auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "presence");
                bus.registerObject("/", "org.tolvar.DiagnosticSystem", &presence_,
                                   QDBusConnection::ExportAllSlots);
                bus.registerService("org.tolvar.DiagnosticSystem");
            },
            Qt::BlockingQueuedConnection);

        service_ = QString("org.tolvar.EcuLink2000_T.test%1").arg(getpid());
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{"--bus-name", service_, "--ports",
                         QString::fromLocal8Bit(ptyPath_) + ",/nonexistent/ttyUSB9"};
        server_.start(ECULINK2000_PATH, args);
        ASSERT_TRUE(server_.waitForStarted());
        auto* names = QDBusConnection::sessionBus().interface();
        ASSERT_TRUE(waitUntil([&] { return names->isServiceRegistered(service_).value(); }, 5000));
        ecu_ = std::make_unique<QDBusInterface>(service_, "/clsEcu2000", kInterface);
        ASSERT_TRUE(ecu_->isValid());
        QDBusConnection::sessionBus().connect(service_, "/clsEcu2000", kInterface, "CommStatus",
                                              &recorder_, SLOT(onCommStatus(int)));
    }

    void TearDown() override {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
        QMetaObject::invokeMethod(
            &presence_, [] { QDBusConnection::disconnectFromBus("presence"); },
            Qt::BlockingQueuedConnection);
        presenceThread_.quit();
        presenceThread_.wait();
        close(ptyMaster_);
    }

    QString service_;
    QProcess server_;
    std::unique_ptr<QDBusInterface> ecu_;
    Presence presence_;
    QThread presenceThread_;
    StatusRecorder recorder_;
    int ptyMaster_ = -1;
    const char* ptyPath_ = nullptr;
};

TEST_F(CommServerOverDBus, StartsConfiguresScansAndEndsWithItsClient) {
    const QString introspection =
        QDBusInterface(service_, "/clsEcu2000", "org.freedesktop.DBus.Introspectable")
            .call("Introspect")
            .arguments()
            .value(0)
            .toString();
    EXPECT_TRUE(introspection.contains("value=\"0x60030028\""));
    EXPECT_TRUE(introspection.contains("<signal name=\"DamnIt\">"));

    EXPECT_FALSE(ecu_->property("Ready").toBool());
    ecu_->call("RunTask", true);
    ASSERT_TRUE(waitUntil([&] { return !recorder_.statuses.isEmpty(); }, 5000));
    EXPECT_EQ(recorder_.statuses, QList<int>{0});
    EXPECT_TRUE(ecu_->property("Ready").toBool());

    ecu_->setProperty("ClientName", "Test Tool");
    EXPECT_EQ(ecu_->property("ClientName").toString(), "Test Tool");
    ecu_->setProperty("Device", 32);
    EXPECT_EQ(ecu_->property("Device").toInt(), 32);

    QDBusMessage bad =
        ecu_->callWithArgumentList(QDBus::Block, "AddItem", {n(201), 0x1234, n(2), 2});
    EXPECT_EQ(bad.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(bad.errorName().toStdString(), "org.tolvar.EcuLink2000_T.Error.OutOfRange");
    EXPECT_EQ(bad.errorMessage().toStdString(), "AddItem# outside ecuWatchTable boundary: 201.");
    EXPECT_EQ(ecu_->callWithArgumentList(QDBus::Block, "AddItem", {n(3), 0x1234, n(2), 2}).type(),
              QDBusMessage::ReplyMessage);
    ecu_->callWithArgumentList(QDBus::Block, "Watch", {n(3), n(1)});
    EXPECT_EQ(ecu_->property("NumActive").toInt(), 1);
    EXPECT_EQ(ecu_->property("ecuActive").toInt(), 1);

    const QDBusReply<QString> page1 = ecu_->callWithArgumentList(QDBus::Block, "GetInfo", {n(1)});
    EXPECT_TRUE(page1.value().contains("  3: 1234 - 2 - 2 - 1"));
    const QDBusReply<QString> page7 = ecu_->callWithArgumentList(QDBus::Block, "GetInfo", {n(7)});
    ASSERT_TRUE(page7.isValid()) << page7.error().message().toStdString();
    EXPECT_EQ(page7.value().toStdString(), "You picked button #7");

    const QDBusReply<QList<bool>> ports = ecu_->callWithArgumentList(
        QDBus::Block, "PortsFree", {QVariant::fromValue(QList<bool>{true, false, true})});
    ASSERT_TRUE(ports.isValid()) << ports.error().message().toStdString();
    EXPECT_EQ(ports.value(), (QList<bool>{false, true, false}));
    EXPECT_EQ(server_.state(), QProcess::Running);

    // The tool's window goes away: the next link check ends the server.
    presence_.windowOpen = false;
    ecu_->callWithArgumentList(QDBus::Block, "InitComm", {n(-1)});
    ASSERT_TRUE(server_.waitForFinished(5000));
    EXPECT_EQ(server_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server_.exitCode(), 0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<QList<bool>>();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "dbus_e2e_test.moc"
