#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace mw::updater {

/// The offered version and the package to download, as a checked feed document names them.
struct UpdateManifest {
    QString version;
    /// The download address exactly as the document gives it.
    QString url;
    /// The package's exact size in bytes.
    std::int64_t size = 0;
    /// The package's SHA-256 digest, 32 bytes.
    QByteArray sha256;
};

/// The address of the channel's feed document on the update server. Throws
/// UNSUPPORTED_CHANNEL for a channel other than "alpha", "beta", "rc" and "stable".
QUrl GetManifestUrl(const QString& channel);

/// Checks the feed document `body` against the channel, this platform, the publisher and the
/// update server; throws on the first rule it breaks and never returns a partial record.
UpdateManifest ParseManifest(const QByteArray& body, const QString& channel);

}  // namespace mw::updater
