// SPDX-License-Identifier: GPL-3.0-or-later
// ecusim on a pseudo-terminal, asked by the comm engine through the real serial port.
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "crc32.h"
#include "engine_fixture.h"
#include "families.h"
#include "flash_memory.h"
#include "kokusan_controller.h"
#include "kwp_security.h"
#include "qt_clock.h"
#include "qt_serial_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace eculink::test {
namespace {

// A tester: the comm engine on the real clock and the real serial port, opened on the
// pseudo-terminal of an ecusim process.
class PtyTester : public ::testing::Test {
protected:
    // The pty link appears some time after the process starts, so this polls every 10 ms for up to
    // 5 s after waitForStarted.
    void launch(int device, const QStringList& extra = {}) {
        link_ = scratch_.filePath("kline");
        // Strict: what it reports on stderr is a fault of the tester's timing.
        ecusim_.setProcessChannelMode(QProcess::SeparateChannels);
        ecusim_.start(ECUSIM_PATH,
                      QStringList{"--device", QString::number(device), "--pty", link_, "--strict"} +
                          extra);
        ASSERT_TRUE(ecusim_.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(link_) && timer.elapsed() < 5000)
            QThread::msleep(10);
        ASSERT_TRUE(QFileInfo::exists(link_));
    }
    void startEcusim(int device, const QStringList& extra = {}) {
        launch(device, extra);
        // The engine goes before the port it holds.
        server_.reset();
        families_.reset();
        thread_.reset();
        // The port table holds only the pty link path.
        serial_ = std::make_unique<QtSerialLine>(PortTable{link_.toStdString()});
        thread_ = std::make_unique<CommThread>(
            clock_, *serial_, host_,
            ServerIdentity{scratch_.filePath("logs").toStdString(), "EcuLink2000_T", "test"});
        families_ = std::make_unique<Families>(*thread_);
        server_ = std::make_unique<clsEcu2000>(*thread_, events_, host_);
        server_->setDevice(static_cast<ecuDevices>(device));
        server_->RunTask(false);
        thread_->firstOpenDone = true;
        thread_->openCommPort();
        ASSERT_TRUE(serial_->isOpen());
        InitKwpCommands(families_->kwp, static_cast<ecuDevices>(device));
        thread_->presetTimingParams();
    }
    void wake() {
        thread_->doFastInit();
        thread_->tmrWatchDog->setEnabled(false);
        ASSERT_EQ(thread_->isoSendCommand(families_->kwp.StartCommunication).status, 1);
    }
    Bytes ask(const Bytes& request) { return thread_->isoSendCommand(request).reply; }
    // Closes the port first, then sends a terminate signal and allows 5 s. With --strict, any
    // timing fault ecusim wrote to stderr fails the test here.
    void stopEcusim() {
        if (serial_)
            serial_->close();
        ecusim_.terminate();
        ASSERT_TRUE(ecusim_.waitForFinished(5000));
        EXPECT_EQ(ecusim_.exitCode(), 0);
        EXPECT_EQ(ecusim_.readAllStandardError().toStdString(), "");
    }
    // Kills a process left running when an assertion returned from the test before stopEcusim.
    void TearDown() override {
        if (ecusim_.state() != QProcess::NotRunning) {
            ecusim_.kill();
            ecusim_.waitForFinished();
        }
    }

