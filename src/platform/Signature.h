#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/SignatureBlock.h"

namespace mw::platform {

/// What a signature must show to be accepted.
struct SignatureExpectation {
    /// The trusted Ed25519 public key, PEM text.
    std::string publicKeyPem;
    std::string product;
    std::string publisher;
    std::string version;
};

/// A file whose signature held.
struct VerifiedFile {
    /// The number of signed bytes, those before the signature block.
    std::uint64_t contentSize = 0;
};

/// Opens `path` for reading without following a link anywhere on its way; -1 on failure. The
/// caller closes the descriptor. `extraFlags` are added to the open's flags (O_NONBLOCK, so
/// that a named pipe does not wait for a writer).
int OpenWithoutLinks(const std::string& path, int extraFlags = 0);

/// Checks the regular file open as `descriptor`: its block within bounds, the signature over
/// the metadata against the key, product, publisher and version exactly equal to the
/// expected ones (an empty expected version never matches), and the SHA-256 of the bytes
/// read through the descriptor before the block. Reads by offset, so the descriptor's own
/// offset stays where it is. Never throws.
std::optional<VerifiedFile> VerifySignedDescriptor(int descriptor, const SignatureExpectation& expectation);

/// VerifySignedDescriptor on `path`, opened without following links.
bool VerifySignedPath(const std::string& path, const SignatureExpectation& expectation);

/// The text of a small PEM file; nothing when it cannot be read or is larger than a key file is.
std::optional<std::string> ReadKeyFile(const std::string& path);

/// Writes `output`: the bytes of `input`, then the block that signs them with the Ed25519
/// private key in the PEM file `privateKeyFile`. The digest in `metadata` is replaced by the
/// input's. Throws CANNOT_READ_KEY, CANNOT_READ_FILE, CANNOT_WRITE_FILE, CANNOT_SIGN or
/// INVALID_METADATA; `output` must be another file than `input`.
void SignFile(const std::string& input, const std::string& output, const std::string& privateKeyFile,
              SignedMetadata metadata);

/// The current time in UTC as a signing time.
std::string GetCurrentSigningTime();

}  // namespace mw::platform
