#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "platform/Sha256.h"

class QIODevice;

namespace mw::updater {

/// Writes a download to a file while counting and hashing it; accepts it only when its size
/// and SHA-256 digest are exactly the expected ones.
class DownloadWriter {
public:
    /// `file` is open for writing and not owned. A size outside 1 byte to 1 GiB or a digest of
    /// other than 32 bytes makes every write fail.
    DownloadWriter(QIODevice* file, qint64 expectedSize, const QByteArray& expectedDigest);

    /// Writes and hashes `data`; false, and every later call false, when it would exceed the
    /// expected size, the device writes less, or the writer is finished.
    bool Write(QByteArrayView data);
    /// Ends the download: true when all writes succeeded, the size and the digest match.
    bool Finish();

private:
    QIODevice* m_file;
    qint64 m_expectedSize;
    QByteArray m_expectedDigest;
    platform::Sha256 m_hash;
    qint64 m_written = 0;
    bool m_failed = false;
    bool m_finished = false;
};

}  // namespace mw::updater
