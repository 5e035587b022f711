// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the tests that drive windows: GoogleTest inside a QApplication. Without a
// platform named (QT_QPA_PLATFORM or -platform) the windows are drawn offscreen, so the
// tests and their discovery run where there is no display.
#include <QApplication>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

int main(int argc, char** argv) {
    const bool platformNamed = std::any_of(
        argv + 1, argv + argc, [](const char* arg) { return std::strcmp(arg, "-platform") == 0; });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !platformNamed)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The information browser's web view runs Chromium, whose sandbox refuses to start as
    // root (CI and containers); the tests show only the tool's own pages.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
