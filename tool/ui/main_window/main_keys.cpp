// The main window's key table.
#include "main_window/main_window.h"

#include "windows/screen_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

namespace tolvar {

namespace {

// Windows that Escape closes when they are active.
bool closesOnEscape(const QWidget* window) {
    if (!window)
        return false;
    const QString name = window->objectName();
    return name == "frmUtil" || name == "frmSelectItem" || name == "frmBrand" ||
           name == "frmMsgBox" || name == kHelpWindowName;
}

// Windows that take the keys the table does not use themselves (a list, the message box's
// buttons, the help page) instead of the screen behind them.
bool keepsOtherKeys(const QWidget* window) {
    if (!window)
        return false;
    const QString name = window->objectName();
    return name == "frmSelectItem" || name == "frmMsgBox" || name == kHelpWindowName;
}

} // namespace

bool MainWindow::HandleKey(int key, bool alt) {
    lastAlt_ = alt;
    // The UI is busy while a screen switch runs or any modal window (a menu, a message)
    // is open: the function keys wait for it.
    const bool busy = navigating_ || QApplication::activeModalWidget() != nullptr;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        if (alt)
            return true;
        static const BarButton kByKey[] = {
            BarButton::DTC,     BarButton::Data,         BarButton::SensorData, BarButton::Snapshot,
            BarButton::TPSInit, BarButton::CustomerInfo, BarButton::Config,     BarButton::Print,
            BarButton::Manuals, BarButton::Units,        BarButton::Help,       BarButton::Exit};
        const BarButton which = kByKey[key - Qt::Key_F1];
        QAbstractButton* target = button(which);
        if (which == BarButton::Exit)
            target->click();
        else if (!busy && target->isEnabled())
            target->click();
        return true;
    }
    if (key == Qt::Key_Tab)
        return true;
    if (key == Qt::Key_Escape) {
        QWidget* active = QApplication::activeWindow();
        if (closesOnEscape(active)) {
            active->close();
        } else if (current_ && current_->FormName() == "frmreflash") {
            return false;
        } else if (current_ && current_ != start_) {
            if (auto* screen = current_.data())
                unloadScreen(screen, true);
        }
        return true;
    }
    if (alt && key == kVehicleMenuKey.key()) {
        if (!busy && button(BarButton::ECUToggle)->isEnabled())
            button(BarButton::ECUToggle)->click();
        return true;
    }
    if (key == Qt::Key_Delete) {
        if (!busy && current_)
            return current_->KeyHandler(key, alt);
        return false;
    }
    if (key == Qt::Key_I && alt && (values_.DebugMode & 0xFF) == 0xFF) {
        openCommInfo();
    }
    if (keepsOtherKeys(QApplication::activeModalWidget()) ||
        keepsOtherKeys(QApplication::activeWindow()))
        return false;
    const bool liveScreen = current_ && (current_->FormName() == "frmdatadisplay" ||
                                         current_->FormName() == "frmsensordata" ||
                                         current_->FormName() == "frmbigmeter");
    if (liveScreen &&
        (key == Qt::Key_X || key == Qt::Key_Comma || key == Qt::Key_Period || key == Qt::Key_E)) {
        const char* name = key == Qt::Key_X       ? "BtnTrigger"
                           : key == Qt::Key_Comma ? "BtnStop"
                           : key == Qt::Key_E     ? "cmdExport"
                                                  : "BtnClearTrigger";
        if (auto* control = current_->findChild<QAbstractButton*>(name);
            control && control->isEnabled())
            control->click();
        return true;
    }
    return current_ ? current_->KeyHandler(key, alt) : false;
}

} // namespace tolvar
