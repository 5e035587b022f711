// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window on the demo data with a scripted comm server, a free pseudo-terminal as
// port 1 and a missing device as port 2.
#include "main_window/main_window.h"
#include "support/binding_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace tolvar::testing {

// Runs the event loop ms / 5 times, with a 5 ms sleep after each round. The default 50 gives 10
// rounds, and any ms below 5 gives none.
inline void Pump(int ms = 50) {
    for (int i = 0; i < ms / 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
}

class MainWindowTest : public ::testing::Test {
protected:
    // Settings go to the temporary config folder. Port 1 is the pseudo-terminal's slave name, and
    // port 2 is a device path that does not exist.
    MainWindowTest() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        ::openpty(&master, &slave, ptyName, nullptr, nullptr);
        options.programFolder = TOLVAR_DATA_DIR;
        options.vehicle = 2;
        options.ports = {QString::fromLatin1(ptyName), "/nonexistent/ttyUSB9"};
        options.serverFactory = [this](int, ServerEventSink&) {
            auto made = std::make_unique<ScriptedServer>(calls);
            server = made.get();
            return made;
        };
    }
    ~MainWindowTest() override {
        ::close(master);
        ::close(slave);
    }
    // A failing ASSERT here returns from Start only; the test that called it carries on unless it
    // checks for a fatal failure.
    void Start() {
        main = std::make_unique<MainWindow>(options);
        ASSERT_TRUE(main->Startup());
        Pump();
    }
    bool Enabled(BarButton which) { return main->Button(which)->isEnabled(); }
    QString IniText() {
        QFile ini(main->SettingsStore().FileName());
        // Empty when the settings file cannot be opened.
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }

    QTemporaryDir config;
    int master = -1, slave = -1;
    char ptyName[256] = {};
    StartOptions options;
    std::vector<ServerCall> calls;
    ScriptedServer* server = nullptr;
    std::unique_ptr<MainWindow> main;
};

} // namespace tolvar::testing
