// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The KWP2000 vocabulary the comm engine, its families and the simulated controllers share:
// service ids, response codes and the local ids and options of our controllers. One place,
// so a request and the controller that answers it can never disagree on a byte.
namespace eculink::kwp {

// Service ids of the requests.
inline constexpr uint8_t kStartDiagnosticSession = 0x10;
inline constexpr uint8_t kClearDiagnosticInformation = 0x14;
inline constexpr uint8_t kReadStatusOfDtc = 0x17;
inline constexpr uint8_t kReadDtcByStatus = 0x18;
inline constexpr uint8_t kReadEcuIdentification = 0x1A;
inline constexpr uint8_t kReadDataByLocalIdentifier = 0x21;
inline constexpr uint8_t kReadMemoryByAddress = 0x23;
inline constexpr uint8_t kSecurityAccess = 0x27;
inline constexpr uint8_t kInputOutputControl = 0x30;
inline constexpr uint8_t kStartRoutine = 0x31;
inline constexpr uint8_t kStopRoutine = 0x32;
inline constexpr uint8_t kRequestRoutineResults = 0x33;
inline constexpr uint8_t kRequestDownload = 0x34;
inline constexpr uint8_t kTransferData = 0x36;
inline constexpr uint8_t kRequestTransferExit = 0x37;
inline constexpr uint8_t kTesterPresent = 0x3E;
inline constexpr uint8_t kStartCommunication = 0x81;
inline constexpr uint8_t kStopCommunication = 0x82;
inline constexpr uint8_t kAccessTimingParameters = 0x83;

// A positive reply carries the service id plus this; a negative one is 7F, service, code.
inline constexpr uint8_t kPositiveOffset = 0x40;
inline constexpr uint8_t kNegativeResponse = 0x7F;
constexpr uint8_t PositiveReply(uint8_t service) {
    return static_cast<uint8_t>(service + kPositiveOffset);
}

// Response codes of a negative reply.
inline constexpr uint8_t kServiceNotSupported = 0x11;
inline constexpr uint8_t kSubFunctionNotSupported = 0x12;
inline constexpr uint8_t kBusyRepeatRequest = 0x21;
inline constexpr uint8_t kConditionsNotCorrect = 0x22;
inline constexpr uint8_t kRoutineNotComplete = 0x23;
inline constexpr uint8_t kRequestSequenceError = 0x24;
inline constexpr uint8_t kRequestOutOfRange = 0x31;
inline constexpr uint8_t kSecurityAccessDenied = 0x33;
inline constexpr uint8_t kInvalidKey = 0x35;
inline constexpr uint8_t kGeneralProgrammingFailure = 0x72;
inline constexpr uint8_t kResponsePending = 0x78;
// The Kokusan boot code refuses a download with its own codes.
inline constexpr uint8_t kKokusanLowBattery = 0x81;
inline constexpr uint8_t kKokusanNoProgrammingEnable = 0x82;

// Key bytes of the StartCommunication reply: the application runs (EF, or D0 on older
// Weber software), the boot code waits for a program (DF), or a Weber-7A answers (81).
inline constexpr uint8_t kKeyApplication = 0xEF;
inline constexpr uint8_t kKeyApplicationOld = 0xD0;
inline constexpr uint8_t kKeyBootCode = 0xDF;
inline constexpr uint8_t kKeyWeber7A = 0x81;
// The second key byte every controller sends.
inline constexpr uint8_t kKeyByte2 = 0x8F;

// Diagnostic session, security levels and routines of programming.
inline constexpr uint8_t kProgrammingSession = 0x85;
// The rate byte of the programming session's request: 57600 baud.
inline constexpr uint8_t kProgrammingRate = 0x64;
inline constexpr uint8_t kWeberRequestSeed = 0x81;
inline constexpr uint8_t kWeberSendKey = 0x82;
inline constexpr uint8_t kKokusanRequestSeed = 0x01;
inline constexpr uint8_t kKokusanSendKey = 0x02;
inline constexpr uint8_t kRoutineCheckSegment = 0x01;
inline constexpr uint8_t kRoutineErase = 0x02;
// The Weber controllers' base-timing routine: the ignition is held at its base advance
// while the timing marks are set; the live data reports the held value.
inline constexpr uint8_t kRoutineBaseTiming = 0x10;

// Input/output control of an active test: the two control bytes that start and stop it.
inline constexpr uint8_t kActiveTestFirst = 0x80;
inline constexpr uint8_t kActiveTestLast = 0xA7;
inline constexpr uint8_t kStartTest[2] = {0x00, 0x14};
inline constexpr uint8_t kStopTest[2] = {0x11, 0x00};

// Local ids and identification options.
inline constexpr uint8_t kWeberIdentification = 0x80;
inline constexpr uint8_t kDelphiIdentification = 0x04;
// Weber-7A and Weber-11 number their data frames from A0 (frame 1); the others from 01.
inline constexpr uint8_t kWeberFrameBase = 0x9F;
inline constexpr uint8_t kWeberKeepAlive = 0xA0;
inline constexpr uint8_t kWeberM7KeepAlive = 0x01;
inline constexpr uint8_t kKokusanKeepAlive = 0x03;
inline constexpr uint8_t kKokusanHardware = 0x81;
inline constexpr uint8_t kKokusanSoftware = 0x82;
inline constexpr uint8_t kKokusanSerial = 0x83;
inline constexpr uint8_t kKokusanPartTwo = 0x84;
inline constexpr uint8_t kKokusanPartThree = 0x85;
// The trouble-code group byte that asks for every group.
inline constexpr uint8_t kAllGroups = 0xFF;

// Addresses on the line.
inline constexpr uint8_t kTesterAddress = 0xF1;
inline constexpr uint8_t kEngineAddress = 0x11;
inline constexpr uint8_t kWeber7AAddress = 0x7A;
// The older header scheme of the Visteon identification: requests 68 6A F1, replies 48 6B,
// no length in the header.
inline constexpr uint8_t kLegacyRequestFormat = 0x68;
inline constexpr uint8_t kLegacyRequestTarget = 0x6A;
inline constexpr uint8_t kLegacyReplyFormat = 0x48;
inline constexpr uint8_t kLegacyReplyTarget = 0x6B;
// The functional address every controller listens to.
inline constexpr uint8_t kFunctionalAddress = 0x33;

} // namespace eculink::kwp
