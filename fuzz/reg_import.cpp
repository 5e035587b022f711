// SPDX-License-Identifier: GPL-3.0-or-later
// The registry-export import: any file content, in any of the encodings it reads, into a
// settings store of its own.
#include "settings/reg_import.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    static const QTemporaryDir dir;
    QSettings store(dir.filePath("store.ini"), QSettings::IniFormat);
    store.clear();
    tolvar::ImportRegText(
        QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)), store);
    return 0;
}
