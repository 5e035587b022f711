// SPDX-License-Identifier: GPL-3.0-or-later
#include "fault_codes.h"
#include "link_fixture.h"
#include "weber_controller.h"

namespace eculink::test {
namespace {

// A comm server linked to one simulated Weber-family controller, its request loop running.
class WeberLink : public LinkTest {
protected:
    // The controller state defaults to Normal. The boot-code and foreign fixtures below pass their
    // own state.
    explicit WeberLink(ecuDevices dev,
                       ecusim::ControllerState state = ecusim::ControllerState::Normal)
        : LinkTest(dev, state) {}

    // Builds the request's bytes with its length prepended. For example, "21 A0" becomes three
    // bytes beginning with 0x02. It then counts every place that framing appears in the bytes
    // sent, resuming the search one byte after each match.
    int requests(const std::string& request) const {
        Bytes framed = hex(request);
        framed.insert(framed.begin(), static_cast<char>(framed.size()));
        int count = 0;
        for (auto at = line.sent().find(framed); at != Bytes::npos;
             at = line.sent().find(framed, at + 1))
            ++count;
        return count;
    }
    // The cast assumes the fixture's device is simulated by the controller type named here, which
    // holds for every fixture in this file.
    ecusim::WeberController& controller() {
        return static_cast<ecusim::WeberController&>(ecu->controller());
    }
};

// Each case holds a device and the identity strings and fault text the link must report for it.
struct ModelCase {
    ecuDevices device;
    const char* hardware;
    const char* software;
    const char* faults;
};

class WeberModels : public WeberLink, public ::testing::WithParamInterface<ModelCase> {
protected:
    // The device comes from the test parameter, so each model gets its own simulated controller
    // before the test body runs.
    WeberModels() : WeberLink(GetParam().device) {}
};

TEST_P(WeberModels, IdentifyPollInTheirByteOrderAndDecodeTheirCodes) {
    const auto& c = GetParam();
    server.AddItem(1, 0x010001, 2, ecuData); // engine speed, frame 1 position 1
    server.AddItem(2, 0, 1, ecuFaults);
    server.Watch(1, 1);
    server.Watch(2, 1);
    connectAsClient();
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuReady, ecuInitializing, ecuCommOK}));
    EXPECT_EQ(server.idHardware(), c.hardware);
    EXPECT_EQ(server.idSoftware(), c.software);

    // Three seconds of polling must give at least five readings of item 1. Each reading must fall
    // in the engine-speed range, which fails if the model's byte order is read backwards.
    runFor(3000);
    const auto data = named("NewData");
    ASSERT_GE(data.size(), 5u);
    for (const auto& d : data) {
        EXPECT_EQ(d.item, 1);
        EXPECT_GT(d.number, 1000) << "engine speed in the model's byte order";
        EXPECT_LT(d.number, 5000);
    }
    const auto faults = named("NewFaults");
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.back().item, 2);
    // Only the last fault report is compared, because item 2 is polled on every scan at priority
    // 1.
    EXPECT_EQ(faults.back().text, c.faults);
}

// There are four models, two of them sharing the other pair's fault text. Their expected codes
// still differ in byte layout, as the FaultCodes table below shows.
INSTANTIATE_TEST_SUITE_P(
    Models, WeberModels,
    ::testing::Values(ModelCase{ecuWeber7A, "ME744-7A", "Weber Controller", "C1202/H3501/"},
                      ModelCase{ecuWeber11, "ME744-11", "Weber Controller", "C1202/H3501/"},
                      ModelCase{ecuWeberM7, "M74-7000123", "Weber Controller", "C0122/H0135/"},
                      ModelCase{ecuDelphi, "Model Unknown", "Delphi Controller", "C0122/H0135/"}));

class WeberEleven : public WeberLink {
protected:
    WeberEleven() : WeberLink(ecuWeber11) {}
};

