// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_pipe.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ecusim {

namespace {

// A line longer than any command is cut off rather than kept growing.
constexpr std::size_t kMaxLine = 256;

// Only one or two hex digits pass, so "0x1F" or "100" is refused, and stoul can neither throw nor
// exceed 255.
bool readByte(const std::string& word, uint8_t& value) {
    if (word.empty() || word.size() > 2 ||
        !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    value = static_cast<uint8_t>(std::stoul(word, nullptr, 16));
    return true;
}

std::string hex(const FaultRecord& record) {
    char text[16];
    // Three two-digit bytes and two spaces make 8 characters, well inside the buffer.
    std::snprintf(text, sizeof text, "%02X %02X %02X", record.b1, record.b2, record.status);
    return text;
}

} // namespace

std::string ApplyControl(const std::string& line, Controller& controller) {
    // Words split on any whitespace, so extra spaces between bytes are fine.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return "error: an empty command";
    std::vector<FaultRecord>* stored = controller.storedFaults();
    // The controller is checked before the verb, so even "list" fails on a controller without a
    // code memory.
    if (!stored)
        return "error: this controller stores no trouble codes";
    const std::string& verb = words.front();
    std::vector<uint8_t> bytes;
    for (std::size_t k = 1; k < words.size(); ++k) {
        uint8_t value = 0;
        // Every argument is parsed before the verb is looked at, so a bad byte is reported even
        // for an unknown verb.
        if (!readByte(words[k], value))
            return "error: \"" + words[k] + "\" is not a hexadecimal byte";
        bytes.push_back(value);
    }
    // Reads bytes[0] and bytes[1]; it is called only in the branches where two or three bytes were
    // given.
    auto sameCode = [&](const FaultRecord& record) {
        return record.b1 == bytes[0] && record.b2 == bytes[1];
    };
    if (verb == "fault" && bytes.size() == 3) {
        const FaultRecord record{bytes[0], bytes[1], bytes[2]};
        const auto found = std::find_if(stored->begin(), stored->end(), sameCode);
        // A known code keeps its place and takes the new status: with 12 34 01 stored, "fault 12
        // 34 08" leaves one record, 12 34 08.
        if (found != stored->end())
            *found = record;
        else
            stored->push_back(record);
        return "stored " + hex(record);
    }
    if (verb == "clear" && bytes.size() == 2) {
        const auto kept = std::remove_if(stored->begin(), stored->end(), sameCode);
        // remove_if leaves kept at end only when no record matched.
        if (kept == stored->end())
            return "error: no such code stored";
        stored->erase(kept, stored->end());
        // The bytes are echoed as typed, so "clear 1f 2a" answers in lower case.
        return "cleared " + words[1] + " " + words[2];
    }
    if (verb == "clear" && bytes.empty()) {
        stored->clear();
        return "cleared every code";
    }
    if (verb == "list" && bytes.empty()) {
        // For example: "2 stored, 12 34 01, 56 78 00".
        std::string list = std::to_string(stored->size()) + " stored";
        for (const FaultRecord& record : *stored)
            list += ", " + hex(record);
        return list;
    }
    return "error: commands are \"fault B1 B2 STATUS\", \"clear B1 B2\", \"clear\" and \"list\"";
}

ControlPipe::~ControlPipe() {
    // Only a pipe this object opened is closed and its file removed.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

bool ControlPipe::open(const std::string& path, std::string& error) {
    struct stat found {};
    // lstat does not follow links, so a symbolic link at path counts as no pipe and is refused.
    if (::lstat(path.c_str(), &found) == 0) {
        if (!S_ISFIFO(found.st_mode)) {
            error = path + " exists and is no named pipe";
            return false;
        }
        ::unlink(path.c_str());
    }
    // Only the owner may read or write the pipe.
    if (::mkfifo(path.c_str(), 0600) != 0) {
        error = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    }
    // Read and write: the pipe then never reports an end when a writer closes it.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    path_ = path;
    return true;
}

void ControlPipe::read(const std::function<void(const std::string&)>& line) {
    char buffer[512];
    ssize_t n = 0;
    // The descriptor is non-blocking, so this drains whatever waits and stops when read returns 0
    // or -1.
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
        partial_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end = partial_.find('\n'); end != std::string::npos;
         end = partial_.find('\n')) {
        // The newline is stripped; a carriage return before it stays in the line.
        line(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
    // A remainder with no newline yet is kept for the next read unless it exceeds 256 bytes.
    if (partial_.size() > kMaxLine)
        partial_.clear();
}

} // namespace ecusim
