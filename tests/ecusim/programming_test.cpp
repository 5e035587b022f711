// SPDX-License-Identifier: GPL-3.0-or-later
#include "crc32.h"
#include "flash_memory.h"
#include "kokusan_controller.h"
#include "kwp_security.h"
#include "link_fixture.h"
#include "weber_controller.h"

namespace eculink::test {
namespace {

// Drives a programming session through the message layer, request by request, the way
// the flash engine will.
class Programming : public LinkTest {
protected:
    explicit Programming(ecuDevices dev,
                         ecusim::ControllerState state = ecusim::ControllerState::Normal)
        : LinkTest(dev, state) {}
    void SetUp() override {
        startWithOpenPort();
        thread.tmrWatchDog->setEnabled(false);
        thread.doFastInit();
        thread.tmrWatchDog->setEnabled(false);
        ASSERT_EQ(thread.isoSendCommand(families.kwp.StartCommunication).status, 1);
    }
    // Takes raw Bytes, unlike the hex-text ask of the reply tests, because the requests append
    // binary seeds, keys, CRCs and data.
    Bytes ask(const Bytes& request) { return thread.isoSendCommand(request).reply; }
};

class WeberElevenProgramming : public Programming {
protected:
    WeberElevenProgramming() : Programming(ecuWeber11, ecusim::ControllerState::Boot) {}

    // The steps run in order: session 10 85 64, the tester moves to 57600, the 83 timing
    // parameters, tester present, then seed and key. The key is WeberKey of the 32-bit big-endian
    // seed found after 67 81.
    void unlock() {
        ASSERT_EQ(ask(hex("10 85 64")), hex("50 85"));
        thread.overrideBaudrate(57600);
        ASSERT_EQ(ask(hex("83 03 00 28 02 14 00")), hex("C3 03"));
        ASSERT_EQ(ask(hex("3E")), hex("7E"));
        const Bytes seed = ask(families.kwp.RequestSeed);
        ASSERT_EQ(seed.substr(0, 2), hex("67 81"));
        ASSERT_EQ(ask(hex("27 82") + Be32(WeberKey(ReadBe32(seed, 2)))), hex("67 82"));
    }

