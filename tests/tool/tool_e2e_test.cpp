// The real programs together: the tool in demo mode starts the simulated ECU and its comm
// server, connects, keeps a second copy from starting, and takes the server with it when
// it ends.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "wait_for.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using tolvar::testing::waitFor;

// Lists the session-bus services whose names begin with the comm server's prefix. The test expects
// exactly one while the tool runs and none after it ends, so any other service on the bus with the
// same prefix would upset both counts.
QStringList serverNames() {
    QStringList names;
    for (const QString& name :
         QDBusConnection::sessionBus().interface()->registeredServiceNames().value())
        if (name.startsWith("org.tolvar.EcuLink2000_T."))
            names << name;
    return names;
}

// Keeps every CommStatus value in the order it arrived, so the wait can find the connected status
// anywhere in the history, even if later statuses followed it.
class StatusRecorder : public QObject {
    Q_OBJECT
public slots:
    void onStatus(int status) { statuses.push_back(status); }

public:
    std::vector<int> statuses;
};

TEST(ToolEndToEnd, DemoConnectsStaysSingleAndEndsWithItsServer) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The temporary directory gives the tool empty config and state directories, so it starts from
    // its defaults, and the offscreen platform lets it run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));

    StatusRecorder recorder;
    // The empty service name takes the signal from any sender. The subscription is made before the
    // tool starts so that no early status is missed.
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(
        "", "/clsEcu2000", "org.tolvar.EcuLink2000_T.clsEcu2000", "CommStatus", &recorder,
        SLOT(onStatus(int))));

    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(TOLVAR_PATH, {"--demo", "--vehicle", "2"});
    ASSERT_TRUE(tool.waitForStarted());
    EXPECT_TRUE(waitFor(
        [&] {
            // 7 is the status that the main window's comm status table reads as "Connected.".
            return std::find(recorder.statuses.begin(), recorder.statuses.end(), 7) !=
                   recorder.statuses.end();
        },
        20000))
        << "the Weber-11 demo vehicle connects";
    EXPECT_EQ(serverNames().size(), 1);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(TOLVAR_PATH, {"--demo", "--vehicle", "2"});
    // The second copy gets the same environment and the same config and state directories. The
    // test expects it to end on its own within 5 s with exit code 0.
    EXPECT_TRUE(second.waitForFinished(5000)) << "a second copy ends at once";
    EXPECT_EQ(second.exitCode(), 0);

    ::kill(static_cast<pid_t>(tool.processId()), SIGTERM);
    EXPECT_TRUE(tool.waitForFinished(10000));
    // This is polled rather than checked once, because the comm server may still be on the bus for
    // a while after the tool process has exited.
    EXPECT_TRUE(waitFor([] { return serverNames().isEmpty(); }, 10000))
        << "the comm server ends after the tool";
}

} // namespace

int main(int argc, char** argv) {
    // The application object is created before the tests run, because QProcess, the D-Bus
    // connection and the event pumping while waiting need it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "tool_e2e_test.moc"
