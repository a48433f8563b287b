/*
 * Checks a signed file by joining the caller's path and version, a key file taken from the
 * settings or the build's default, and this product's fixed name and publisher into one
 * expectation for the platform check.
 */
#include "updater/Signature.h"

#include <QSettings>

#include "platform/Signature.h"
#include "updater/BuildSettings.h"

namespace mw::updater {

QString GetTrustedKeyFile()
{
    return QSettings().value(QStringLiteral("trustedKeyFile"), QString::fromUtf8(kDefaultTrustedKeyFile)).toString();
}

bool VerifySignedFile(const QString& path, const QString& version)
{
    return VerifySignedFile(path, version, GetTrustedKeyFile());
}

bool VerifySignedFile(const QString& path, const QString& version, const QString& keyFile)
{
    // An empty version or key path is refused before it can become part of an expectation.
    if (version.isEmpty() || keyFile.isEmpty()) {
        return false;
    }
    const auto key = platform::ReadKeyFile(keyFile.toStdString());
    if (!key) {
        return false;
    }
    const platform::SignatureExpectation expectation{*key, kProductName, kPublisher, version.toStdString()};
    return platform::VerifySignedPath(path.toStdString(), expectation);
}

}  // namespace mw::updater
