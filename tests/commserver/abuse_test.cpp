// SPDX-License-Identifier: GPL-3.0-or-later
// The comm server under abuse while live data runs against a strict ecusim on a
// pseudo-terminal: a storm of calls from two clients, huge and wrong arguments, a client
// killed outright, and a port that goes away and comes back.
#include "e2e_fixture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace eculink::test {
namespace {

constexpr int ecuNoCableOrPower = 3, ecuCommOK = 7, ecuFinished = 10;
constexpr int ecuWeber11 = 32;
constexpr const char* kInterface = "org.tolvar.EcuLink2000_T.clsEcu2000";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kOutOfRange = "org.tolvar.EcuLink2000_T.Error.OutOfRange";

// The server's notes ("flashStatus=" n among them).
class NoteRecorder : public QObject {
    Q_OBJECT
public:
    QStringList notes;
public slots:
    void onDamnIt(const QString& note) { notes << note; }
};

// A figure of /proc/PID/status, such as "VmRSS:" in kB.
long procStatusKb(qint64 pid, const QByteArray& key) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The processor time a process has used so far, user and system, in ms.
qint64 cpuTimeMs(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which ends with the last ')': utime is field 14.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// The answer's first value as text, unwrapped from a property's variant.
QString answerText(const QDBusMessage& reply) {
    QVariant value = reply.arguments().value(0);
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toString();
}

// One client of the storm on its own bus connection: its calls and the answers each must get.
class StormClient {
public:
    StormClient(const QString& name, const QString& service, int infoBase)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)), service_(service),
          infoBase_(infoBase) {}
    ~StormClient() { QDBusConnection::disconnectFromBus(bus_.name()); }

    // Status reads, Device reads and information pages whose answer names the page asked.
    void send() {
        const int i = static_cast<int>(calls_.size());
        auto property = [&](const char* name) {
            auto get = QDBusMessage::createMethodCall(service_, "/clsEcu2000",
                                                      "org.freedesktop.DBus.Properties", "Get");
            get << QString(kInterface) << QString(name);
            return get;
        };
        QDBusMessage message;
        QString expected;
        switch (i % 4) {
        case 0:
            message = property("State");
            expected = "0";
            break;
        case 1:
            message = property("Device");
            expected = QString::number(ecuWeber11);
            break;
        case 2: {
            const int page = infoBase_ + i % 100;
            message =
                QDBusMessage::createMethodCall(service_, "/clsEcu2000", kInterface, "GetInfo");
            message << n(page);
            expected = QString("You picked button #%1").arg(page);
            break;
        }
        default:
            message =
                QDBusMessage::createMethodCall(service_, "/clsEcu2000", kInterface, "FlashStatus");
            expected = "0";
        }
        calls_.emplace_back(bus_.asyncCall(message), expected);
    }
    bool allAnswered() {
        while (answered_ < calls_.size() && calls_[answered_].first.isFinished())
            ++answered_;
        return answered_ == calls_.size();
    }
    // Calls that got an error or another caller's answer, with the first of them.
    int wrongAnswers(QString& first) const {
        int wrong = 0;
        for (const auto& [call, expected] : calls_) {
            const QDBusMessage reply = call.reply();
            const QString got = reply.type() == QDBusMessage::ReplyMessage
                                    ? answerText(reply)
                                    : reply.errorName() + ": " + reply.errorMessage();
            if (got != expected && wrong++ == 0)
                first = "expected \"" + expected + "\", got \"" + got + "\"";
        }
        return wrong;
    }
    std::size_t sent() const { return calls_.size(); }

private:
    QDBusConnection bus_;
    QString service_;
    int infoBase_;
    std::vector<std::pair<QDBusPendingCall, QString>> calls_;
    std::size_t answered_ = 0;
};

