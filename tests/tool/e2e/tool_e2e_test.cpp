// SPDX-License-Identifier: GPL-3.0-or-later
// The real programs together: the tool in demo mode starts the simulated ECU and its comm
// server, connects, has a second start raise it instead of running a second copy (on the
// session bus and on its private bus where there is none), and takes the server with it
// when it ends.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using tolvar::testing::WaitFor;

// Comm servers are counted by their names on the session bus, one name per server under this
// prefix.
QStringList serverNames() {
    QStringList names;
    for (const QString& name :
         QDBusConnection::sessionBus().interface()->registeredServiceNames().value())
        if (name.startsWith("org.tolvar.EcuLink2000_T."))
            names << name;
    return names;
}

// Keeps every CommStatus value in the order it arrived, so a status that was seen and then
// replaced is still found.
class StatusRecorder : public QObject {
    Q_OBJECT
public slots:
    void OnStatus(int status) { statuses.push_back(status); }

public:
    std::vector<int> statuses;
};

TEST(ToolEndToEnd, DemoConnectsStaysSingleAndEndsWithItsServer) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the tool open its window without a display, and the config and state folders
    // keep its files inside the test's folder.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));

    StatusRecorder recorder;
    // An empty service matches the signal from any sender, and the connection is made before the
    // tool starts so that its server's first statuses are caught.
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(
        "", "/clsEcu2000", "org.tolvar.EcuLink2000_T.clsEcu2000", "CommStatus", &recorder,
        SLOT(OnStatus(int))));

    QProcess tool;
    tool.setProcessEnvironment(env);
    // The first tool's errors show in the test's output, while the second tool's errors stay
    // readable through readAllStandardError.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(TOLVAR_PATH, {"--demo", "--vehicle", "2"});
    ASSERT_TRUE(tool.waitForStarted());
    EXPECT_TRUE(WaitFor(
        [&] {
            // A 7 anywhere in the list counts, even if later statuses followed it.
            return std::find(recorder.statuses.begin(), recorder.statuses.end(), 7) !=
                   recorder.statuses.end();
        },
        20000))
        << "the Weber-11 demo vehicle connects";
    // Exactly one server for one tool.
    EXPECT_EQ(serverNames().size(), 1);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(TOLVAR_PATH, {"--demo", "--vehicle", "2"});
    // The second run must end on its own within 5 s, with exit code 0 and a message saying it
    // raised the first.
    EXPECT_TRUE(second.waitForFinished(5000)) << "a second copy ends at once";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("brought to the front"))
        << "it raised the running tool";

    ::kill(static_cast<pid_t>(tool.processId()), SIGTERM);
    EXPECT_TRUE(tool.waitForFinished(10000));
    // Once the tool is gone, no name under the prefix may remain after 10 s.
    EXPECT_TRUE(WaitFor([] { return serverNames().isEmpty(); }, 10000))
        << "the comm server ends after the tool";
}

// Without a session bus the first tool starts a private one; a second start finds it and
// raises the running tool instead of starting a second bus and a second tool.
TEST(ToolEndToEnd, WithoutASessionBusASecondStartRaisesTheFirst) {
    QTemporaryDir home;
    const QString runtime = home.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    // Owner-only access, as the XDG base directory rules require of a runtime folder.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no session bus address, the tool has to start its private bus.
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(TOLVAR_PATH, {"--demo", "--vehicle", "2"});
    ASSERT_TRUE(first.waitForStarted());
    // The tool's bus address appears in this file; it is reopened on each try because it may not
    // exist yet or may still be empty.
    QFile addressFile(runtime + "/tolvar-session-bus");
    QByteArray address;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (addressFile.open(QIODevice::ReadOnly)) {
                address = addressFile.readAll().trimmed();
                addressFile.close();
            }
            return !address.isEmpty();
        },
        10000));
    // Named so that disconnectFromBus at the end drops exactly this connection.
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), "private");
    ASSERT_TRUE(bus.isConnected());
    // The first tool's name on its private bus shows that it is up.
    ASSERT_TRUE(WaitFor(
        [&] { return bus.interface()->isServiceRegistered("org.tolvar.DiagnosticSystem").value(); },
        20000))
        << "the first tool is up on its private bus";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(TOLVAR_PATH, {"--demo", "--vehicle", "2"});
    EXPECT_TRUE(second.waitForFinished(10000)) << "no second copy runs";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("brought to the front"));
    // The first copy is still running after the second start.
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(10000));
    // The address file must be gone once the first tool has ended.
    EXPECT_FALSE(QFile::exists(addressFile.fileName())) << "the address goes with the tool";
    QDBusConnection::disconnectFromBus("private");
}

// Processes whose environment names this runtime folder: what a tool started there left.
QStringList processesIn(const QString& runtime) {
    QStringList left;
    // Entries in /proc/<pid>/environ are separated by NUL bytes, and a process matches only if one
    // entry equals this text exactly.
    const QByteArray mark = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
    for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        QFile environ("/proc/" + pid + "/environ");
        // Environment files that cannot be opened, such as those of other users' processes, are
        // skipped.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            left << pid;
    }
    return left;
}

// Runs that end before the window opens leave neither a private bus nor its address file.
TEST(ToolEndToEnd, EarlyEndsLeaveNoBusBehind) {
    struct Case {
        QStringList arguments;
        const char* platform;
        bool succeeds;
    };
    // With DISPLAY and WAYLAND_DISPLAY removed below, xcb has nothing to connect to, so only
    // --help is expected to print its usage and succeed.
    const Case cases[] = {
        {{"--help"}, "offscreen", true},
        {{"--no-such-option"}, "offscreen", false},
        {{"--demo"}, "xcb", false}, // no display to open
    };
    for (const Case& run : cases) {
        SCOPED_TRACE((run.arguments.join(" ") + " on " + run.platform).toStdString());
        QTemporaryDir home;
        const QString runtime = home.filePath("run");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_QPA_PLATFORM", run.platform);
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));

        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(TOLVAR_PATH, run.arguments);
        ASSERT_TRUE(tool.waitForFinished(10000));
        // Success needs a normal exit with code 0, and a crash counts as a failure.
        EXPECT_EQ(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, run.succeeds);
        if (run.succeeds) {
            EXPECT_TRUE(tool.readAllStandardOutput().contains("--demo")) << "usage on stdout";
        }
        // Allows up to 5 s for anything started with this runtime folder to end.
        EXPECT_TRUE(WaitFor([&] { return processesIn(runtime).isEmpty(); }, 5000))
            << processesIn(runtime).join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(runtime + "/tolvar-session-bus"));
    }
}

} // namespace

int main(int argc, char** argv) {
    // QtDBus and QProcess need an application object, so it is made before any test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "tool_e2e_test.moc"
