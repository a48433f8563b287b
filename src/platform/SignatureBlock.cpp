/*
 * Converts between signed metadata, its text form and the block at the end of a signed file. The
 * block holds the metadata text, the signature, the magic, the metadata size and the signature
 * size, in that order; as the footer comes last, a reader starts at the end of the file and works
 * back. A change to either format function needs its match in the parse function. Malformed input
 * yields nothing when parsed, while formatting unfit metadata throws. No signature is checked
 * here, so the caller must do that before it relies on parsed metadata.
 */
#include "platform/SignatureBlock.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <unistd.h>

#include "platform/Exception.h"

namespace mw::platform {

namespace {

constexpr std::string_view kFormatLine = "Marlowen signature 1\n";
constexpr char kHexDigits[] = "0123456789abcdef";

// A line feed inside a value would end its line early and let the rest pass for a line of its own,
// so such values are refused both when writing and when parsing.
bool HasControlCharacter(std::string_view value)
{
    for (const char c : value) {
        // Where char is signed, the bytes of a UTF-8 letter, such as 0xc3, are negative and would
        // count as below 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

std::uint32_t ReadLittleEndian32(const unsigned char* bytes)
{
    // The bytes 2c 01 00 00 give 0x2c + 0x100 = 300. Each byte is widened before its shift, so
    // that the top one cannot run into a sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void AppendLittleEndian32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // Capital letters end up here too, so a digest has just the one spelling that FormatMetadata
    // writes.
    return -1;
}

/// Two digits at `text[at]`, or -1.
int TwoDigits(std::string_view text, std::size_t at)
{
    // Needs at + 1 to lie inside the text, which the length test in IsSigningTime ensures.
    if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') {
        return -1;
    }
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

/// "YYYY-MM-DDTHH:MM:SSZ" naming a real moment.
bool IsSigningTime(std::string_view text)
{
    // The length is tested first because the other tests index up to 19.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z') {
        return false;
    }
    const int century = TwoDigits(text, 0);
    const int yearInCentury = TwoDigits(text, 2);
    const int month = TwoDigits(text, 5);
    const int day = TwoDigits(text, 8);
    const int hour = TwoDigits(text, 11);
    const int minute = TwoDigits(text, 14);
    const int second = TwoDigits(text, 17);
    if (century < 0 || yearInCentury < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year(century * 100 + yearInCentury),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // ok() knows the lengths of the months and the leap years, so month 0, month 13 and February
    // 30 are refused. So is a leap second written as 60.
    return date.ok() && hour < 24 && minute < 60 && second < 60;
}

/// The value of the line "key=value\n" at `position`, which is moved past it.
std::optional<std::string_view> ReadLine(std::string_view text, std::size_t& position, std::string_view key)
{
    // A text that ends within the key compares unequal. Once the key has matched, position +
    // key.size() is at most the text's size, so the second substr cannot throw.
    if (text.substr(position, key.size()) != key || text.substr(position + key.size(), 1) != "=") {
        return std::nullopt;
    }
    const std::size_t start = position + key.size() + 1;
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Moved only on success. With the key "version" and the line "version=1.2" at position 40,
    // start is 48, end is 51 and position becomes 52.
    position = end + 1;
    return text.substr(start, end - start);
}

}  // namespace

std::string FormatMetadata(const SignedMetadata& metadata)
{
    if (HasControlCharacter(metadata.product) || HasControlCharacter(metadata.publisher) ||
        HasControlCharacter(metadata.version) || HasControlCharacter(metadata.signingTime)) {
        MW_THROW(Exception(ExceptionCode::INVALID_METADATA));
    }
    std::string digest;
    for (const unsigned char byte : metadata.sha256) {
        // The high half goes first, as ParseMetadata expects: 0xa7 becomes "a7".
        digest.push_back(kHexDigits[byte >> 4]);
        digest.push_back(kHexDigits[byte & 0x0f]);
    }
    std::string text(kFormatLine);
    text += "product=" + metadata.product + '\n';
    text += "publisher=" + metadata.publisher + '\n';
    text += "version=" + metadata.version + '\n';
    text += "sha256=" + digest + '\n';
    text += "signingTime=" + metadata.signingTime + '\n';
    if (text.size() > kMaximumMetadataSize) {
        MW_THROW(Exception(ExceptionCode::INVALID_METADATA));
    }
    return text;
}

std::optional<SignedMetadata> ParseMetadata(std::string_view text)
{
    if (text.size() > kMaximumMetadataSize || !text.starts_with(kFormatLine)) {
        return std::nullopt;
    }
    std::size_t position = kFormatLine.size();
    // The order of the lines is fixed. A missing, repeated or swapped line fails on its key, and
    // every later value then stays empty.
    const auto product = ReadLine(text, position, "product");
    const auto publisher = product ? ReadLine(text, position, "publisher") : std::nullopt;
    const auto version = publisher ? ReadLine(text, position, "version") : std::nullopt;
    const auto digest = version ? ReadLine(text, position, "sha256") : std::nullopt;
    const auto signingTime = digest ? ReadLine(text, position, "signingTime") : std::nullopt;
    // signingTime is set only when the four values before it are, which makes the dereferences
    // after it valid. The position test refuses anything that follows the last line.
    if (!signingTime || position != text.size() || product->empty() || publisher->empty() || version->empty() ||
        digest->size() != 2 * Sha256Digest().size() || !IsSigningTime(*signingTime) ||
        HasControlCharacter(*product) || HasControlCharacter(*publisher) || HasControlCharacter(*version)) {
        return std::nullopt;
    }
    SignedMetadata metadata{std::string(*product), std::string(*publisher), std::string(*version), {},
                            std::string(*signingTime)};
    for (std::size_t i = 0; i < metadata.sha256.size(); ++i) {
        const int high = HexValue((*digest)[2 * i]);
        const int low = HexValue((*digest)[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        metadata.sha256[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return metadata;
}

std::optional<SignatureBlock> ParseSignatureBlock(std::span<const unsigned char> tail, std::uint64_t fileSize)
{
    // A tail longer than the file is refused, so that fileSize - blockSize below cannot wrap
    // around.
    if (tail.size() < kFooterSize || tail.size() > fileSize) {
        return std::nullopt;
    }
    const unsigned char* footer = tail.data() + tail.size() - kFooterSize;
    if (std::memcmp(footer, kFooterMagic.data(), kFooterMagic.size()) != 0) {
        return std::nullopt;
    }
    const std::uint32_t metadataSize = ReadLittleEndian32(footer + kFooterMagic.size());
    const std::uint32_t signatureSize = ReadLittleEndian32(footer + kFooterMagic.size() + 4);
    // Both sizes come from the file, so they are bounded before they are added up and used as
    // offsets.
    if (metadataSize == 0 || metadataSize > kMaximumMetadataSize || signatureSize != kSignatureSize) {
        return std::nullopt;
    }
    const std::size_t blockSize = metadataSize + kSignatureSize + kFooterSize;
    if (blockSize > tail.size()) {
        return std::nullopt;
    }
    SignatureBlock block;
    // With a fileSize of 1000 and a block of 300 bytes, the content is the first 700 bytes.
    block.contentSize = fileSize - blockSize;
    const unsigned char* start = tail.data() + tail.size() - blockSize;
    block.metadata.assign(reinterpret_cast<const char*>(start), metadataSize);
    std::memcpy(block.signature.data(), start + metadataSize, kSignatureSize);
    return block;
}

std::optional<SignatureBlock> ReadSignatureBlock(int descriptor, std::uint64_t fileSize)
{
    std::array<unsigned char, kMaximumBlockSize> buffer{};
    // A file shorter than the largest block is read whole: length is then fileSize and offset is
    // 0.
    const std::size_t length = fileSize < buffer.size() ? static_cast<std::size_t>(fileSize) : buffer.size();
    const auto offset = static_cast<off_t>(fileSize - length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = pread(descriptor, buffer.data() + done, length - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A file that ends early gives nothing, since the footer is looked for at the end of a
        // complete tail.
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return ParseSignatureBlock(std::span<const unsigned char>(buffer.data(), length), fileSize);
}

std::string FormatSignatureBlock(std::string_view metadata, const std::array<unsigned char, kSignatureSize>& signature)
{
    std::string block(metadata);
    block.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    // The footer must keep this order, because ParseSignatureBlock finds the metadata size right
    // after the magic and the signature size 4 bytes further on.
    block += kFooterMagic;
    AppendLittleEndian32(block, static_cast<std::uint32_t>(metadata.size()));
    AppendLittleEndian32(block, static_cast<std::uint32_t>(signature.size()));
    return block;
}

}  // namespace mw::platform
