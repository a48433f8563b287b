#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mw::platform {

/// A signed file is its content followed by a signature block: the signed metadata text, the
/// Ed25519 signature over exactly those bytes, and a fixed footer (the magic below, then the
/// metadata's length and the signature's length, each 32 bits little-endian). Programs keep
/// running with it: nothing reads past their own content.
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::size_t kFooterSize = 16;
inline constexpr std::size_t kMaximumMetadataSize = 4096;
inline constexpr std::string_view kFooterMagic = "MWSIGEND";
/// The longest block there is; a reader never looks further back than this.
inline constexpr std::size_t kMaximumBlockSize = kMaximumMetadataSize + kSignatureSize + kFooterSize;

using Sha256Digest = std::array<unsigned char, 32>;

/// What a signature vouches for.
struct SignedMetadata {
    std::string product;
    std::string publisher;
    std::string version;
    /// SHA-256 of every byte before the block.
    Sha256Digest sha256{};
    /// When it was signed, in UTC as "YYYY-MM-DDTHH:MM:SSZ".
    std::string signingTime;
};

/// A block as it lies at the end of a file.
struct SignatureBlock {
    /// The number of bytes before the block.
    std::uint64_t contentSize = 0;
    /// The signed bytes.
    std::string metadata;
    std::array<unsigned char, kSignatureSize> signature{};
};

/// The metadata's signed text. Throws INVALID_METADATA when a value holds a line break or
/// another control character, or the text would exceed the block's bound.
std::string FormatMetadata(const SignedMetadata& metadata);

/// The record of a text that FormatMetadata made, byte for byte, with every value non-empty and
/// a valid signing time; nothing otherwise.
std::optional<SignedMetadata> ParseMetadata(std::string_view text);

/// The block at the end of a file of `fileSize` bytes whose last `tail.size()` bytes are
/// `tail`; nothing when the footer is missing, a length is out of bounds or the block does not
/// lie whole within `tail`.
std::optional<SignatureBlock> ParseSignatureBlock(std::span<const unsigned char> tail, std::uint64_t fileSize);

/// Reads the block from the end of the open file `descriptor` of `fileSize` bytes, without
/// moving its offset; nothing when it cannot be read or is no block.
std::optional<SignatureBlock> ReadSignatureBlock(int descriptor, std::uint64_t fileSize);

/// The bytes of a block to append to a file.
std::string FormatSignatureBlock(std::string_view metadata, const std::array<unsigned char, kSignatureSize>& signature);

}  // namespace mw::platform