    // Erases, downloads and checks one segment as the image carries it.
    void writeSegment(uint8_t first, uint8_t last, const Bytes& data) {
        // Only for the erase, a segment starting at page 0x82 is rewritten to start at 0x81.
        // Download and check still use 0x82.
        const uint8_t eraseFirst = first == 0x82 ? 0x81 : first;
        // The erase routine carries the first and last page, each followed by two address bytes.
        ASSERT_EQ(ask(hex("31 02") + Bytes{static_cast<char>(eraseFirst), 0, 0,
                                           static_cast<char>(last), '\xFF', '\xFF'}),
                  hex("71 02"));
        // "Routine not complete" answers are repeated by the message layer until done.
        ASSERT_EQ(ask(hex("33 02")), hex("73 02"));
        // The fifth byte is the page count, last - first + 1. For example, 0x82..0x87 gives 6.
        ASSERT_EQ(ask(hex("34") + Bytes{static_cast<char>(first), 0, 0, 0,
                                        static_cast<char>(last - first + 1), 0, 0}),
                  hex("74"));
        // Sends 128-byte blocks; the last block may be shorter, and every block must report
        // statusPositive.
        for (std::size_t at = 0; at < data.size(); at += 128) {
            ASSERT_EQ(thread.isoSendCommand(hex("36") + data.substr(at, 128)).status,
                      statusPositive)
                << at;
        }
        ASSERT_EQ(ask(hex("37")), hex("77"));
        // The check routine carries the same page range and the big-endian CRC32 of this segment's
        // data.
        ASSERT_EQ(
            ask(hex("31 01") +
                Bytes{static_cast<char>(first), 0, 0, static_cast<char>(last), '\xFF', '\xFF'} +
                Be32(Crc32(data))),
            hex("71 01"));
        ASSERT_EQ(ask(hex("33 01")), hex("73 01"));
    }
};

TEST_F(WeberElevenProgramming, FullImageLandsInFlashAndTheIdentificationReportsItsCrc) {
    constexpr uint32_t page = ecusim::WeberController::kPageSize;
    // The image holds 8 pages in the order given in the comment, built from seed 4711.
    const Bytes image = ecusim::FactoryImage(8 * page, 4711); // pages 80, 82..87, 81
    unlock();
    writeSegment(0x80, 0x80, image.substr(0, page));
    writeSegment(0x82, 0x87, image.substr(page, 6 * page));
    writeSegment(0x81, 0x81, image.substr(7 * page, page));
    ASSERT_EQ(ask(hex("82")), hex("C2"));

    const Bytes flash = ecu->controller().flashMemory();
    // Flash is laid out by page address (80, 81, 82..87), so the image's last page moves to second
    // place.
    const Bytes addressOrder =
        image.substr(0, page) + image.substr(7 * page) + image.substr(page, 6 * page);
    ASSERT_TRUE(flash == addressOrder);

    // Awake again at 10400: the application runs and reports its CRC, busy at first.
    thread.overrideBaudrate(10400);
    clock.runForMs(100);
    thread.doFastInit();
    thread.tmrWatchDog->setEnabled(false);
    ASSERT_EQ(ask(families.kwp.StartCommunication), hex("C1 EF 8F"));
    Bytes id = ask(hex("1A 80"));
    ASSERT_EQ(id.size(), 63u);
    // The identification carries the big-endian CRC32 of the flash at offsets 58..61. Byte 62 is 1
    // right after start and becomes 0 once 3 s have passed.
    EXPECT_EQ(ReadBe32(id, 58), Crc32(addressOrder));
    EXPECT_EQ(id[62], 1);
    clock.runForMs(3000);
    id = ask(hex("1A 80"));
    EXPECT_EQ(id[62], 0);
}

TEST_F(WeberElevenProgramming, WrongKeyOrSegmentCrcIsRefused) {
    ASSERT_EQ(ask(hex("10 85 64")), hex("50 85"));
    thread.overrideBaudrate(57600);
    const Bytes seed = ask(families.kwp.RequestSeed);
    // The right key plus one gets 7F 27 35. The download after it is then refused with 33, and so
    // is a 27 81 that carries extra text.
    EXPECT_EQ(ask(hex("27 82") + Be32(WeberKey(ReadBe32(seed, 2)) + 1)), hex("7F 27 35"));
    EXPECT_EQ(ask(hex("34 80 00 00 00 01 00 00")), hex("7F 34 33"));
    EXPECT_EQ(ask(hex("27 81 00") + "WRONGWRD"), hex("7F 27 33"));
}

class KokusanProgramming : public Programming {
protected:
    KokusanProgramming() : Programming(ecuKokusan) {}
    // The Kokusan seed is two big-endian bytes after 67 01. The key is 32 bits, and the baud rate
    // changes only after the key is accepted.
    void unlock() {
        ASSERT_EQ(ask(hex("3E")), hex("7E"));
        const Bytes seed = ask(hex("27 01"));
        ASSERT_EQ(seed.substr(0, 2), hex("67 01"));
        const auto seed16 = static_cast<uint16_t>(static_cast<uint8_t>(seed[2]) << 8 |
                                                  static_cast<uint8_t>(seed[3]));
        ASSERT_EQ(ask(hex("27 02") + Be32(KokusanKey(seed16))), hex("67 02"));
        thread.overrideBaudrate(38400);
    }
    // Each transfer is 0x36, up to 128 data bytes, then the low three bytes of the big-endian
    // address. The address advances for skipped blocks too.
    void download(const Bytes& image) {
        uint32_t address = ecusim::KokusanController::kFlashBase;
        for (std::size_t at = 0; at < image.size(); at += 128, address += 128) {
            const Bytes data = image.substr(at, 128);
            // A block made only of 0xFF bytes is left out.
            if (data.find_first_not_of('\xFF') == Bytes::npos)
                continue; // erased packets are not sent
            ASSERT_EQ(thread.isoSendCommand(hex("36") + data + Be32(address).substr(1)).status,
                      statusPositive)
                << at;
        }
    }
};

TEST_F(KokusanProgramming, SparseImageIsWrittenAndVerifiedByItsCrc) {
    Bytes image = ecusim::FactoryImage(ecusim::KokusanController::kFlashSize, 77);
    // Bytes 0x4000..0x5FFF are made 0xFF, so 64 blocks of 128 bytes are never sent.
    std::fill(image.begin() + 0x4000, image.begin() + 0x6000, '\xFF');
    unlock();
    ASSERT_EQ(ask(families.kwp.RequestDownload), hex("74"));
    download(image);
    thread.session.device = ecuKokusan;
    ASSERT_EQ(ask(hex("37") + Be32(Crc32(image))), hex("77"));
    ASSERT_EQ(ask(hex("82")), hex("C2"));
    EXPECT_TRUE(ecu->controller().flashMemory() == image);
    EXPECT_FALSE(static_cast<ecusim::KokusanController&>(ecu->controller()).erased());
}

TEST_F(KokusanProgramming, WrongCrcLeavesTheControllerErased) {
    unlock();
    ASSERT_EQ(ask(families.kwp.RequestDownload), hex("74"));
    download(Bytes(4096, '\x42'));
    thread.session.device = ecuKokusan;
    // A wrong CRC gets 7F 37 72, and the controller then refuses identification as the
    // ErasedKokusan tests do.
    EXPECT_EQ(ask(hex("37 12 34 56 78")), hex("7F 37 72"));
    EXPECT_EQ(ask(hex("1A 83")), hex("7F 1A 11"));
}

TEST_F(KokusanProgramming, DownloadRefusalsCarryTheirReason) {
    unlock();
    auto& controller = static_cast<ecusim::KokusanController&>(ecu->controller());
    // The byte set here is the code that comes back in the 7F 34 refusal.
    controller.refuseDownload = 0x81;
    EXPECT_EQ(ask(families.kwp.RequestDownload), hex("7F 34 81"));
    controller.refuseDownload = 0x82;
    EXPECT_EQ(ask(families.kwp.RequestDownload), hex("7F 34 82"));
}

TEST(Crc32, StandardCheckValue) {
    // 0xCBF43926 is the well-known CRC-32 check value for "123456789".
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

} // namespace
} // namespace eculink::test