class ServerUnderAbuse : public ServerOnBus {
protected:
    // Live data from a Weber-11: engine speed and coolant temperature watched.
    void startLiveData() {
        link_ = startEcusim(ecuWeber11);
        startServer({link_});
        QDBusConnection::sessionBus().connect(service_, "/clsEcu2000", kInterface, "DamnIt",
                                              &notes_, SLOT(onDamnIt(QString)));
        call("RunTask", {false});
        ecu_->setProperty("ClientName", "Test Tool");
        ecu_->setProperty("Device", ecuWeber11);
        call("ClearItems");
        call("AddItem", {n(1), 0x010001, n(2), 2});
        call("AddItem", {n(2), 0x010003, n(1), 2});
        call("Watch", {n(1), n(1)});
        call("Watch", {n(2), n(1)});
        call("InitComm", {n(1)});
        ASSERT_TRUE(waitUntil(
            [&] { return countStatus(ecuCommOK) >= 1 && recorder_.data.size() >= 10; }, 15000));
    }
    // Live values keep coming: a few more arrive within the time given.
    bool liveDataFlows(int ms = 5000) {
        const auto before = recorder_.data.size();
        return waitUntil([&] { return recorder_.data.size() >= before + 4; }, ms);
    }
    // The adapter pulled out (the terminal and its link gone) or plugged in again.
    void unplug() {
        ::kill(static_cast<pid_t>(ecusim_.processId()), SIGUSR2);
        ASSERT_TRUE(waitUntil([&] { return !QFileInfo(link_).isSymLink(); }, 5000));
    }
    void plugIn() {
        ::kill(static_cast<pid_t>(ecusim_.processId()), SIGUSR2);
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(link_); }, 5000));
    }
    // Without a busy loop the server needs far less than half of one processor.
    void expectIdleWhileTheLinkIsDown() {
        const qint64 before = cpuTimeMs(server_.processId());
        waitUntil([] { return false; }, 2000);
        EXPECT_LT(cpuTimeMs(server_.processId()) - before, 1000);
    }
    // The server answers at once, whatever its link is doing.
    void expectAnswers() {
        auto info = QDBusMessage::createMethodCall(service_, "/clsEcu2000", kInterface, "GetInfo");
        info << n(4);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(info, QDBus::Block, 2000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    QString link_;
    NoteRecorder notes_;
};

TEST_F(ServerUnderAbuse, AStormFromTwoClientsLosesNoLiveValueAndNoMemory) {
    constexpr int kCallsPerSecond = 2000;
    constexpr int kStormMs = 10000;
    ASSERT_NO_FATAL_FAILURE(startLiveData());
    StormClient first("stormA", service_, 1000), second("stormB", service_, 2000);
    // Storms the server for ms, two calls each millisecond, watching the live values.
    auto storm = [&](int ms) {
        qint64 longestGapMs = 0, lastValueMs = 0;
        auto values = recorder_.data.size();
        const std::size_t sentBefore = first.sent() + second.sent();
        auto sendUpTo = [&](qint64 atMs) {
            while (first.sent() + second.sent() < sentBefore + atMs * kCallsPerSecond / 1000)
                (first.sent() > second.sent() ? second : first).send();
        };
        QElapsedTimer timer;
        timer.start();
        for (qint64 now = 0; now < ms; now = timer.elapsed()) {
            sendUpTo(now);
            QCoreApplication::processEvents();
            if (recorder_.data.size() != values) {
                values = recorder_.data.size();
                lastValueMs = now;
            }
            longestGapMs = std::max(longestGapMs, now - lastValueMs);
            usleep(500);
        }
        sendUpTo(ms);
        return longestGapMs;
    };
    // A first second lets the heap and the bus buffers settle before the size is taken.
    storm(1000);
    [[maybe_unused]] const long rssBeforeKb = procStatusKb(server_.processId(), "VmRSS:");
    recorder_.statuses.clear();
    const auto valuesBefore = recorder_.data.size();
    const qint64 longestGapMs = storm(kStormMs);
    ASSERT_TRUE(waitUntil([&] { return first.allAnswered() && second.allAnswered(); }, 60000));

    EXPECT_EQ(first.sent() + second.sent(), std::size_t{kCallsPerSecond} * 11);
    QString firstWrong;
    EXPECT_EQ(first.wrongAnswers(firstWrong), 0) << firstWrong.toStdString();
    EXPECT_EQ(second.wrongAnswers(firstWrong), 0) << firstWrong.toStdString();
    // Every request of the link was answered: the link never dropped, and the values never
    // stalled for a watchdog period (2 s), after which the link would be started afresh.
    EXPECT_TRUE(recorder_.statuses.isEmpty()) << recorder_.statuses.size() << " statuses";
    EXPECT_LT(longestGapMs, 2000);
    EXPECT_GT(recorder_.data.size(), valuesBefore + 100);
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer keeps freed memory in quarantine, so the size says nothing there.)
    const long rssAfterKb = procStatusKb(server_.processId(), "VmRSS:");
    EXPECT_LT(rssAfterKb - rssBeforeKb, 2048)
        << rssBeforeKb << " kB before, " << rssAfterKb << " kB after";
#endif
}

