#pragma once

#include <QTemporaryDir>

namespace mw::test {

/// Points HOME and the XDG folders of the process into `home`, so that settings, data and
/// lock files of a test run stay out of the user's folders.
inline void UseTemporaryHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
}

}  // namespace mw::test
