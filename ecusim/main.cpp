// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_pipe.h"
#include "controllers.h"
#include "live_data_layout.h"
#include "pty_runner.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Set by the signal handlers and read by the runner's loop; volatile sig_atomic_t is the object
// type a handler may portably write.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t powerToggled = 0;
volatile std::sig_atomic_t portToggled = 0;

// The handlers only raise flags; run acts on them between waits.
void onStop(int) {
    stopRequested = 1;
}
void onToggle(int) {
    powerToggled = 1;
}
void onTogglePort(int) {
    portToggled = 1;
}

// Asked for (--help) the usage goes to stdout and the run succeeds; after a wrong
// command line it goes to stderr and the run fails.
int usage(std::FILE* out = stderr) {
    std::fprintf(
        out,
        "usage: ecusim --device N --pty PATH [--flash-out FILE] [--fast] [--p2 MS] [--strict]\n"
        "              [--control PIPE] [--fault no-power|silent|boot|erased|foreign|busy=N|"
        "not-complete=N|pending=N|collision=N|bad-checksum=N]...\n"
        "Serves a simulated ECU of device N (a value of ecuDevices, for example 32 for\n"
        "a Weber-11) on a pseudo-terminal linked at PATH until stopped. SIGUSR1\n"
        "switches the ECU's power off and on, as unplugging the cable would; SIGUSR2\n"
        "removes the terminal, as pulling a USB adapter would, and brings a new one\n"
        "at PATH when sent again. With --strict the ECU ignores a request that breaks\n"
        "the K-line timing or uses a header it does not speak, and reports each on\n"
        "stderr. With --control the ECU takes commands, a line each, from a named pipe\n"
        "made at PIPE: \"fault B1 B2 STATUS\" stores a trouble code (hexadecimal bytes as\n"
        "the controller sends them), \"clear B1 B2\" or \"clear\" forgets codes, \"list\"\n"
        "shows them; each answer goes to stderr.\n"
        "       ecusim --layout-sql\n"
        "Prints where each live value sits, as SQL for the tool's database build.\n");
    // Only the --help path passes stdout, so only it gives exit status 0; every wrong command line
    // gives 2.
    return out == stdout ? 0 : 2;
}