TEST_F(ServerUnderAbuse, HugeOrWrongArgumentsAreRefusedAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(startLiveData());
    const QString hugeText(10 * 1024 * 1024, 'x');
    const QByteArray hugeBytes(10 * 1024 * 1024, 'x');
    auto method = [&](const char* member, const QVariantList& args) {
        auto message = QDBusMessage::createMethodCall(service_, "/clsEcu2000", kInterface, member);
        message.setArguments(args);
        return message;
    };
    auto property = [&](const char* name, const QVariant& value) {
        auto message = QDBusMessage::createMethodCall(service_, "/clsEcu2000",
                                                      "org.freedesktop.DBus.Properties", "Set");
        message << QString(kInterface) << QString(name) << QVariant::fromValue(QDBusVariant(value));
        return message;
    };
    struct Case {
        const char* what;
        QDBusMessage message;
        const char* error;
        const char* named; // what the error message names
    };
    const Case cases[] = {
        {"a huge note", method("TellClient", {hugeText}), kInvalidArgs, "TellClient"},
        {"a huge flash block", method("FlashWrite", {hugeBytes}), kInvalidArgs, "FlashWrite"},
        {"a huge raw value", method("PacketNotify", {QVariant::fromValue(QDBusVariant(hugeText))}),
         kInvalidArgs, "PacketNotify"},
        {"a huge client name", property("ClientName", hugeText), kInvalidArgs, "ClientName"},
        {"a huge results text", property("ecuResults", hugeText), kInvalidArgs, "ecuResults"},
        {"a negative device", property("Device", -1), kInvalidArgs, "Device"},
        {"two devices at once", property("Device", 3), kInvalidArgs, "Device"},
        {"a device beyond the list", property("Device", 32768), kInvalidArgs, "Device"},
        {"a device as text", property("Device", QString("32")), kInvalidArgs, "Device"},
        {"item 0", method("AddItem", {n(0), 0x010001, n(2), 2}), kOutOfRange, "AddItem#"},
        {"item 201", method("AddItem", {n(201), 0x010001, n(2), 2}), kOutOfRange, "AddItem#"},
        {"a negative item", method("AddItem", {n(-1), 0x010001, n(2), 2}), kOutOfRange, "AddItem#"},
        {"watching item 201", method("Watch", {n(201), n(1)}), kOutOfRange, "WatchItem#"},
        {"watching a negative item", method("Watch", {n(-7), n(1)}), kOutOfRange, "WatchItem#"},
    };
    recorder_.statuses.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(c.message, QDBus::Block, 20000);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName().toStdString(), c.error);
        EXPECT_TRUE(reply.errorMessage().contains(c.named)) << reply.errorMessage().toStdString();
    }
    // Nothing of it was kept or passed on, and the link went on undisturbed.
    EXPECT_EQ(ecu_->property("ClientName").toString(), "Test Tool");
    EXPECT_EQ(ecu_->property("Device").toInt(), ecuWeber11);
    EXPECT_EQ(ecu_->property("ecuResults").toString(), "");
    EXPECT_EQ(ecu_->property("NumActive").toInt(), 2);
    EXPECT_EQ(ecu_->property("ecuActive").toInt(), 2);
    EXPECT_EQ(QDBusReply<int>(call("FlashStatus")).value(), 0);
    EXPECT_EQ(notes_.notes, QStringList{});
    ASSERT_TRUE(liveDataFlows());
    for (const auto& [item, value] : recorder_.data)
        ASSERT_TRUE(item == 1 || item == 2) << item;
    EXPECT_TRUE(recorder_.statuses.isEmpty()) << recorder_.statuses.size() << " statuses";
}

