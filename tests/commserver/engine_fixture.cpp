// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

namespace eculink::test {

// Tokens are split on whitespace and each is parsed in base 16, so "83 F1 11" gives three bytes. A
// token that is not hex makes std::stoi throw.
Bytes hex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    for (std::string byte; in >> byte;)
        out += static_cast<char>(std::stoi(byte, nullptr, 16));
    return out;
}

// Delivery has two stages. At the world time the bytes enter the driver buffer, and are dropped if
// the port is closed then. A loop task at that same moment tells the handler Received, checking
// again that the port is still open.
void ScriptedSerialLine::arrive(const Bytes& bytes, int delayMs) {
    const int64_t when = clock_.monotonicNs() + delayMs * kNsPerMs;
    clock_.atWorld(when, [this, bytes] {
        if (!open_)
            return;
        driver_ += bytes;
        clock_.atLoop(clock_.monotonicNs(), [this] {
            if (handler_ && open_)
                handler_(SerialEvent::Received, 0);
        });
    });
}

void ScriptedSerialLine::event(SerialEvent e, int delayMs) {
    clock_.atLoop(clock_.monotonicNs() + delayMs * kNsPerMs, [this, e] {
        if (handler_ && open_)
            handler_(e, 0);
    });
}

// The default Port added here has no open delay and no modem lines; portReady turns true from that
// moment.
void ScriptedSerialLine::plugIn(int portNumber, int delayMs) {
    clock_.atLoop(clock_.monotonicNs() + delayMs * kNsPerMs,
                  [this, portNumber] { ports[portNumber] = {}; });
}

// An unknown port fails at once. Otherwise the virtual clock sleeps the port's open delay, and the
// line is reset to 9600 baud, DTR on, RTS off, with pending bytes cleared. Because open_ keeps the
// port number and 0 means closed, port numbers are expected to be nonzero.
bool ScriptedSerialLine::open(int portNumber) {
    const auto port = ports.find(portNumber);
    if (port == ports.end())
        return false;
    clock_.sleepUntil(clock_.monotonicNs() + port->second.openDelayMs * kNsPerMs);
    open_ = portNumber;
    rate_ = 9600;
    dtr_ = true;
    rts_ = false;
    driver_.clear();
    ++openCount;
    return true;
}

bool ScriptedSerialLine::setBaudRate(int baud) {
    if (!open_)
        return false;
    rate_ = baud;
    rates.push_back(baud);
    return true;
}

// The swap hands over every pending byte and leaves the driver buffer empty.
Bytes ScriptedSerialLine::readAll() {
    Bytes all;
    all.swap(driver_);
    return all;
}

// onWrite lets a test script answer each write as it happens; written keeps everything sent since
// the fixture was built.
bool ScriptedSerialLine::write(const Bytes& bytes) {
    if (!open_)
        return false;
    written += bytes;
    if (onWrite)
        onWrite(bytes);
    return true;
}

bool ScriptedSerialLine::setDtr(bool on) {
    if (!open_ || !ports[open_].modemLines)
        return false;
    dtr_ = on;
    return true;
}

bool ScriptedSerialLine::setRts(bool on) {
    if (!open_ || !ports[open_].modemLines)
        return false;
    rts_ = on;
    return true;
}

// The three entries echo RTS, DTR and DTR, the loops that Port::modemLines describes.
std::optional<ModemLines> ScriptedSerialLine::modemLines() {
    if (!open_ || !ports[open_].modemLines)
        return std::nullopt;
    return ModemLines{rts_, dtr_, dtr_};
}

void RecordingEvents::CommStatus(ecuStatus signal) {
    all.push_back({"CommStatus", 0, StatusName(signal), signal});
}

// A numeric raw value goes into number, and a byte string goes into text with number set to 0.
void RecordingEvents::NewData(int16_t itemNum, uint32_t, const RawValue& rawData) {
    if (const auto* n = std::get_if<int32_t>(&rawData))
        all.push_back({"NewData", itemNum, "", *n});
    else
        all.push_back({"NewData", itemNum, std::get<Bytes>(rawData), 0});
}

void RecordingEvents::NewFaults(int16_t itemNum, uint32_t, const std::string& faultCodes) {
    all.push_back({"NewFaults", itemNum, faultCodes, 0});
}

void RecordingEvents::NewFlags(int16_t itemNum, uint32_t, int32_t rawFlags) {
    all.push_back({"NewFlags", itemNum, "", rawFlags});
}

std::vector<int> RecordingEvents::statuses() const {
    std::vector<int> result;
    for (const auto& e : all)
        if (e.name == "CommStatus")
            result.push_back(e.number);
    return result;
}

namespace {

std::filesystem::path freshFolder() {
    std::random_device random;
    auto folder = std::filesystem::temp_directory_path() /
                  ("eculink-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// Members are built in declaration order, so logFolder exists before the thread takes its path,
// and the thread exists before ecu is given it.
EngineTest::EngineTest()
    : logFolder(freshFolder()),
      thread(clock, serial, host, ServerIdentity{logFolder.string(), "EcuLink2000_T", "1.0.0"}),
      ecu(thread, events, host) {}

// The error_code form keeps the destructor from throwing if removal fails.
EngineTest::~EngineTest() {
    std::error_code ignored;
    std::filesystem::remove_all(logFolder, ignored);
}

// A log file that does not exist gives an empty vector.
std::vector<std::string> EngineTest::readLog(const std::string& stem, bool dated) const {
    std::ifstream in(thread.trace.filePath(stem, dated));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace eculink::test
