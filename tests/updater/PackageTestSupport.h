#pragma once

#include <string>
#include <vector>

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

namespace mw::updater::test {

/// One entry of a zip archive made for a test; `mode` 0 records no Unix attributes.
struct ZipEntry {
    std::string name;
    QByteArray data;
    mode_t mode = S_IFREG | 0644;
};

/// Writes the archive `path` with `entries` in their order; a name ending in "/" is a folder.
void WriteZip(const QString& path, const std::vector<ZipEntry>& entries);

}  // namespace mw::updater::test
