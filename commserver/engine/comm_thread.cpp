// SPDX-License-Identifier: GPL-3.0-or-later
#include "comm_thread.h"

#include "cls_ecu2000.h"
#include "kwp_ids.h"

#include <stdexcept>

namespace eculink {

std::string VbBool(bool value) {
    return value ? "True" : "False";
}

CommThread::CommThread(Clock& clock, SerialLine& serial, ServerHost& host, ServerIdentity identity)
    : trace(clock, *this, std::move(identity)), clock_(clock), serial_(serial), host_(host) {
    // The watchdog fires every 2000 ms, the sample-rate timer every 200 ms and DieIfNotSet every
    // 500 ms, and serial events are routed to onSerialEvent.
    tmrWatchDog = clock_.createTimer([this] { onWatchDogTick(); });
    tmrWatchDog->setInterval(2000);
    tmrSampleRate = clock_.createTimer([this] { onSampleRateTick(); });
    tmrSampleRate->setInterval(200);
    tmrDieIfNotSet = clock_.createTimer([this] { onDieIfNotSetTick(); });
    tmrDieIfNotSet->setInterval(500);
    serial_.setEventHandler([this](SerialEvent event, int code) { onSerialEvent(event, code); });
}

CommThread::~CommThread() {
    // The handler is cleared so the serial line cannot call back into a destroyed engine.
    serial_.setEventHandler(nullptr);
}

void CommThread::load() {
    session.idleGap = 400;
    numPort = 1;
    watchTable.nothingPolled = true;
}

bool CommThread::suspendWatchdog() {
    // resumeWatchdog turns the watchdog back on only if it was on at this call; a second suspend
    // before the resume would record it as off.
    watchdogWasOn_ = tmrWatchDog->isEnabled();
    tmrWatchDog->setEnabled(false);
    return watchdogWasOn_;
}

void CommThread::resumeWatchdog() {
    if (watchdogWasOn_)
        tmrWatchDog->setEnabled(true);
}

bool CommThread::clientGone() {
    // The toggle flips on every check and shows in the caption, whether or not a client has been
    // named.
    clientGoneToggle_ = !clientGoneToggle_;
    caption = "ClientGoneTest toggle: " + VbBool(clientGoneToggle_);
    // Until the client has given a name, it is never reported as gone.
    if (msClientName.empty()) {
        logIt("--- ClientGone Test... no client named yet!");
        return false;
    }
    return !host_.clientWindowExists(msClientName);
}

void CommThread::checkClientGone() {
    if (clientGone())
        dieGracefully();
}

void CommThread::dieGracefully() {
    // The timers stop before the port closes and the process ends; any exception along the way
    // leads to the post-mortem, which keeps the process alive.
    try {
        trace.dumpEcuIdLog();
        tmrWatchDog->setEnabled(false);
        tmrSampleRate->setEnabled(false);
        tmrDieIfNotSet->setEnabled(false);
        logIt("** Dieing Gracefully, with portStatus: " + VbBool(serial_.isOpen()));
        trace.dumpCommDrops();
        if (serial_.isOpen())
            serial_.close();
        host_.endProcess();
    } catch (const std::exception& error) {
        msgBoxDebug(std::string("Problem in DieGracefully, with err #") + error.what(),
                    " Error in CommServer");
        showPostMortem();
    }
}

void CommThread::showPostMortem() {
    tmrWatchDog->setEnabled(false);
    haveShutDown = true;
    // The ring records replace the trace lines, so info page 5 hands out only the last events.
    auto& lines = trace.traceLines();
    lines.clear();
    for (const auto& record : trace.ringRecords())
        lines.push_back(record);
    host_.showDiagnostic("Post-Mortem Serial Link Trace",
                         "The comm server stopped its link and stays alive for diagnosis; its "
                         "last events are on information page 5.");
}

void CommThread::msgBoxDebug(const std::string& msg, const std::string& title) {
    logEvent(msg);
    trace.dumpCommDrops();
    // The message is always logged and the drops dumped; the dialog appears only in debug mode.
    if (mbDebugMode)
        host_.showDiagnostic(title, msg);
}

void CommThread::onDieIfNotSetTick() {
    logIt("!! timer DieIfNotSet fired");
    msClientName = "SlowAsATurtle";
}

FamilyEngine* CommThread::family() {
    const auto found = families_.find(session.device);
    // nullptr when no engine is registered for the device; callers then do nothing, or fall back
    // to the engine address.
    return found == families_.end() ? nullptr : found->second;
}

void CommThread::loadFamilyRequests() {
    if (FamilyEngine* engine = family())
        engine->loadRequests();
}

uint8_t CommThread::targetAddress() {
    const FamilyEngine* engine = family();
    return engine ? engine->targetAddress() : kwp::kEngineAddress;
}

void CommThread::onSampleRateTick() {
    logIt("## sampleRate timer triggered... for: " + std::to_string(session.device));
    if (FamilyEngine* engine = family()) {
        // The timer is stopped before entering requestLoop, which runs until its flag is cleared
        // and pumps events, so the tick cannot re-enter the loop.
        tmrSampleRate->setEnabled(false);
        engine->requestLoop();
    }
}

FamilyParts CommThread::familyParts() {
    return {*this,  wide,    session, requests,     watchTable,     dataFrames,
            timing, message, flash,   *tmrWatchDog, *tmrSampleRate, trace};
}

void CommThread::nextWatchItem() {
    // The frame cache is cleared only when nextWatchItem reports that a new scan has begun.
    if (watchTable.nextWatchItem())
        dataFrames.clear();
}

} // namespace eculink
