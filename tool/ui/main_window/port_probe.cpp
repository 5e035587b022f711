// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/port_probe.h"

#include "port_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

namespace tolvar {

namespace {

// The result has kPorts + 1 entries so that port n sits at index n; index 0 is never set and stays
// false.
constexpr int kPorts = 8;
constexpr int kSlowOpenMs = 1601;
constexpr int kModemAnswerMs = 500;

bool portFree(const QString& path, const std::function<bool()>& stop) {
    QSerialPort port(path);
    port.setBaudRate(9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setReadBufferSize(4096);
    QElapsedTimer opening;
    opening.start();
    // A port that cannot be opened, including a missing device, counts as busy.
    if (!port.open(QIODevice::ReadWrite))
        return false;
    if (opening.elapsed() >= kSlowOpenMs)
        return false;
    // A reply containing "OK" marks a modem, which counts as busy.
    port.write("AT\r");
    QByteArray answer;
    QElapsedTimer waiting;
    waiting.start();
    // Polls in 5 ms steps for up to 500 ms, letting pending events run, and stops early on "OK" or
    // when stop returns true.
    while (waiting.elapsed() < kModemAnswerMs && !answer.contains("OK") && !stop()) {
        if (port.waitForReadyRead(5))
            answer += port.readAll();
        QCoreApplication::processEvents();
    }
    return !answer.contains("OK");
}

} // namespace

std::vector<bool> ProbePorts(const QStringList& portTable, const std::function<bool()>& stop) {
    std::vector<bool> free(kPorts + 1, false);
    // Only the first min(8, table size) entries are probed; with three paths, indices 4 to 8 stay
    // false.
    for (int n = 1; n <= kPorts && n <= portTable.size(); ++n) {
        if (stop())
            break;
        free[static_cast<std::size_t>(n)] = portFree(portTable[n - 1], stop);
    }
    return free;
}

QStringList PortTable(const QStringList& configured) {
    if (!configured.isEmpty())
        return configured;
    QStringList table;
    for (const std::string& path : eculink::DetectPorts())
        table << QString::fromStdString(path);
    return table;
}

void FixAdapterLatency(const QStringList& portTable) {
    for (const QString& path : portTable) {
        // The canonical path resolves links, so a link to /dev/ttyUSB0 yields "ttyUSB0"; other
        // devices are skipped.
        const QString device = QFileInfo(QFileInfo(path).canonicalFilePath()).fileName();
        if (!device.startsWith("ttyUSB"))
            continue;
        QFile latency("/sys/bus/usb-serial/devices/" + device + "/latency_timer");
        if (latency.open(QIODevice::WriteOnly))
            latency.write("1");
    }
}

} // namespace tolvar
