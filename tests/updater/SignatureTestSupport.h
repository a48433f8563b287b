#pragma once

#include <string>

#include <QString>
#include <QTemporaryDir>

namespace mw::updater::test {

/// An Ed25519 key pair made for the test, as PEM files in a folder of its own.
class TestKeyPair {
public:
    TestKeyPair();
    const QString& GetPrivateKeyFile() const { return m_privateKeyFile; }
    const QString& GetPublicKeyFile() const { return m_publicKeyFile; }

private:
    QTemporaryDir m_dir;
    QString m_privateKeyFile;
    QString m_publicKeyFile;
};

/// Writes `content` to `path`.
void WriteFile(const QString& path, const QByteArray& content);
QByteArray ReadFile(const QString& path);

/// Signs `input` into `output` as the build's product and publisher unless others are given.
void Sign(const TestKeyPair& keys, const QString& input, const QString& output, const std::string& version,
          const std::string& publisher = {}, const std::string& signingTime = "2026-12-01T10:00:00Z",
          const std::string& product = {});

}  // namespace mw::updater::test
