// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tolvar {
namespace {

// A process id that no process has any more.
qint64 endedProcess() {
    QProcess process;
    process.start("true", {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

TEST(DemoFolders, OnlyEmptyFoldersOfEndedToolsGo) {
    QTemporaryDir temp;
    const QDir top(temp.path());
    const QString dead = QString::number(endedProcess());
    const QString alive = QString::number(::getpid());
    auto folder = [&](const QString& name) {
        EXPECT_TRUE(top.mkpath(name));
        return top.filePath(name);
    };
    // Left by a killed tool, with the pseudo-terminal's dangling link in it.
    const QString left = folder("tolvar-demo-" + dead + "-a1B2c3");
    ASSERT_TRUE(QFile::link("/dev/pts/4711", left + "/kline"));
    // A killed tool's folder that holds something else stays.
    const QString holding = folder("tolvar-demo-" + dead + "-d4E5f6");
    QFile note(holding + "/note");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    // The running tool's own folder, another program's folder, and a link of the pattern's
    // name to a folder elsewhere all stay, and so does what the link points at.
    const QString running = folder("tolvar-demo-" + alive + "-g7H8i9");
    const QString other = folder("other-demo-" + dead + "-j1K2l3");
    const QString target = folder("target");
    ASSERT_TRUE(QFile::link("/nowhere", target + "/kline"));
    const QString linked = top.filePath("tolvar-demo-" + dead + "-m4N5o6");
    ASSERT_TRUE(QFile::link(target, linked));

    EXPECT_EQ(RemoveStaleDemoFolders(temp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& stays : {holding, running, other, target})
        EXPECT_TRUE(QFileInfo(stays).isDir()) << qPrintable(stays);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo(target + "/kline").isSymLink()) << "nothing is removed through a link";
}

} // namespace
} // namespace tolvar
