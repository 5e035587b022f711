// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client_events.h"
#include "cls_ecu2000.h"
#include "comm_thread.h"
#include "families.h"
#include "server_host.h"
#include "standalone_client.h"

#include <filesystem>

// What every timing program needs around a comm engine: a client that is always there,
// events that cost nothing unless a program counts them, a scratch log folder.
namespace eculink::bench {

inline ServerIdentity ScratchIdentity() {
    return {(std::filesystem::temp_directory_path() / "tolvar-bench").string(), "EcuLink2000_T",
            "bench"};
}

// A started comm server with its family engines, named as its client, port opened before
// (no first-open delay); the caller registers items and calls InitComm.
struct BenchServer {
    BenchServer(Clock& clock, SerialLine& line, ClientEvents& events, ecuDevices device)
        : thread(clock, line, host, ScratchIdentity()), families(thread),
          server(thread, events, host) {
        server.setDevice(device);
        server.RunTask(false);
        server.setClientName("bench");
        thread.firstOpenDone = true;
    }
    PresentHost host;
    CommThread thread;
    Families families;
    clsEcu2000 server;
};

} // namespace eculink::bench