TEST_F(WeberEleven, TwoItemsOfOneFrameCostOneRequestPerScan) {
    server.AddItem(1, 0x010001, 2, ecuData);
    server.AddItem(2, 0x010003, 1, ecuData); // coolant, same frame
    server.Watch(1, 1);
    server.Watch(2, 1);
    connectAsClient();
    // Sent bytes and events are cleared after connecting, so the counts below cover only the 2000
    // ms of polling.
    line.clearSent();
    events.all.clear();
    runFor(2000);
    const auto data = named("NewData");
    const int frameReads = requests("21 A0");
    ASSERT_GE(frameReads, 10);
    // One frame read yields a NewData for each of the two items. The data count should therefore
    // be about twice the number of reads, within 2 to allow for a read cut off at either end of
    // the window.
    EXPECT_NEAR(static_cast<double>(data.size()), 2.0 * frameReads, 2.0);
}

TEST_F(WeberEleven, PriorityTwoAlternatesReadsWithTheIdleKeepAlive) {
    server.AddItem(1, 0x020001, 2, ecuData); // frame 2
    server.Watch(1, 2);
    connectAsClient();
    line.clearSent();
    runFor(3000);
    // At priority 2, one scan cycle in two finds nothing due and sends the idle keep-alive
    // instead. The two counts should therefore differ by at most one.
    const int reads = requests("21 A1");
    const int keepAlives = requests("21 A0");
    EXPECT_GE(reads, 3);
    EXPECT_NEAR(reads, keepAlives, 1);
}

TEST_F(WeberEleven, ItemWithPriorityZeroIsNeverPolled) {
    server.AddItem(1, 0x020001, 2, ecuData);
    connectAsClient();
    line.clearSent();
    runFor(2000);
    EXPECT_EQ(requests("21 A1"), 0);
    // The item is registered but never watched, so its frame request is never sent, and every scan
    // is an idle step.
    EXPECT_GE(requests("21 A0"), 3) << "the idle keep-alive runs instead";
}

TEST_F(WeberEleven, BaseTimingHoldsTheIgnitionUntilWithdrawnOrTheLinkStartsAgain) {
    server.AddItem(1, 0x010009, 1, ecuData); // ignition advance, (deg10 + 640) / 5
    server.Watch(1, 1);
    connectAsClient();
    server.setBaseTimingMode(true);
    events.all.clear();
    runFor(3000);
    // The hold request is sent once, when the mode is switched on, and is not repeated while the
    // mode stays on.
    EXPECT_EQ(requests("31 10"), 1);
    const auto held = named("NewData");
    ASSERT_GE(held.size(), 5u);
    // (100 + 640) / 5 = 148 is the raw value for 10 degrees by the formula given next to the
    // item's address. Each held reading must be within 1 of it.
    for (const auto& d : held)
        EXPECT_NEAR(d.number, (100 + 640) / 5, 1) << "10 degrees, give or take a few tenths";

    server.setBaseTimingMode(false);
    runFor(500);
    EXPECT_EQ(requests("32 10"), 1);
    // A link that starts again leaves the mode off, on the controller and in the property.
    server.setBaseTimingMode(true);
    // InitComm while the mode is on must clear the property at once, and no hold request may
    // follow in the next three seconds.
    server.InitComm(1);
    EXPECT_FALSE(server.BaseTimingMode());
    line.clearSent();
    runFor(3000);
    EXPECT_EQ(requests("31 10"), 0);
}

// A restart from inside the running request loop lets the line rest for the exchange it broke
// off; a start with no loop running goes straight to the wake-up.
TEST_F(WeberEleven, OnlyARestartInsideTheRequestLoopRestsTheLineFirst) {
    const int64_t before = nowMs();
    connectAsClient();
    const int64_t startMs = nowMs() - before;
    int64_t restartMs = -1;
    // The restart is scheduled on the loop one second in, so it runs from inside the request loop.
    // restartMs records how long InitComm blocks there.
    clock.atLoop(clock.monotonicNs() + 1000 * kNsPerMs, [this, &restartMs] {
        const int64_t asked = nowMs();
        server.InitComm(1);
        restartMs = nowMs() - asked;
    });
    events.all.clear();
    runFor(2000);
    EXPECT_EQ(events.statuses(), (std::vector<int>{ecuInitializing, ecuCommOK}));
    // After the restart, the status list holds only the second start. A restart must take at least
    // 500 ms longer than the first connect, which had no loop running.
    EXPECT_GE(restartMs, startMs + 500);
}

