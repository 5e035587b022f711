// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo_folders.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvar {

namespace {

constexpr const char* kPrefix = "tolvar-demo-";
// The one entry ecusim makes in the folder: the link to its pseudo-terminal.
constexpr const char* kPortLink = "kline";

bool processEnded(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the folder `name` of the open folder `parent` when it is this user's and holds at
// most the port's link; every step works on descriptors, so no link is ever followed.
bool removeLeftOver(int parent, const char* name) {
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    struct stat info {};
    const bool ours = ::fstat(folder, &info) == 0 && info.st_uid == ::geteuid();
    struct stat link {};
    if (ours && ::fstatat(folder, kPortLink, &link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(link.st_mode))
        ::unlinkat(folder, kPortLink, 0);
    ::close(folder);
    // A folder that still holds anything stays (rmdir refuses it).
    return ours && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

QString DemoFolderTemplate(const QString& tempFolder) {
    return tempFolder + "/" + kPrefix + QString::number(::getpid()) + "-XXXXXX";
}

int RemoveStaleDemoFolders(const QString& tempFolder) {
    static const QRegularExpression kName(QString("^%1([0-9]{1,9})-[A-Za-z0-9]{6}$").arg(kPrefix));
    const int parent =
        ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return 0;
    DIR* entries = ::fdopendir(parent);
    if (!entries) {
        ::close(parent);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        const QRegularExpressionMatch match = kName.match(QFile::decodeName(entry->d_name));
        if (!match.hasMatch())
            continue;
        struct stat info {};
        if (::fstatat(parent, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (processEnded(static_cast<pid_t>(match.captured(1).toLong())) &&
            removeLeftOver(parent, entry->d_name))
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

} // namespace tolvar
