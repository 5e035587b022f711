// SPDX-License-Identifier: GPL-3.0-or-later
#include "crc32.h"
#include "flash_memory.h"
#include "kokusan_controller.h"
#include "link_fixture.h"
#include "weber_controller.h"

#include <deque>

namespace eculink::test {
namespace {

// A reflash run as the reflash screen drives it: each Flash call is made once the previous
// one has ended in a final flash state.
class FlashRun : public LinkTest {
protected:
    explicit FlashRun(ecuDevices dev, ecusim::ControllerState state) : LinkTest(dev, state) {}

    // Runs the calls in order; answers the flash states the client was told (busy left out).
    std::vector<int> script(std::deque<std::function<void()>> calls, int maxSeconds) {
        // The client name and a matching host window let presence checks pass. firstOpenDone is
        // set directly before InitComm(1) starts the link.
        server.RunTask(false);
        server.setClientName("tool");
        host.windows.insert("tool");
        thread.firstOpenDone = true;
        server.InitComm(1);
        std::vector<int> states;
        // Only DamnIt notes that begin with "flashStatus=" count. substr(12) skips that
        // 12-character prefix. Each counted state schedules the next call 5 ms later, so no call
        // starts before the previous one has ended. The lambda captures calls and states by
        // reference, so it is cleared before script returns.
        events.onDamnIt = [&](const std::string& note) {
            if (note.rfind("flashStatus=", 0) != 0 || note == "flashStatus=1")
                return;
            states.push_back(std::stoi(note.substr(12)));
            if (calls.empty())
                return;
            auto next = std::move(calls.front());
            calls.pop_front();
            clock.atLoop(clock.monotonicNs() + 5 * kNsPerMs, std::move(next));
        };
        // calls must not be empty; the first call runs 500 ms in, which leaves time for the link
        // to start.
        auto first = std::move(calls.front());
        calls.pop_front();
        clock.atLoop(clock.monotonicNs() + 500 * kNsPerMs, std::move(first));
        // At the deadline the loop's running flags are cleared and the sample timer is disabled,
        // so runForMs ends with no flash work still pending.
        clock.atLoop(clock.monotonicNs() + int64_t{maxSeconds} * 1000 * kNsPerMs, [this] {
            thread.haveShutDown = true;
            thread.tmrSampleRate->setEnabled(false);
            thread.wide.gWeberRunning = false;
            thread.wide.gKokusanRunning = false;
        });
        clock.runForMs(int64_t{maxSeconds} * 1000);
        events.onDamnIt = nullptr;
        return states;
    }
};

class WeberElevenReflash : public FlashRun {
protected:
    WeberElevenReflash() : FlashRun(ecuWeber11, ecusim::ControllerState::Boot) {}
    static constexpr uint32_t kPage = ecusim::WeberController::kPageSize;
    const Bytes image = ecusim::FactoryImage(8 * kPage, 2024); // pages 80, 82..87, 81
    // The image holds page 80 first and page 81 last; this puts the last page back in second
    // place, giving the order that flash memory and the CRC use.
    Bytes addressOrder() const {
        return image.substr(0, kPage) + image.substr(7 * kPage) + image.substr(kPage, 6 * kPage);
    }
    // Block b is the 16384 bytes that start at b * 16384.
    std::deque<std::function<void()>> writes(int blocks) {
        std::deque<std::function<void()>> calls;
        for (int b = 0; b < blocks; ++b)
            calls.push_back([this, b] { server.FlashWrite(image.substr(b * 16384u, 16384)); });
        return calls;
    }
};

// The 35 states are one each for ident and init, 32 for the writes and one for verify, and every
// one must be flashReady.
TEST_F(WeberElevenReflash, IdentifyPrepareWriteAndVerifyAWholeImage) {
    std::deque<std::function<void()>> calls{[this] { server.FlashIdent(); },
                                            [this] { EXPECT_EQ(server.FlashInit(), 16384); }};
    for (auto& w : writes(32))
        calls.push_back(std::move(w));
    calls.push_back([this] { server.FlashVerify(static_cast<int32_t>(Crc32(addressOrder()))); });
    const auto states = script(std::move(calls), 600);
    EXPECT_EQ(states, std::vector<int>(35, flashReady));
    EXPECT_EQ(server.idSoftware(), "Worked/");
    EXPECT_EQ(server.idCustomer(), "ME744-OTP");
    EXPECT_TRUE(ecu->controller().flashMemory() == addressOrder());
}

TEST_F(WeberElevenReflash, AbortDuringTheWriteErasesTheSegmentAndRestarts) {
    std::deque<std::function<void()>> calls{[this] { server.FlashInit(); }};
    for (auto& w : writes(6))
        calls.push_back(std::move(w));
    // FlashAbort follows six completed writes, and its final state must be flashIdle.
    calls.push_back([this] { server.FlashAbort(); });
    const auto states = script(std::move(calls), 120);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), flashIdle);
    const Bytes flash = ecu->controller().flashMemory();
    // Segment B's erase range, pages 81..87, is blank again; page 80 keeps its new program.
    EXPECT_EQ(flash.substr(kPage).find_first_not_of('\xFF'), Bytes::npos);
    EXPECT_TRUE(flash.substr(0, kPage) == image.substr(0, kPage));
    const auto statuses = events.statuses();
    EXPECT_EQ(statuses.back(), ecuFinished) << "the restart finds the boot code";
}