TEST_F(WeberEleven, DirectReadsBySize) {
    // The three items share one negative address and differ only in size. They are used to show
    // how the reply is returned for each size.
    server.AddItem(1, -0x0300, 4, ecuData);
    server.AddItem(2, -0x0300, 5, ecuData);
    server.AddItem(3, -0x0300, 64, ecuData);
    for (int16_t item : {int16_t{1}, int16_t{2}, int16_t{3}})
        server.Watch(item, 1);
    server.setDebugMode(true);
    connectAsClient();
    runFor(1000);
    const auto data = named("NewData");
    bool number = false, text = false;
    for (const auto& d : data) {
        number |= d.item == 1 && d.number == 0x544F4C56; // "TOLV", most significant first
        text |= d.item == 2 && d.text == "TOLVA";
        EXPECT_NE(d.item, 3);
    }
    EXPECT_TRUE(number);
    EXPECT_TRUE(text);
    // Size 4 comes back as a number and size 5 as text. The 64-byte item never produces NewData,
    // and this request form is never sent.
    EXPECT_EQ(requests("23 00 03 00 40"), 0);
}

TEST_F(WeberEleven, ClearingTroubleCodes) {
    connectAsClient();
    server.ClearFaults();
    runFor(500);
    const auto cleared = named("FaultsCleared");
    // One FaultsCleared signal carrying 1 reports success, and the simulated controller's fault
    // list is empty afterwards.
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].number, 1);
    EXPECT_TRUE(controller().faults.empty());
}

TEST_F(WeberEleven, ActiveTestsStartAndStop) {
    connectAsClient();
    // Command 130 starts an active test, and -1 stops it, which resets the controller's last test
    // to 0. Each command finishes with a CommandComplete of 1 and leaves the pending command at 0.
    server.command(130);
    runFor(600);
    EXPECT_EQ(controller().lastActiveTest, 130);
    server.command(-1);
    runFor(600);
    EXPECT_EQ(controller().lastActiveTest, 0);
    const auto done = named("CommandComplete");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].number, 1);
    EXPECT_EQ(done[1].number, 1);
    EXPECT_EQ(thread.requests.command, 0);
}

TEST_F(WeberEleven, UnknownCommandFailsWhateverTheLastReplyWas) {
    connectAsClient();
    server.command(130);
    runFor(600);
    // Right after a successful test, a command no test answers to sends nothing and fails.
    server.command(5);
    runFor(600);
    const auto done = named("CommandComplete");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].number, 1);
    EXPECT_EQ(done[1].number, 0);
    // The failed command leaves the controller on test 130, which shows nothing was sent to it.
    EXPECT_EQ(controller().lastActiveTest, 130);
    EXPECT_EQ(thread.requests.command, 0);
}

TEST_F(WeberEleven, IdentificationRefreshSucceedsAndFails) {
    connectAsClient();
    server.command(301);
    // The refresh runs in the request loop, so right after the command the hardware identity is
    // still the default "UNKNOWN".
    EXPECT_EQ(server.idHardware(), "UNKNOWN");
    runFor(600);
    EXPECT_EQ(server.idHardware(), "ME744-11");
    EXPECT_EQ(events.all.back().text, "ecuIdStatus=UpdateComplete");

    ecu->faults.silent = true;
    server.command(301);
    runFor(1500);
    // With the controller silent, the refresh ends in the failure event. silent is restored
    // afterwards so the controller answers again.
    EXPECT_EQ(named("DamnIt").back().text, "ecuIdStatus=UpdateFailed");
    ecu->faults.silent = false;
}

