// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QString>

namespace tolvar {

// The settings root of the registry-export files the tool ships (factory grid and sensor
// slots): keys below it become groups of the settings store.
inline constexpr const char* kRegistryRoot =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\VKT\\Tolvar Diagnostic System";

// The largest registry-export file an import reads: the factory layouts take a few
// kilobytes, and a file of many megabytes would only cost memory on its way to refusal.
inline constexpr qint64 kMaxRegFileBytes = 1024 * 1024;

struct RegImportResult {
    bool ok = false;
    QString error;       // why the file was refused, for the technician
    int values = 0;      // values written or deleted
    int skippedKeys = 0; // keys outside the tool's root, left alone
};

// Imports a registry-export file (REGEDIT4 or version 5.00, UTF-16LE or ANSI) into the
// settings store: strings, DWORDs and hex values, value and key deletions. Only keys under
// the tool's own root are written; a file that is not a registry export, or is larger than
// kMaxRegFileBytes, changes nothing.
RegImportResult ImportRegFile(const QString& path, QSettings& store);
RegImportResult ImportRegText(const QByteArray& bytes, QSettings& store);

} // namespace tolvar