    // Members are destroyed in reverse order, so server_, families_, thread_ and serial_ go before
    // the host, clock and process, and the scratch directory goes last.
    QTemporaryDir scratch_;
    QString link_;
    QProcess ecusim_;
    QtClock clock_;
    FakeHost host_;
    RecordingEvents events_;
    std::unique_ptr<QtSerialLine> serial_;
    std::unique_ptr<CommThread> thread_;
    std::unique_ptr<Families> families_;
    std::unique_ptr<clsEcu2000> server_;
};

TEST_F(PtyTester, WeberElevenAnswersWithLiveValuesThatChange) {
    startEcusim(ecuWeber11);
    wake();
    EXPECT_EQ(ask(hex("1A 80")).size(), 63u);
    const Bytes first = ask(hex("21 A0"));
    ASSERT_EQ(first.substr(0, 2), hex("61 A0"));
    // Waits 1.2 s on the real clock so that the live values change.
    thread_->waitFor(1200);
    const Bytes second = ask(hex("21 A0"));
    ASSERT_EQ(second.substr(0, 2), hex("61 A0"));
    EXPECT_NE(first, second);
    // These are the same two codes, 01 12 22 and 01 35 01, that a fresh ecuWeber11 stores.
    EXPECT_EQ(ask(hex("17 FF 00")), hex("57 02 01 12 22 01 35 01"));
    stopEcusim();
}

// Bytes that reach the terminal while ecusim is stopped were sent in time on the line: a
// request split around the stop is answered, not dropped for its gap.
TEST_F(PtyTester, ARequestSplitByAStallOfEcusimIsAnswered) {
    // Only ecusim is launched, with no engine, and the test reads and writes the pty itself.
    launch(ecuWeber11);
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int fd = ::open(link_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    Bytes in;
    // Appends whatever arrives to in until it holds n bytes or 3 s pass, polling in 50 ms slices.
    // It returns whether n was reached.
    const auto receive = [&](std::size_t n) {
        QElapsedTimer timer;
        timer.start();
        char buffer[256];
        while (in.size() < n && timer.elapsed() < 3000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got > 0)
                    in.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return in.size() >= n;
    };
    const auto send = [&](const Bytes& bytes) {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    // A quiet line wakes it; StartCommunication in one piece: echo 5, answer 7.
    QThread::msleep(100);
    // Every byte sent comes back as an echo first, so 5 echo bytes plus a 7-byte answer are
    // awaited.
    send(hex("81 11 F1 81 04"));
    ASSERT_TRUE(receive(5 + 7));
    in.clear();

    const Bytes request = BuildRequest(hex("21 A0"), 0x11);
    // Sends the header's first two bytes and waits for their echo, so they are known to have
    // reached ecusim before it is stopped.
    send(request.substr(0, 2));
    ASSERT_TRUE(receive(2));
    const auto pid = static_cast<pid_t>(ecusim_.processId());
    ::kill(pid, SIGSTOP);
    send(request.substr(2));
    QThread::msleep(40);
    ::kill(pid, SIGCONT);
    // All the echoes plus the reply's first byte, enough for ExpectedLength to read the header.
    ASSERT_TRUE(receive(request.size() + 1));
    const std::size_t length = ExpectedLength(in.substr(request.size()));
    ASSERT_TRUE(receive(request.size() + length));
    const auto reply = ParseFrame(in.substr(request.size(), length));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data.substr(0, 2), hex("61 A0"));
    ::close(fd);
    stopEcusim();
}

TEST_F(PtyTester, EveryDeviceAnswersItsIdentification) {
    struct Case {
        ecuDevices device;
        const char* request;
        std::size_t length;
    };
    for (const Case c : {Case{ecuWeber7A, "21 80", 26}, Case{ecuWeberM7, "21 80", 111},
                         Case{ecuDelphi, "21 04", 4}, Case{ecuKokusan, "1A 83", 11}}) {
        SCOPED_TRACE(c.device);
        // startEcusim destroys the previous case's engine before it opens the new pty.
        startEcusim(c.device, {"--fast"});
        wake();
        EXPECT_EQ(ask(hex(c.request)).size(), c.length);
        stopEcusim();
    }
}

TEST_F(PtyTester, KokusanProgrammingLeavesTheImageInTheFlashFile) {
    const QString flashFile = scratch_.filePath("flash.bin");
    startEcusim(ecuKokusan, {"--flash-out", flashFile, "--fast"});
    server_->setDebugMode(true);
    wake();
    const Bytes seed = ask(hex("27 01"));
    ASSERT_EQ(seed.substr(0, 2), hex("67 01"));
    // Joins the two seed bytes big-endian; for example, 0x12 0x34 gives 0x1234.
    const auto seed16 =
        static_cast<uint16_t>(static_cast<uint8_t>(seed[2]) << 8 | static_cast<uint8_t>(seed[3]));
    const uint32_t key = KokusanKey(seed16);
    // The key's bytes are written most significant first, the same layout Be32 gives.
    ASSERT_EQ(ask(hex("27 02") + Bytes{static_cast<char>(key >> 24), static_cast<char>(key >> 16),
                                       static_cast<char>(key >> 8), static_cast<char>(key)}),
              hex("67 02"));
    thread_->overrideBaudrate(38400);
    ASSERT_EQ(ask(families_->kwp.RequestDownload), hex("74"));

    // The expected flash is 0xFF over its full size, with the 0x2000-byte program at its start.
    // Only the program's 64 blocks are sent.
    Bytes image(ecusim::KokusanController::kFlashSize, '\xFF');
    const Bytes program = ecusim::FactoryImage(0x2000, 5);
    std::copy(program.begin(), program.end(), image.begin());
    uint32_t address = ecusim::KokusanController::kFlashBase;
    for (std::size_t at = 0; at < program.size(); at += 128, address += 128) {
        const Bytes transfer = hex("36") + image.substr(at, 128) +
                               Bytes{static_cast<char>(address >> 16),
                                     static_cast<char>(address >> 8), static_cast<char>(address)};
        // The engine's trace lines are joined and streamed with the failure message.
        ASSERT_EQ(thread_->isoSendCommand(transfer).status, statusPositive) << [&] {
            std::string all;
            for (const auto& line : thread_->trace.traceLines())
                all += line + "\n";
            return all;
        }();
    }
    thread_->session.device = ecuKokusan;
    // Here the CRC covers only the 0x2000 program bytes, not the whole flash.
    ASSERT_EQ(ask(hex("37") + Be32(Crc32(program))), hex("77"));
    // The flash file is read only after ecusim has exited.
    stopEcusim();

    std::ifstream in(flashFile.toStdString(), std::ios::binary);
    const Bytes flash((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(flash == image);
}

} // namespace
} // namespace eculink::test

int main(int argc, char** argv) {
    // The QCoreApplication is built before InitGoogleTest and lives until RUN_ALL_TESTS returns,
    // so every test runs with a Qt application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