TEST_F(ServerUnderAbuse, AKilledClientEndsTheServerAndLeavesThePortFree) {
    // The tool's place on the bus goes to a process of its own, which can be killed.
    QMetaObject::invokeMethod(
        &presence_,
        [] { QDBusConnection("presence").unregisterService("org.tolvar.DiagnosticSystem"); },
        Qt::BlockingQueuedConnection);
    QProcess tool;
    tool.start(QCoreApplication::applicationFilePath(), {"--stand-in-tool"});
    auto* names = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(waitUntil(
        [&] { return names->isServiceRegistered("org.tolvar.DiagnosticSystem").value(); }, 5000));
    ASSERT_NO_FATAL_FAILURE(startLiveData());

    ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
    ASSERT_TRUE(server_.waitForFinished(10000));
    EXPECT_EQ(server_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server_.exitCode(), 0);
    tool.waitForFinished();

    QString lockName = link_;
    lockName.replace('/', '_');
    for (const QString& folder : {QString("/run/lock"), QString("/tmp"), QDir::tempPath()})
        EXPECT_FALSE(QFileInfo::exists(folder + "/LCK.." + lockName)) << folder.toStdString();
    QSerialPort port(link_);
    EXPECT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
}

TEST_F(ServerUnderAbuse, APortGoneIsReportedAndTakenUpAgainInLiveDataAndInProgramming) {
    ASSERT_NO_FATAL_FAILURE(startLiveData());

    // Pulled out during live data: reported at once, the server stays awake and idle, and
    // the link comes back with the port.
    recorder_.statuses.clear();
    ASSERT_NO_FATAL_FAILURE(unplug());
    EXPECT_TRUE(waitUntil([&] { return countStatus(ecuNoCableOrPower) >= 1; }, 1000));
    expectAnswers();
    expectIdleWhileTheLinkIsDown();
    ASSERT_NO_FATAL_FAILURE(plugIn());
    recorder_.statuses.clear();
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuCommOK) >= 1; }, 15000));
    ASSERT_TRUE(liveDataFlows());

    // Pulled out while the first block is programmed: the page is erased by then, so the
    // controller is left in its boot code.
    call("FlashInit");
    ASSERT_TRUE(waitUntil([&] { return notes_.notes.contains("flashStatus=2"); }, 30000))
        << notes_.notes.join(' ').toStdString();
    notes_.notes.clear();
    call("FlashWrite", {QByteArray(16384, '\x5A')});
    waitUntil([] { return false; }, 2000);
    recorder_.statuses.clear();
    ASSERT_NO_FATAL_FAILURE(unplug());
    EXPECT_TRUE(waitUntil([&] { return countStatus(ecuNoCableOrPower) >= 1; }, 1000));
    expectAnswers();
    expectIdleWhileTheLinkIsDown();
    ASSERT_TRUE(waitUntil([&] { return notes_.notes.contains("flashStatus=6"); }, 10000))
        << notes_.notes.join(' ').toStdString();

    // Back again, the reflash screen's way out of a failure, FlashAbort, restarts the link,
    // which finds the boot code waiting for a program; the identification for a new run
    // reads it there.
    ASSERT_NO_FATAL_FAILURE(plugIn());
    recorder_.statuses.clear();
    call("FlashAbort");
    ASSERT_TRUE(waitUntil([&] { return countStatus(ecuFinished) >= 1; }, 15000));
    EXPECT_EQ(ecu_->property("idHardware").toString(), "ME744-OTP");
    notes_.notes.clear();
    call("FlashIdent");
    ASSERT_TRUE(waitUntil([&] { return notes_.notes.contains("flashStatus=2"); }, 10000))
        << notes_.notes.join(' ').toStdString();
    EXPECT_EQ(ecu_->property("idCustomer").toString(), "ME744-OTP");
}

} // namespace
} // namespace eculink::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tool as a process of its own: its window "Test Tool" stays until it is killed.
    if (argc == 2 && std::string(argv[1]) == "--stand-in-tool") {
        eculink::test::Presence presence;
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.registerObject("/", "org.tolvar.DiagnosticSystem", &presence,
                           QDBusConnection::ExportAllSlots);
        return bus.registerService("org.tolvar.DiagnosticSystem") ? app.exec() : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "abuse_test.moc"