TEST_F(WeberEleven, HoldAfterAnUnknownFlashRequest) {
    connectAsClient();
    server.command(105);
    runFor(400);
    // After command 105, the pending command is left at 100 instead of being cleared to 0.
    EXPECT_EQ(thread.requests.command, 100);
}

class WeberElevenInBootCode : public WeberLink {
protected:
    WeberElevenInBootCode() : WeberLink(ecuWeber11, ecusim::ControllerState::Boot) {}
};

TEST_F(WeberElevenInBootCode, ReportsFinished) {
    connectAsClient();
    // A controller in its boot state reports a different hardware identity, and the link ends with
    // ecuFinished instead of ecuCommOK.
    EXPECT_EQ(server.idHardware(), "ME744-OTP");
    EXPECT_EQ(events.statuses().back(), ecuFinished);
}

class ForeignOnWeberM7 : public WeberLink {
protected:
    ForeignOnWeberM7() : WeberLink(ecuWeberM7, ecusim::ControllerState::Foreign) {}
};

TEST_F(ForeignOnWeberM7, KeepAliveFindsTheWrongController) {
    connectAsClient();
    runFor(2000);
    const auto statuses = events.statuses();
    // The wrong controller is found by the keep-alive during the two-second run, not during the
    // connect itself.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), ecuWrongECU), statuses.end());
}

TEST(FaultCodes, LettersAndLayoutsOfEveryModel) {
    struct Case {
        ecuDevices device;
        uint8_t b1, b2, status;
        const char* code;
    };
    // Each row pairs two code bytes and a status byte with the expected code for one model's
    // layout. The last row gives its two bytes in the opposite order to the C0122 row before it
    // and still expects C0122.
    const Case cases[] = {
        {ecuWeber11, 0x12, 0x34, 0x60, "C3400"}, {ecuWeber11, 0x12, 0x34, 0x41, "H3401"},
        {ecuWeber7A, 0x01, 0x12, 0x22, "C1202"}, {ecuKokusan, 0x00, 0x13, 0x43, "C1303"},
        {ecuKokusan, 0x00, 0x13, 0x23, "H1303"}, {ecuWeberM7, 0x01, 0x22, 0x00, "N0122"},
        {ecuWeberM7, 0x01, 0x22, 0x20, "H0122"}, {ecuWeberM7, 0x01, 0x22, 0x40, "I0122"},
        {ecuWeberM7, 0x01, 0x22, 0x60, "C0122"}, {ecuDelphi, 0x22, 0x01, 0x60, "C0122"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetOneFaultCode(c.device, c.b1, c.b2, c.status), c.code) << c.code;
}

TEST(FaultCodes, RepliesWithAndWithoutMatchingCounts) {
    bool mismatch = true;
    // mismatch starts out true, so the first call proves that a matching count clears it. A count
    // of zero gives an empty string.
    EXPECT_EQ(ExtractWeberFaults(ecuWeber11, hex("57 00"), mismatch), "");
    EXPECT_FALSE(mismatch);
    EXPECT_EQ(ExtractWeberFaults(ecuWeber11, hex("57 01 12 34 60"), mismatch), "C3400/");
    EXPECT_FALSE(mismatch);
    // More announced than present: the records present are decoded, the rest reported.
    EXPECT_EQ(ExtractWeberFaults(ecuWeber11, hex("57 03 12 34 60"), mismatch), "C3400/");
    EXPECT_TRUE(mismatch);
}

TEST(FaultCodes, BytesToLong) {
    EXPECT_EQ(BytesToLong(hex("FF FF FF FF"), true), -1);
    EXPECT_EQ(BytesToLong(hex("01 02 03"), false), 0x030201);
    EXPECT_EQ(BytesToLong(hex("01 02 03"), true), 0x010203);
    // Five bytes are more than a long holds, so the result is 0. Three bytes are read either least
    // significant first or most significant first, depending on the flag.
    EXPECT_EQ(BytesToLong(hex("01 02 03 04 05"), true), 0);
}

} // namespace
} // namespace eculink::test
