/*
 * Computes SHA-256 through OpenSSL's EVP functions. The flag good starts with the result of the
 * initialisation and stays false after the first failure, so a caller who feeds many pieces may
 * check Finish alone.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace mw::platform {

struct Sha256::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Relies on context being declared, and so initialised, before it.
    bool good = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

bool Sha256::Add(const void* data, std::size_t size)
{
    m_context->good = m_context->good && EVP_DigestUpdate(m_context->context, data, size) == 1;
    return m_context->good;
}

bool Sha256::Finish(Digest& digest)
{
    unsigned int length = 0;
    m_context->good = m_context->good && EVP_DigestFinal_ex(m_context->context, digest.data(), &length) == 1 &&
                      length == digest.size();
    return m_context->good;
}

}  // namespace mw::platform
