/*
 * Supplies the signature and package tests with throwaway Ed25519 keys, signed files and simple
 * file access. TestKeyPair generates one key and stores its two halves as PEM files, whose paths
 * Sign and the verifying code take. Sign fills in the metadata and leaves the signing to
 * platform::SignFile. Problems with keys or files are thrown, so that a broken setup does not look
 * like a failed verification.
 */
#include "updater/SignatureTestSupport.h"

#include <memory>
#include <stdexcept>

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/Signature.h"
#include "updater/BuildSettings.h"

namespace mw::updater::test {

namespace {

void WritePem(const QString& path, EVP_PKEY* key, bool privatePart)
{
    // The PEM text is made in memory, so that WriteFile does the writing to disk and reports its
    // failures.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // No cipher and no password are given, so the private key is stored unencrypted and can be
    // read without a prompt.
    const int written = privatePart ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                                    : PEM_write_bio_PUBKEY(bio.get(), key);
    if (written != 1) {
        throw std::runtime_error("cannot write the test key");
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // `data` points into the memory of the BIO. QByteArray copies it, and the BIO is freed only at
    // the end of the function.
    WriteFile(path, QByteArray(data, static_cast<qsizetype>(size)));
}

}  // namespace

TestKeyPair::TestKeyPair()
{
    // EVP_PKEY_Q_keygen returns null on failure, which the check below turns into an exception
    // together with an unusable folder.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free);
    if (!key || !m_dir.isValid()) {
        throw std::runtime_error("cannot make the test key");
    }
    m_privateKeyFile = m_dir.filePath(QStringLiteral("private.pem"));
    m_publicKeyFile = m_dir.filePath(QStringLiteral("public.pem"));
    WritePem(m_privateKeyFile, key.get(), true);
    WritePem(m_publicKeyFile, key.get(), false);
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure too, since a truncated file would make a test fail for the
    // wrong reason.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // Throws for a file that cannot be opened, so a caller can tell it from an empty one.
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

void Sign(const TestKeyPair& keys, const QString& input, const QString& output, const std::string& version,
          const std::string& publisher, const std::string& signingTime, const std::string& product)
{
    platform::SignedMetadata metadata;
    // An empty product or publisher stands for the expected one, so a test names only the value it
    // wants to be wrong. Version and signing time are taken as given, even when empty.
    metadata.product = product.empty() ? kProductName : product;
    metadata.publisher = publisher.empty() ? kPublisher : publisher;
    metadata.version = version;
    metadata.signingTime = signingTime;
    platform::SignFile(input.toStdString(), output.toStdString(), keys.GetPrivateKeyFile().toStdString(), metadata);
}

}  // namespace mw::updater::test
