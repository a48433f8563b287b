/*
 * Streams a download to a device while hashing it, behind a failure flag that latches: once a
 * write is refused or falls short, no later call succeeds.
 */
#include "updater/DownloadWriter.h"

#include <QIODevice>

namespace mw::updater {

namespace {
constexpr qint64 kMaximumDownloadSize = 1073741824;
constexpr qsizetype kDigestSize = 32;
}  // namespace

DownloadWriter::DownloadWriter(QIODevice* file, qint64 expectedSize, const QByteArray& expectedDigest)
    : m_file(file), m_expectedSize(expectedSize), m_expectedDigest(expectedDigest),
      m_failed(file == nullptr || expectedSize < 1 || expectedSize > kMaximumDownloadSize ||
               expectedDigest.size() != kDigestSize)
{
}

bool DownloadWriter::Write(QByteArrayView data)
{
    // The subtraction keeps the sum from overflowing, as m_written never passes the expected size.
    // With 10 bytes expected and 8 written, 3 more are refused before they reach the file.
    if (m_failed || m_finished || m_expectedSize - m_written < data.size()) {
        m_failed = true;
        return false;
    }
    if (m_file->write(data.data(), data.size()) != data.size()) {
        m_failed = true;
        return false;
    }
    m_written += data.size();
    if (!m_hash.Add(data.data(), static_cast<std::size_t>(data.size()))) {
        m_failed = true;
        return false;
    }
    return true;
}

bool DownloadWriter::Finish()
{
    m_finished = true;
    // A download that ended early stops here, without finishing the hash.
    if (m_failed || m_written != m_expectedSize) {
        return false;
    }
    platform::Sha256::Digest digest{};
    return m_hash.Finish(digest) &&
           QByteArrayView(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size())) == m_expectedDigest;
}

}  // namespace mw::updater
