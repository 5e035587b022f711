// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_table.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace eculink {

namespace {

// Returns the entries whose file name starts with prefix; an empty prefix matches every entry. If
// the folder is missing, the error_code form yields an empty iteration, so the result is empty.
std::vector<std::string> matching(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            found.push_back(entry.path().string());
    }
    // ttyUSB10 after ttyUSB9.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        // Shorter paths come first and equal lengths sort alphabetically: /dev/ttyUSB9 has 12
        // characters and /dev/ttyUSB10 has 13, so 9 precedes 10.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found;
}

} // namespace

PortTable DetectPorts() {
    PortTable table = matching("/dev/serial/by-id", "");
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        for (auto& path : matching("/dev", prefix)) {
            const bool known = std::any_of(table.begin(), table.end(), [&](const std::string& p) {
                std::error_code error;
                // equivalent() resolves the by-id links, so a /dev node already reached through
                // one of them is not listed twice. A failed comparison counts as different, so the
                // path is added.
                return std::filesystem::equivalent(p, path, error);
            });
            if (!known)
                table.push_back(path);
        }
    }
    return table;
}

// Empty pieces are skipped: "a,,b," gives {a, b}. Spaces are kept as part of a path.
PortTable ParsePortList(const std::string& list) {
    PortTable table;
    std::stringstream stream(list);
    std::string path;
    while (std::getline(stream, path, ','))
        if (!path.empty())
            table.push_back(path);
    return table;
}

} // namespace eculink
