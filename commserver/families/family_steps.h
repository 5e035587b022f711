// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "family_parts.h"
#include "kwp_commands.h"

#include <functional>
#include <optional>
#include <string>

// Steps the Weber and Kokusan request loops share.
namespace eculink {

// The start of a family start-up: the echo test, then the loop stopped, a pause, the wake-up
// pattern and StartCommunication (the device's requests made ready first), whose exchange it
// answers. Nothing when the line has no echo (the watchdog then retries every 200 ms). family names
// the start-up in the log
// ("Weber", "Kokusan").
std::optional<Exchange> WakeForStartup(const FamilyParts& parts, KwpCommands& kwp, bool& running,
                                       const std::string& family, const std::string& fastInitNote);

// The end of a family start-up: the client hears how the controller answered (boot code,
// a foreign controller, or fine); after a time-out of the last exchange only the client check
// runs. Answers whether the controller answered.
bool ReportStartup(const FamilyParts& parts, const Exchange& last, bool bootCode);

// Runs step until the client is gone or the run flag is cleared, with the loop's log texts.
void RunRequestLoop(const FamilyParts& parts, bool& running, const std::string& name,
                    const std::function<void()>& step);

// Reads |size| bytes at |address| with ReadMemoryByAddress and delivers them: a number for
// up to 4 bytes, the raw bytes for more.
void DirectMemoryRead(const FamilyParts& parts, const WatchEntry& entry, bool mostSignificantFirst,
                      const std::string& routine);

// Active-test commands: -1 stops the last test, 128..167 start one; any other value sends
// nothing and fails. Raises CommandComplete and clears the command.
void RunActiveTestCommand(const FamilyParts& parts, int16_t command, int16_t& lastTest,
                          bool& result, std::string& note);

// One step over the watch table: the next due item is served, or the idle step runs when a
// whole scan found nothing due.
void RunScanStep(const FamilyParts& parts, std::string& note, const std::function<void()>& idle,
                 const std::function<void()>& serve);

// Clears the trouble codes with the model's message and raises FaultsCleared; answers success.
bool RunClearStep(const FamilyParts& parts, const KwpCommands& kwp, std::string& note);

// Reads the trouble codes and raises NewFaults with their text.
void ServeTroubleCodes(const FamilyParts& parts, const KwpCommands& kwp);

// Identification refresh (command 301): parse gets the reply.
void RunIdentificationRefresh(const FamilyParts& parts, const Bytes& request, bool& refreshFailed,
                              const std::function<void(const Bytes&)>& parse);

// Flash and hold commands 100..106 as the request loops hand them on.
class FlashSteps;
void RunFlashCommand(const FamilyParts& parts, int16_t command, FlashSteps* flash,
                     const std::string& loop);

} // namespace eculink
