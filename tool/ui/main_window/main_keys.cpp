// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's key table.
#include "main_window/main_window.h"

#include "display/window_keys.h"
#include "windows/screen_window.h"

#include <QAbstractButton>
#include <QApplication>

#include <optional>

namespace tolvar {

namespace {

// The recording keys of a live screen.
std::optional<RecordingAction> recordingAction(int key) {
    // Any other key gives no action, so HandleKey passes it on to the screen's own key handler.
    switch (key) {
    case Qt::Key_X:
        return RecordingAction::Mark;
    case Qt::Key_Comma:
        return RecordingAction::Stop;
    case Qt::Key_Period:
        return RecordingAction::Resume;
    case Qt::Key_E:
        return RecordingAction::Export;
    default:
        return std::nullopt;
    }
}

} // namespace

bool MainWindow::HandleKey(int key, bool alt) {
    // Keeps the Alt state of the last key, which eventFilter checks when the status caption is
    // double-clicked.
    lastAlt_ = alt;
    // The UI is busy while a screen switch runs or any modal window (a menu, a message)
    // is open: the function keys wait for it.
    const bool busy = navigating_ || QApplication::activeModalWidget() != nullptr;
    // Function keys are always consumed, even when Alt is held, busy or the button is disabled, so
    // they never reach a screen.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        if (alt)
            return true;
        static const BarButton kByKey[] = {
            BarButton::DTC,     BarButton::Data,         BarButton::SensorData, BarButton::Snapshot,
            BarButton::TPSInit, BarButton::CustomerInfo, BarButton::Config,     BarButton::Print,
            BarButton::Manuals, BarButton::Units,        BarButton::Help,       BarButton::Exit};
        // F1 maps to index 0 (DTC) and F12 to 11 (Exit), in the same order as kButtons.
        const BarButton which = kByKey[key - Qt::Key_F1];
        QAbstractButton* target = Button(which);
        // Exit is clicked even while busy; PressExit itself refuses to leave while blocks are
        // being written.
        if (which == BarButton::Exit)
            target->click();
        else if (!busy && target->isEnabled())
            target->click();
        return true;
    }
    // Tab is consumed here; KeyFilter handles the focus move before HandleKey sees it.
    if (key == Qt::Key_Tab)
        return true;
    // Escape is handled in order: it closes the active window when EscapeClosesWindow allows, else
    // it is passed on to a screen that keeps Escape, else it unloads the open screen unless that
    // is the start screen.
    if (key == Qt::Key_Escape) {
        QWidget* active = QApplication::activeWindow();
        if (EscapeClosesWindow(active)) {
            active->close();
        } else if (current_ && current_->KeepsEscape()) {
            return false;
        } else if (current_ && current_ != start_) {
            if (auto* screen = current_.data())
                unloadScreen(screen, true);
        }
        return true;
    }
    if (alt && key == kVehicleMenuKey.key()) {
        if (!busy && Button(BarButton::ECUToggle)->isEnabled())
            Button(BarButton::ECUToggle)->click();
        return true;
    }
    // Delete goes only to the open screen; otherwise false lets the focused control use it.
    if (key == Qt::Key_Delete) {
        if (!busy && current_)
            return current_->KeyHandler(key, alt);
        return false;
    }
    if (key == Qt::Key_I && alt && DebugCommServer(values_.DebugMode)) {
        openCommInfo();
    }
    // Windows that keep their keys get every remaining key before the recording keys or the
    // screen.
    if (WindowKeepsKeys(QApplication::activeModalWidget()) ||
        WindowKeepsKeys(QApplication::activeWindow()))
        return false;
    RecordingControls* recording = current_ ? current_->Recording() : nullptr;
    // The recording letters are consumed only when the screen has recording controls; otherwise
    // they reach the screen's KeyHandler.
    if (const auto action = recordingAction(key); recording && action) {
        recording->Act(*action);
        return true;
    }
    return current_ ? current_->KeyHandler(key, alt) : false;
}

} // namespace tolvar