TEST_F(WeberElevenReflash, LostCableEndsTheWriteInsteadOfHanging) {
    std::deque<std::function<void()>> calls{[this] { server.FlashInit(); }};
    calls.push_back([this] {
        // noPower is set just before the write, so the first FlashWrite after a ready init ends in
        // flashFailedWrite rather than waiting out the 60 s.
        ecu->faults.noPower = true;
        server.FlashWrite(image.substr(0, 16384));
    });
    const auto states = script(std::move(calls), 60);
    EXPECT_EQ(states, (std::vector<int>{flashReady, flashFailedWrite}));
}

class WeberM7Reflash : public FlashRun {
protected:
    WeberM7Reflash() : FlashRun(ecuWeberM7, ecusim::ControllerState::Normal) {}
};

TEST_F(WeberM7Reflash, PageEightyIsCheckedButNeverErasedOrWritten) {
    constexpr uint32_t page = ecusim::WeberController::kPageSize;
    const Bytes factory = ecu->controller().flashMemory();
    // The image keeps the controller's page 80 and brings new pages 82..87 and 81.
    const Bytes fresh = ecusim::FactoryImage(7 * page, 77);
    const Bytes image = factory.substr(0, page) + fresh;
    std::deque<std::function<void()>> calls{[this] { server.FlashIdent(); },
                                            [this] { server.FlashInit(); }};
    for (uint32_t b = 0; b < 32; ++b)
        calls.push_back([this, &image, b] { server.FlashWrite(image.substr(b * 16384, 16384)); });
    calls.push_back([this] { server.FlashVerify(0); });
    const auto states = script(std::move(calls), 600);
    EXPECT_EQ(states, std::vector<int>(35, flashReady));
    EXPECT_EQ(server.idSoftware(), "Worked/M74-7000123");
    EXPECT_EQ(server.idCustomer(), "CAL-M7-0042");
    const Bytes flash = ecu->controller().flashMemory();
    EXPECT_TRUE(flash.substr(0, page) == factory.substr(0, page));
    // Past page 80, flash holds fresh's last page followed by its first six, which is the image's
    // order rearranged into address order.
    EXPECT_TRUE(flash.substr(page) == fresh.substr(6 * page) + fresh.substr(0, 6 * page));
}

class KokusanReflash : public FlashRun {
protected:
    KokusanReflash() : FlashRun(ecuKokusan, ecusim::ControllerState::Normal) {}
    Bytes sparseImage() const {
        Bytes image = ecusim::FactoryImage(ecusim::KokusanController::kFlashSize, 9);
        // Bytes 0x3000 up to 0x9000 are set to 0xFF, which makes six 4096-byte packets blank.
        std::fill(image.begin() + 0x3000, image.begin() + 0x9000, '\xFF');
        return image;
    }
    ecusim::KokusanController& controller() {
        return static_cast<ecusim::KokusanController&>(ecu->controller());
    }
};

TEST_F(KokusanReflash, SparseImageSkipsErasedPacketsAndVerifies) {
    const Bytes image = sparseImage();
    std::deque<std::function<void()>> calls{[this] { server.FlashIdent(); },
                                            [this] { EXPECT_EQ(server.FlashInit(), 4096); }};
    // One FlashWrite is made per 4096-byte packet, blank ones included; with 2 + 16 + 1 states
    // expected, the image is 16 packets long.
    for (uint32_t at = 0; at < image.size(); at += 4096)
        calls.push_back([this, &image, at] { server.FlashWrite(image.substr(at, 4096)); });
    calls.push_back([this, &image] { server.FlashVerify(static_cast<int32_t>(Crc32(image))); });
    const auto states = script(std::move(calls), 300);
    EXPECT_EQ(states, std::vector<int>(2 + 16 + 1, flashReady));
    // The literal is split so that the hex escape \x81 stops there instead of absorbing the hex
    // digits E, C and 8 that follow.
    EXPECT_EQ(server.idCustomer(), "\x81"
                                   "EC8-2011-SDI");
    EXPECT_TRUE(controller().flashMemory() == image);
    EXPECT_FALSE(controller().erased());
}

TEST_F(KokusanReflash, WrongCheckValueFailsTheVerification) {
    const Bytes image = sparseImage();
    std::deque<std::function<void()>> calls{
        [this] { server.FlashInit(); },
        [this, &image] { server.FlashWrite(image.substr(0, 4096)); },
        [this] { server.FlashVerify(0x1234); }};
    // Init and one write each end ready, and a check value that does not match ends the
    // verification in flashFailedVerify.
    EXPECT_EQ(script(std::move(calls), 120),
              (std::vector<int>{flashReady, flashReady, flashFailedVerify}));
}

TEST_F(KokusanReflash, DownloadRefusedForLowBattery) {
    // With the controller set to refuse the download, FlashInit's only reported state is
    // flashFailedLowBatt.
    controller().refuseDownload = 0x81;
    EXPECT_EQ(script({[this] { server.FlashInit(); }}, 60), std::vector<int>{flashFailedLowBatt});
}

} // namespace
} // namespace eculink::test
