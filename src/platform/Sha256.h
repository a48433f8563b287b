#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace mw::platform {

/// SHA-256 over data fed in pieces, by the cryptography library's implementation (which uses
/// the processor's hashing instructions where there are any).
class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    /// False when the library failed; the hash is then unusable.
    bool Add(const void* data, std::size_t size);
    /// The digest of everything added; false when the library failed.
    bool Finish(Digest& digest);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

}  // namespace mw::platform
