// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' command lines as a user or a script meets them: what each prints and how it
// ends for --version, --help and wrong arguments, without a display; and the database tool
// building only its own output, replacing an earlier file only with a complete one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Exit code and the whole standard output and error of one run; the default exitCode of -1 matches
// no expected code, so a run that timed out fails every check made on it.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program with no display and no bus, as from a plain terminal or a build script.
Outcome run(const QString& program, const QStringList& args,
            const std::function<void()>& childSetup = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables a program that tried to open a window could reach no display, so
    // --help, --version and argument errors must all be handled before any window is needed.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    process.setProcessEnvironment(env);
    // The modifier runs in the child after the fork and before the exec, so any limit it sets
    // binds the program and never the test process.
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.start(program, args);
    // Twenty seconds at most; a program still running then is killed and reaped, and the empty
    // Outcome is returned.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // An abnormal end, whatever signal caused it, is reported as 128 + SIGABRT, which equals none
    // of the expected codes 0, 1 or 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + SIGABRT,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// An empty prefix: anything goes (also nothing at all).
bool startsWith(const QString& text, const char* prefix) {
    // An empty prefix is accepted before any comparison, even when the text itself is empty.
    return *prefix == '\0' || text.startsWith(QLatin1String(prefix));
}

class CommandLine : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with the fixture, and every Path points inside it.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        // ASSERT_TRUE here returns only from WriteFile, so the test goes on after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& name) const {
        QFile file(Path(name));
        // A missing or unreadable file reads as an empty array, so a comparison against expected
        // bytes fails instead of stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CommandLine, EachProgramEndsAsItsManualPageSays) {
    ASSERT_TRUE(QDir().mkpath(Path("folder")));
    WriteFile("file", "not a folder");
    struct Case {
        const char* program;
        QStringList args;
        int exitCode;
        const char* outStart; // "" when anything goes
        const char* errStart; // "" when anything goes
        const char* errNames; // the wrong argument, named in the error
    };
    // In this table, 0 follows --version and --help. Arguments that do not parse give 2, except
    // for eculinkserver, which gives 1. Arguments that parse but name a wrong file or folder give
    // 1.
    const Case cases[] = {
        {TOLVAR_PATH, {"--version"}, 0, "tolvar 1.", "", ""},
        {TOLVAR_PATH, {"--help"}, 0, "Usage:", "", ""},
        {TOLVAR_PATH, {"--bogus"}, 2, "", "tolvar: ", "bogus"},
        {TOLVAR_PATH, {"--vehicle", "two"}, 2, "", "tolvar: ", "two"},
        {TOLVAR_PATH, {"--vehicle"}, 2, "", "tolvar: ", "vehicle"},
        {TOLVAR_PATH, {"--demo", "stray"}, 2, "", "tolvar: ", "stray"},
        {ECULINK2000_PATH, {"--version"}, 0, "eculink2000 1.", "", ""},
        {ECULINKSERVER_PATH, {"--version"}, 0, "eculinkserver 1.", "", ""},
        {ECULINKSERVER_PATH, {"--bogus"}, 1, "", "eculinkserver: ", "bogus"},
        {ECUSIM_PATH, {"--bogus"}, 2, "", "ecusim: ", "--bogus"},
        {ECUSIM_PATH, {"--device", "32", "--pty"}, 2, "", "ecusim: ", "--pty"},
        {ECUSIM_PATH, {"--device", "Weber"}, 2, "", "ecusim: ", "Weber"},
        {ECUSIM_PATH,
         {"--device", "32", "--pty", "x", "--fault", "melt"},
         2,
         "",
         "ecusim: ",
         "melt"},
        {ECUSIM_PATH, {"--pty", "x"}, 2, "", "ecusim: ", "--device"},
        {DBTOOL_PATH, {"--help"}, 0, "usage:", "", ""},
        {DBTOOL_PATH, {"frob", "a", "b"}, 2, "", "tolvar-dbtool: ", "frob"},
        {DBTOOL_PATH, {"--frob"}, 2, "", "tolvar-dbtool: ", "--frob"},
        {DBTOOL_PATH, {"decode", "a"}, 2, "", "tolvar-dbtool: ", "decode"},
        {DBTOOL_PATH, {"encode", "a", "b", "c"}, 2, "", "tolvar-dbtool: ", "'c'"},
        {DBTOOL_PATH,
         {"decode", Path("missing.ddb"), Path("out")},
         1,
         "",
         "tolvar-dbtool: ",
         "missing.ddb"},
        {REFLASHSET_PATH,
         {Path("file"), Path("update.zip")},
         1,
         "",
         "tolvar-reflashset: ",
         "REFLASH_FOLDER"},
        {REFLASHSET_PATH, {Path("sets"), Path("folder")}, 1, "", "tolvar-reflashset: ", "ARCHIVE"},
        {REFLASHSET_PATH, {Path("sets")}, 2, "", "tolvar-reflashset: ", ""},
    };
    for (const Case& c : cases) {
        // A label for failure messages, such as "ecusim --device Weber", built from the last path
        // component and the arguments.
        const QString line = QString(c.program).section('/', -1) + " " + c.args.join(' ');
        const Outcome outcome = run(c.program, c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << qPrintable(line) << "\n"
                                                << qPrintable(outcome.err);
        EXPECT_TRUE(startsWith(outcome.out, c.outStart))
            << qPrintable(line) << ": " << qPrintable(outcome.out);
        EXPECT_TRUE(startsWith(outcome.err, c.errStart))
            << qPrintable(line) << ": " << qPrintable(outcome.err);
        // Only the first line of standard error is searched; an empty errNames is contained in any
        // line, so that row checks nothing here.
        EXPECT_TRUE(outcome.err.section('\n', 0, 0).contains(c.errNames))
            << qPrintable(line)
            << ": the first error line names what was wrong: " << qPrintable(outcome.err);
    }
    // The reflashset rows were given this folder as ARCHIVE and the file as REFLASH_FOLDER, and
    // both must come through those failed runs unchanged.
    EXPECT_TRUE(QFile::exists(Path("folder"))) << "a folder given as ARCHIVE stays";
    EXPECT_EQ(ReadFile("file"), "not a folder");
}

// Each source tries to make the build reach a file other than out.ddb; every one must fail with
// exit 1 and an error naming the source, leaving neither elsewhere.db nor out.ddb.
TEST_F(CommandLine, DatabaseSourcesReachNothingOutsideTheirOutput) {
    const QString elsewhere = Path("elsewhere.db");
    struct Case {
        const char* what;
        QString sql;
    };
    const Case cases[] = {
        {"ATTACH", "ATTACH DATABASE '" + elsewhere +
                       "' AS other;\n"
                       "CREATE TABLE other.Stolen (A INTEGER);"},
        {"VACUUM INTO", "CREATE TABLE T (A INTEGER);\nVACUUM INTO '" + elsewhere + "';"},
        {"PRAGMA", "PRAGMA writable_schema = ON;\nCREATE TABLE T (A INTEGER);"},
        {"load_extension", "SELECT load_extension('" + Path("evil.so") + "');"},
    };
    for (const Case& c : cases) {
        // The one source file is rewritten for each case, so each build sees only that case's SQL.
        WriteFile("source.sql", c.sql.toUtf8());
        const Outcome outcome = run(DBTOOL_PATH, {"build", Path("out.ddb"), Path("source.sql")});
        EXPECT_EQ(outcome.exitCode, 1) << c.what;
        EXPECT_TRUE(outcome.err.startsWith("tolvar-dbtool: " + Path("source.sql")))
            << c.what << ": " << qPrintable(outcome.err);
        EXPECT_FALSE(QFile::exists(elsewhere)) << c.what << " made a database elsewhere";
        // Checked after each case, so a failed build must also remove any output it had begun.
        EXPECT_FALSE(QFile::exists(Path("out.ddb"))) << c.what;
    }
    WriteFile("source.sql", "PRAGMA page_size = 512;\nCREATE TABLE T (A INTEGER);\n"
                            "INSERT INTO T VALUES (1);");
    EXPECT_EQ(run(DBTOOL_PATH, {"build", Path("out.ddb"), Path("source.sql")}).exitCode, 0)
        << "the pragmas that shape the database are taken";
}

TEST_F(CommandLine, AFailedWriteLeavesTheEarlierDatabase) {
    // The first, small build gives the good database that the failed build must leave in place.
    WriteFile("small.sql", "CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);");
    ASSERT_EQ(run(DBTOOL_PATH, {"build", Path("out.ddb"), Path("small.sql")}).exitCode, 0);
    const QByteArray good = ReadFile("out.ddb");
    ASSERT_FALSE(good.isEmpty());

    // A disk that fills up part-way: no file may grow past 64 KiB, the new database is larger.
    WriteFile("large.sql", "CREATE TABLE T (A BLOB);\nINSERT INTO T VALUES (randomblob(400000));");
    const Outcome outcome = run(DBTOOL_PATH, {"build", Path("out.ddb"), Path("large.sql")}, [] {
        // The soft and hard limits are both 64 KiB, while the 400000-byte blob alone is larger, so
        // the second build cannot finish writing.
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Once ignored, SIGXFSZ no longer kills the program at the limit; the write fails with an
        // error that the program must report before exiting with 1.
        std::signal(SIGXFSZ, SIG_IGN);
    });
    EXPECT_EQ(outcome.exitCode, 1) << qPrintable(outcome.err);
    EXPECT_TRUE(outcome.err.startsWith("tolvar-dbtool: cannot write")) << qPrintable(outcome.err);
    // Byte for byte the database from the first build.
    EXPECT_EQ(ReadFile("out.ddb"), good) << "the earlier database is whole";
    // Three files are expected: small.sql, large.sql and out.ddb. QDir::Hidden counts hidden
    // temporaries too, so any file left beside the database raises the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "nothing is left beside it: " << qPrintable(QDir(dir.path()).entryList().join(' '));
}

} // namespace