// Splits at '=' into a name and a count: "pending=3" gives count 3, a bare "busy" gives count 1,
// and "busy=x" gives 0 through atoi. Flag and state faults ignore the count, and a later state
// fault replaces an earlier one.
bool applyFault(const std::string& fault, ecusim::Faults& faults, ecusim::ControllerState& state) {
    const auto eq = fault.find('=');
    const std::string name = fault.substr(0, eq);
    const int count = eq == std::string::npos ? 1 : std::atoi(fault.c_str() + eq + 1);
    if (name == "no-power")
        faults.noPower = true;
    else if (name == "silent")
        faults.silent = true;
    else if (name == "boot")
        state = ecusim::ControllerState::Boot;
    else if (name == "erased")
        state = ecusim::ControllerState::Erased;
    else if (name == "foreign")
        state = ecusim::ControllerState::Foreign;
    else if (name == "busy")
        faults.busy = count;
    else if (name == "not-complete")
        faults.routineNotComplete = count;
    else if (name == "pending")
        faults.responsePending = count;
    else if (name == "collision")
        faults.collisions = count;
    else if (name == "bad-checksum")
        faults.badChecksums = count;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Taken only when it is the sole argument; combined with others, --layout-sql falls through to
    // "unknown argument".
    if (argc == 2 && std::string(argv[1]) == "--layout-sql") {
        std::fputs(ecusim::LayoutSql().c_str(), stdout);
        return 0;
    }
    int device = 0;
    std::string flashOut;
    std::string controlPath;
    ecusim::PtyOptions options;
    // Waking by an idle line is on by default, with no option to turn it off.
    options.ecu.wakeByIdle = true;
    ecusim::Faults faults;
    auto state = ecusim::ControllerState::Normal;
    // A wrong argument is named on its own line before the usage.
    auto wrong = [](const std::string& what) {
        std::fprintf(stderr, "ecusim: %s\n", what.c_str());
        // Passes on the failure status 2 from usage.
        return usage();
    };
    // These options need a following value; listing them means a trailing one is reported as
    // needing a value rather than as unknown.
    static const char* const kValueOptions[] = {"--device",  "--pty", "--flash-out",
                                                "--control", "--p2",  "--fault"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!hasValue && std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) !=
                             std::end(kValueOptions))
            return wrong(arg + " needs a value");
        if (arg == "--device" && hasValue) {
            // atoi gives 0 for text that is not a number, so non-numbers are rejected here along
            // with 0 and negative numbers.
            device = std::atoi(argv[++i]);
            if (device <= 0)
                return wrong(std::string("--device '") + argv[i] + "' is not a device number");
        } else if (arg == "--pty" && hasValue)
            options.linkPath = argv[++i];
        else if (arg == "--flash-out" && hasValue)
            flashOut = argv[++i];
        else if (arg == "--control" && hasValue)
            controlPath = argv[++i];
        else if (arg == "--p2" && hasValue)
            options.ecu.p2Ms = std::atoi(argv[++i]);
        else if (arg == "--fast")
            options.paced = false;
        else if (arg == "--strict")
            options.ecu.strict = true;
        else if (arg == "--help" || arg == "-h")
            return usage(stdout);
        else if (arg == "--fault" && hasValue) {
            // --fault may be repeated, and the faults are applied in the order given.
            if (!applyFault(argv[++i], faults, state))
                return wrong(std::string("unknown fault '") + argv[i] + "'");
        } else
            return wrong("unknown argument '" + arg + "'");
    }
    // Checked after the loop, so the options may come in any order.
    if (device <= 0)
        return wrong("--device N is needed");
    if (options.linkPath.empty())
        return wrong("--pty PATH is needed");

    // The fault state picks the controller's starting state; the counted faults go to the runner.
    ecusim::PtyRunner runner(
        ecusim::MakeController(static_cast<eculink::ecuDevices>(device), state), options, faults);
    // Strict mode reports each rejected request through this callback.
    runner.ecu().onViolation = [](const std::string& what) {
        std::fprintf(stderr, "ecusim: %s\n", what.c_str());
    };
    std::string error;
    ecusim::ControlPipe control;
    // The pipe is opened before the terminal, so a pipe failure ends the run with status 1 before
    // any link is made.
    if (!controlPath.empty()) {
        if (!control.open(controlPath, error)) {
            std::fprintf(stderr, "ecusim: %s\n", error.c_str());
            return 1;
        }
        // The callback captures control and runner by reference; both live until main returns,
        // which is after run ends. Each line is applied to the live controller and its answer
        // printed.
        runner.watch(control.fd(), [&] {
            control.read([&](const std::string& line) {
                const std::string answer = ecusim::ApplyControl(line, runner.ecu().controller());
                std::fprintf(stderr, "ecusim: %s: %s\n", line.c_str(), answer.c_str());
            });
        });
    }
    // Opening makes the pseudo-terminal and the link at the --pty path.
    if (!runner.open(error)) {
        std::fprintf(stderr, "ecusim: %s\n", error.c_str());
        return 1;
    }
    // Installed only after the terminal is open; before this point these signals keep their
    // default action, which ends the process.
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
    std::signal(SIGUSR1, onToggle);
    std::signal(SIGUSR2, onTogglePort);
    // Flushed at once, so a process reading stdout through a pipe sees the ready line before any
    // traffic.
    std::printf("ecusim: device %d on %s\n", device, options.linkPath.c_str());
    std::fflush(stdout);
    // Returns once SIGINT or SIGTERM has set stopRequested.
    runner.run(stopRequested, powerToggled, portToggled);

    // The flash is saved as the controller holds it when the run ends, including any image
    // programmed during the run. A failure to open or to write the file gives exit status 1.
    if (!flashOut.empty()) {
        const auto flash = runner.ecu().controller().flashMemory();
        std::ofstream out(flashOut, std::ios::binary);
        out.write(flash.data(), static_cast<std::streamsize>(flash.size()));
        if (!out) {
            std::fprintf(stderr, "ecusim: cannot write %s\n", flashOut.c_str());
            return 1;
        }
    }
    return 0;
}
