// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/reg_import.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// A byte-order mark FF FE comes first, then each UTF-16 code unit low byte first; for example 'A',
// 0x0041, becomes 41 00.
QByteArray utf16le(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

class RegImport : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory, so the INI-backed store starts empty.
    QTemporaryDir dir;
    QSettings store{dir.filePath("store.ini"), QSettings::IniFormat};
};

// Keys below the program's root become slash-separated groups, so Grid\1\2 maps to Grid/1/2.
// Escaped quotes are unescaped, and a hex value continued with a trailing backslash is joined into
// one value.
TEST_F(RegImport, FactorySlotsInUtf16AreWrittenAsGroups) {
    const QString file =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System\\Grid\\1]\r\n"
        "\"Last\"=dword:00000002\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System\\Grid\\1\\2]\r\n"
        "\"Name\"=\"Warm-up \\\"idle\\\" °C\"\r\n"
        "\"1\"=\"EngineSpeed\"\r\n"
        "\"Blob\"=hex:01,02,\\\r\n  ff\r\n";
    const RegImportResult result = ImportRegText(utf16le(file), store);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Four values are counted: Last, Name, "1" and Blob.
    EXPECT_EQ(result.values, 4);
    EXPECT_EQ(store.value("Grid/1/Last").toUInt(), 2u);
    EXPECT_EQ(store.value("Grid/1/2/Name").toString(), "Warm-up \"idle\" °C");
    EXPECT_EQ(store.value("Grid/1/2/1").toString(), "EngineSpeed");
    EXPECT_EQ(store.value("Grid/1/2/Blob").toByteArray(), QByteArray("\x01\x02\xff", 3));
}

// "=-" deletes a single value, and [-key] deletes a key with everything stored under it.
TEST_F(RegImport, AnsiFileDeletesAndLeavesForeignKeysAlone) {
    store.setValue("Sensor/3/1/0", "Battery");
    store.setValue("Sensor/3/2/Name", "Old");
    store.setValue("Units", "Metric");
    const QByteArray file =
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other Vendor]\n"
        "\"Units\"=\"English\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System\\Sensor\\3\\1]\n"
        "\"0\"=-\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System\\Sensor\\3\\2]\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System\\..\\x]\n"
        "\"Name\"=\"\xE9t\xE9\"\n";
    const RegImportResult result = ImportRegText(file, store);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The foreign "Units" key, the deletion of the root and the key that climbs with ".." are all
    // skipped. None of them counts as an error.
    EXPECT_EQ(result.skippedKeys, 3) << "foreign key, the root's deletion, a climbing key";
    EXPECT_FALSE(store.contains("Sensor/3/1/0"));
    EXPECT_FALSE(store.contains("Sensor/3/2/Name"));
    EXPECT_EQ(store.value("Units").toString(), "Metric");
    // The climbing key's Name value lands nowhere, so no stored key mentions x.
    EXPECT_TRUE(store.allKeys().filter("x").isEmpty());
}

TEST_F(RegImport, BrokenFilesChangeNothing) {
    store.setValue("Grid/1/Last", 1);
    // A sound file past the size limit: refused before it is read, from memory or disk.
    const QByteArray oversized =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System]\n"
        "\"Port\"=dword:00000002\n;" +
        QByteArray(kMaxRegFileBytes, 'x') + "\n";
    // The same oversized text is also written to disk so ImportRegFile can be checked to refuse it
    // by size.
    QFile big(dir.filePath("big.reg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.write(oversized) == oversized.size());
    big.close();
    const RegImportResult fromDisk = ImportRegFile(big.fileName(), store);
    EXPECT_FALSE(fromDisk.ok);
    EXPECT_TRUE(fromDisk.error.contains("too large")) << fromDisk.error.toStdString();
    // The inputs are: no header, an unterminated string after a valid value, a bad dword, and the
    // oversized file. Each fails with an error text.
    for (const QByteArray& file :
         {QByteArray("not a registry file\n"),
          QByteArray(
              "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System\\Grid\\1]\n"
              "\"Last\"=dword:00000005\n\"Name\"=\"unterminated\n"),
          QByteArray("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System]\n"
                     "\"Port\"=dword:zz\n"),
          oversized}) {
        const RegImportResult result = ImportRegText(file, store);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        // Last stays 1 even though the second file sets it to 5 before its broken line, so a
        // failed import writes nothing.
        EXPECT_EQ(store.value("Grid/1/Last").toInt(), 1);
        EXPECT_FALSE(store.contains("Port"));
    }
    // A file that does not exist fails as well.
    EXPECT_FALSE(ImportRegFile(dir.filePath("missing.reg"), store).ok);
}

} // namespace
} // namespace tolvar
