#pragma once

#include <QDir>
#include <QTemporaryDir>

namespace mw::test {

/// Points HOME, the XDG folders and the temporary folder of the process into `home`, so
/// that settings, data and lock files of a test run stay out of the user's folders, and its
/// local sockets, which live in the temporary folder, out of those of other runs.
inline void UseTemporaryHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("tmp"));
    qputenv("TMPDIR", home.filePath("tmp").toUtf8());
}

}  // namespace mw::test
