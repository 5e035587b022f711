// SPDX-License-Identifier: GPL-3.0-or-later
// Commands a running simulated ECU takes from its named pipe.
#include "control_pipe.h"
#include "weber_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace ecusim {
namespace {

// Returns the codes the controller holds as the "list" command reports them: a count, then each
// code as three hex bytes in the order they are kept.
std::string stored(WeberController& ecu) {
    return ApplyControl("list", ecu);
}

// Each command and what it leaves stored; a refused one changes nothing.
TEST(ControlPipe, CommandsChangeTheStoredCodes) {
    WeberController ecu(eculink::ecuWeber11);
    // A fresh ecuWeber11 controller starts with two stored codes, and every expected "after"
    // string below builds on them.
    ASSERT_EQ(stored(ecu), "2 stored, 01 12 22, 01 35 01");
    // The cases run in order against one controller, so each "after" is the state left by all the
    // lines before it. The second case shows that "1" is padded to "01" and that a fault whose
    // first two bytes match a stored code replaces that code's status in its place instead of
    // adding a fourth code.
    const struct {
        const char* line;
        const char* answer;
        const char* after;
    } cases[] = {
        {"fault 01 22 60", "stored 01 22 60", "3 stored, 01 12 22, 01 35 01, 01 22 60"},
        {"fault 1 35 21", "stored 01 35 21", "3 stored, 01 12 22, 01 35 21, 01 22 60"},
        {"clear 01 12", "cleared 01 12", "2 stored, 01 35 21, 01 22 60"},
        {"clear 07 07", "error: no such code stored", "2 stored, 01 35 21, 01 22 60"},
        {"fault 01 2g 60", "error: \"2g\" is not a hexadecimal byte",
         "2 stored, 01 35 21, 01 22 60"},
        {"fault 01 22",
         "error: commands are \"fault B1 B2 STATUS\", \"clear B1 B2\", \"clear\" "
         "and \"list\"",
         "2 stored, 01 35 21, 01 22 60"},
        {"", "error: an empty command", "2 stored, 01 35 21, 01 22 60"},
        {"clear", "cleared every code", "0 stored"},
    };
    // The command line is streamed with each failure so a failing case can be told apart from the
    // others.
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyControl(c.line, ecu), c.answer) << c.line;
        EXPECT_EQ(stored(ecu), c.after) << c.line;
    }
}

// The controller answers the next code read with what the pipe stored.
TEST(ControlPipe, ALineWrittenIntoThePipeReachesTheController) {
    // mkdtemp fills in the XXXXXX in place, so folder then names the directory it created.
    char folder[] = "/tmp/ecusim-control-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/control";
    WeberController ecu(eculink::ecuWeber11);
    {
        ControlPipe pipe;
        std::string error;
        ASSERT_TRUE(pipe.open(path, error)) << error;
        // A non-blocking write-only open of a FIFO fails while no reader has it open, so this open
        // succeeding shows that pipe.open left a read end open.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        // The second line has neither its newline nor its last status digit, so the first read
        // must apply only "clear" and hold the rest back.
        const std::string lines = "clear\nfault 01 22 6";
        ASSERT_EQ(::write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        std::vector<std::string> answers;
        const auto apply = [&](const std::string& line) {
            answers.push_back(ApplyControl(line, ecu));
        };
        pipe.read(apply);
        EXPECT_EQ(answers, std::vector<std::string>{"cleared every code"}) << "a part line waits";
        // "0\n" completes the held part into "fault 01 22 60", which the next read applies.
        ASSERT_EQ(::write(writer, "0\n", 2), 2);
        pipe.read(apply);
        ::close(writer);
        EXPECT_EQ(answers.back(), "stored 01 22 60");
        using namespace eculink::kwp;
        // Asks for the status of the codes in all groups. The positive reply carries a count of 1
        // and then the one code, 01 22 60, that the pipe stored.
        const auto reply = ecu.answer(eculink::MakeBytes({kReadStatusOfDtc, kAllGroups, 0x00}), 0);
        ASSERT_EQ(reply.size(), 1U);
        EXPECT_EQ(reply[0].data,
                  eculink::MakeBytes({PositiveReply(kReadStatusOfDtc), 0x01, 0x01, 0x22, 0x60}));
    }
    // The ControlPipe is destroyed at the end of the block, and after that nothing exists at the
    // path.
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "the pipe goes with the controller";

    // A regular file at the path makes open fail with a message, and it is not replaced by a pipe.
    std::ofstream(path) << "not a pipe";
    ControlPipe refused;
    std::string error;
    EXPECT_FALSE(refused.open(path, error));
    EXPECT_EQ(error, path + " exists and is no named pipe");
    std::remove(path.c_str());
    ::rmdir(folder);
}

} // namespace
} // namespace ecusim
