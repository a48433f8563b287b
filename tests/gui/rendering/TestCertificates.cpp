#include "TestCertificates.h"

#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace mw::gui::test {

namespace {

struct Deleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};

template <class T>
using Owned = std::unique_ptr<T, Deleter>;

void Check(bool ok, const char* what)
{
    if (!ok) {
        throw std::runtime_error(what);
    }
}

Owned<EVP_PKEY> MakeKey()
{
    Owned<EVP_PKEY> key(EVP_RSA_gen(2048));
    Check(key != nullptr, "EVP_RSA_gen");
    return key;
}

void AddExtension(X509* certificate, X509* issuer, int id, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    Check(extension != nullptr, "X509V3_EXT_conf_nid");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Owned<X509> MakeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey)
{
    Owned<X509> certificate(X509_new());
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509* signer = issuer ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    if (issuer) {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
        AddExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    } else {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    Check(X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

template <class F>
QByteArray ToPem(F&& write)
{
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    Check(write(bio.get()) == 1, "PEM_write");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

}  // namespace

TestCertificates MakeTestCertificates()
{
    const Owned<EVP_PKEY> authorityKey = MakeKey();
    const Owned<X509> authority = MakeCertificate(authorityKey.get(), "Marlowen test authority", 1, nullptr, nullptr);
    const Owned<EVP_PKEY> serverKey = MakeKey();
    const Owned<X509> server = MakeCertificate(serverKey.get(), "127.0.0.1", 2, authority.get(), authorityKey.get());
    TestCertificates result;
    result.authority = ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, authority.get()); });
    result.serverCertificate = ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); });
    result.serverKey = ToPem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return result;
}

}  // namespace mw::gui::test
