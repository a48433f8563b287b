#pragma once

#include <QString>

namespace mw::updater {

/// The trusted public key's PEM file: the setting "trustedKeyFile" when it is set, else the
/// build's default (empty when the build names none).
QString GetTrustedKeyFile();

/// True only when the file at `path` is signed by the publisher with the trusted key, for
/// this product and exactly `version`. Links are not followed; every doubt gives false. Never
/// throws and logs nothing.
bool VerifySignedFile(const QString& path, const QString& version);

/// VerifySignedFile with the key in the PEM file `keyFile`.
bool VerifySignedFile(const QString& path, const QString& version, const QString& keyFile);

}  // namespace mw::updater
