#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QByteArray>
#include <QString>

namespace mw::updater::test {

/// One entry of a zip archive made for a test; `mode` 0 records no Unix attributes.
/// `declaredSize`, when set, replaces the unpacked size that the archive's headers record.
struct ZipEntry {
    std::string name;
    QByteArray data;
    mode_t mode = S_IFREG | 0644;
    std::optional<std::uint32_t> declaredSize = std::nullopt;
};

/// Writes the archive `path` with `entries` in their order; a name ending in "/" is a folder.
void WriteZip(const QString& path, const std::vector<ZipEntry>& entries);

/// The archive that fuzzing found two readers counting differently: one entry "bin/su", deflated
/// into 3 bytes declared to unpack to 1, its central directory and end record, then a second,
/// empty end record. libzip with its consistency checks reads no entry, without them one.
QByteArray MakeTwoEndRecordArchive();

}  // namespace mw::updater::test
