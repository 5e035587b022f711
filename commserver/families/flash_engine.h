#pragma once

#include "comm_thread.h"
#include "family_engine.h"

#include <optional>

namespace eculink {

class WeberFamily;

// Reprograms Weber-11, Weber-M7 and Kokusan controllers: identification, preparation
// (wake-up, programming session, rate switch, timing, security access), block writes with
// the Weber segment map and the Kokusan packet loop, verification and abort. Each step
// ends in a FlashModes value told to the client; no step waits on a silent line for ever.
class FlashEngine final : public FlashSteps {
public:
    FlashEngine(CommThread& thread, WeberFamily& weber) : t_(thread), weber_(weber) {}

    void run(int request) override;

    // How long the Weber verification asks for the controller's CRC before giving up.
    static constexpr int kVerifyLimitMs = 60000;
    // Wake-up attempts before a preparation or verification reports the line as lost.
    static constexpr int kWakeAttempts = 20;
    // Flash data bytes in one TransferData request.
    static constexpr std::size_t kPacketSize = 128;

private:
    void notify(FlashModes mode);
    void SetWeberTiming();
    void SetKokusanTiming();
    // Wakes the controller until it answers StartCommunication; its reply, or nothing on an
    // abort or after kWakeAttempts.
    std::optional<Exchange> WakeUntilReply(const std::string& from, const std::string& abortNote);
    bool SecurityAccessWeber();
    bool SecurityAccessKokusan();
    bool weberM7SegmentA() const;
    // A controller that woke with a key byte this family does not program.
    void refuseKeyByte(uint8_t key, const Bytes& ecuId);

    void doWeberIdent();
    void doWeberInit();
    void doWeberWrite();
    ExchangeStatus BlockErase();
    void ExitTransfer();
    void SafetyNetErase();
    void doWeberVerify();
    void doWeberAbort();

    void doKokusanIdent();
    void doKokusanInit();
    void doKokusanWrite();
    void doKokusanVerify();
    void doFlashAbort();

    CommThread& t_;
    WeberFamily& weber_;
};

} // namespace eculink
