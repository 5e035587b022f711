// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's screens: showing one in the work area, one over another and back,
// unloading them, and the navigation buttons that open them.
#include "main_window/main_window.h"

#include "forms/translate_form.h"
#include "main_window/comm_status.h"
#include "windows/screen_window.h"
#include "windows/start_screen.h"
#include "windows/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>

namespace tolvar {

bool MainWindow::unloadScreen(ScreenWindow* screen, bool reveal) {
    if (!screen || screen->RefusesUnload())
        return false;
    screen->Unloading();
    if (screen->navigationButton) {
        QAbstractButton* nav = screen->navigationButton;
        screen->navigationButton = nullptr;
        const QSignalBlocker block(nav);
        nav->setChecked(false);
        EnableButton(buttons_.key(nav), true);
        if (currentButton_ == nav)
            currentButton_ = nullptr;
    }
    screen->hide();
    screen->deleteLater();
    const auto cover = std::find_if(covered_.begin(), covered_.end(),
                                    [screen](const Covered& c) { return c.over == screen; });
    if (cover == covered_.end()) {
        current_ = dynamic_cast<ScreenWindow*>(screen->prevForm);
        if (!current_)
            current_ = start_;
        return true;
    }
    const Covered taken = *cover;
    covered_.erase(cover);
    if (taken.under && reveal) {
        this->reveal(*taken.under, taken.returned);
    } else {
        // Not current while it goes: a hidden screen keeps nothing of the one over it.
        current_ = start_;
        if (taken.under)
            unloadScreen(taken.under);
    }
    return true;
}

void MainWindow::placeScreen(ScreenWindow& screen) {
    screen.installEventFilter(this); // its window's close
    screen.setGeometry(area_.left(), area_.top(), area_.width(), area_.height() * 7 / 9);
    screen.show();
    screen.raise();
    // The keyboard goes to the screen just opened: Tab starts in it.
    screen.activateWindow();
}

void MainWindow::screenShown(const ScreenWindow& screen) {
    enable({BarButton::Print}, screen.HasReport());
}

void MainWindow::reveal(ScreenWindow& screen, const std::function<void()>& returned) {
    current_ = &screen;
    placeScreen(screen);
    screenShown(screen);
    // The link may have come or gone while the screen was hidden.
    screen.LinkStatusShown(linkShown_, status_->text());
    if (returned)
        returned();
}

bool MainWindow::OpenOver(const ScreenWindow& current, const ScreenMaker& make,
                          std::function<void()> returned) {
    if (navigating_ || current_ != &current || current_ == start_)
        return false;
    ScreenWindow* under = current_;
    ScreenWindow* over = make(*this);
    if (!over)
        return false;
    navigating_ = true;
    over->prevForm = under;
    covered_.push_back({over, under, std::move(returned)});
    current_ = over;
    TranslateForm(*over, texts_);
    ApplyTheme(*over);
    placeScreen(*over);
    screenShown(*over);
    under->hide();
    navigating_ = false;
    return true;
}

void MainWindow::CloseScreen(ScreenWindow& screen) {
    if (current_ != &screen)
        return;
    const bool covers = std::any_of(covered_.begin(), covered_.end(),
                                    [&screen](const Covered& c) { return c.over == &screen; });
    if (covers)
        unloadScreen(&screen, true);
    else
        ShowScreen(start_);
}

void MainWindow::screenWindowClosed(ScreenWindow& screen) {
    if (&screen == start_)
        PressExit();
    else if (&screen == current_ && !screen.BlocksLeaving())
        CloseScreen(screen);
}

bool MainWindow::ownsButton(const QAbstractButton* nav) const {
    if (current_ && current_->navigationButton == nav)
        return true;
    return std::any_of(covered_.begin(), covered_.end(), [nav](const Covered& c) {
        return c.under && c.under->navigationButton == nav;
    });
}

void MainWindow::ShowScreen(ScreenWindow* target) {
    const bool wasReflashing = reflashActive();
    navigating_ = true;
    if (target != start_ && target == current_) {
        navigating_ = false;
        return;
    }
    start_->ShowPicture(false);
    if (current_ && current_ != start_) {
        for (int tries = 0; tries < 5 && current_ && current_ != start_; ++tries)
            if (!unloadScreen(current_))
                break;
        if (current_ && current_ != start_)
            current_ = start_;
    } else {
        currentButton_ = nullptr;
    }
    if (target != current_ || target == start_) {
        target->prevForm = current_ == target ? nullptr : current_.data();
        current_ = target;
        TranslateForm(*target, texts_);
        ApplyTheme(*target);
        placeScreen(*target);
    }
    screenShown(*target);
    // A screen opened from the bar starts a fresh recording; one shown over another, or
    // shown again when that closes, goes on with it.
    if (binding_)
        binding_->ResetDataBuffers();
    start_->ShowPicture(true);
    navigating_ = false;
    // Opening or leaving the reflash screen switches the bar into or out of reflash mode.
    if (wasReflashing != reflashActive() && commStatus_ >= 0)
        HandleCommStatus(commStatus_);
}

void MainWindow::navigationToggled(BarButton which, bool pressed) {
    QAbstractButton* nav = Button(which);
    if (!pressed) {
        EnableButton(which, true);
        if (nav == currentButton_ && !navigating_) {
            currentButton_ = nullptr;
            if (current_ && current_ != start_ && ownsButton(nav))
                ShowScreen(start_);
        }
        return;
    }
    if (nav == currentButton_)
        return;
    if (navigating_ || reflashActive() || (current_ && current_->BlocksLeaving())) {
        const QSignalBlocker block(nav);
        nav->setChecked(false);
        return;
    }
    const auto factory = factories_.find(which);
    if (factory == factories_.end()) {
        const QSignalBlocker block(nav);
        nav->setChecked(false);
        return;
    }
    if (which == BarButton::Config || which == BarButton::Manuals || commStatus_ == ecuCommOK)
        EnableButton(which, false);
    QAbstractButton* previous = currentButton_;
    currentButton_ = nav;
    if (previous && previous != nav) {
        const QSignalBlocker block(previous);
        previous->setChecked(false);
        EnableButton(buttons_.key(previous), true);
    }
    ScreenWindow* screen = (*factory)(*this);
    if (!screen) {
        // The screen said why it cannot open: the shown one stays, its button lit again.
        currentButton_ = previous;
        if (previous) {
            const QSignalBlocker block(previous);
            previous->setChecked(true);
        }
        const QSignalBlocker block(nav);
        nav->setChecked(false);
        EnableButton(which, true);
        return;
    }
    screen->navigationButton = nav;
    ShowScreen(screen);
}

} // namespace tolvar
