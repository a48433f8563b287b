/*
 * Checks and writes files that carry their signature block at the end. Verification keeps a fixed
 * order: read the block from the tail, check the Ed25519 signature over its metadata, then parse
 * the metadata and compare it with the expectation, and last hash the content. The signature
 * covers the content only through the digest in the metadata. Signing hashes the input, formats
 * and signs the metadata, then copies the input and appends the block. Both read through one open
 * descriptor by offset, so replacing the path meanwhile does not change which file is read.
 */
#include "platform/Signature.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/Descriptor.h"
#include "platform/Exception.h"
#include "platform/Sha256.h"
#include "platform/SignatureBlock.h"

namespace mw::platform {

namespace {

constexpr std::size_t kMaximumKeyFileSize = 16384;
constexpr std::size_t kHashChunkSize = 1 << 20;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using BioPointer = std::unique_ptr<BIO, BioDeleter>;
using DigestContextPointer = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;


KeyPointer ReadPublicKey(const std::string& pem)
{
    // The BIO reads the caller's text in place without copying it, so the text must outlive it.
    BioPointer bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return nullptr;
    }
    KeyPointer key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Keys of other types, such as RSA, parse as well and are refused here.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        return nullptr;
    }
    return key;
}

bool VerifySignature(const std::string& publicKeyPem, const SignatureBlock& block)
{
    const KeyPointer key = ReadPublicKey(publicKeyPem);
    DigestContextPointer context(EVP_MD_CTX_new());
    // The digest type is null because Ed25519 hashes the message itself and accepts no separate
    // digest.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), block.signature.data(), block.signature.size(),
                            reinterpret_cast<const unsigned char*>(block.metadata.data()), block.metadata.size()) == 1;
}

/// SHA-256 of the first `size` bytes of `descriptor`, read by offset.
std::optional<Sha256Digest> HashContent(int descriptor, std::uint64_t size)
{
    Sha256 hash;
    std::vector<unsigned char> buffer(kHashChunkSize);
    std::uint64_t done = 0;
    while (done < size) {
        // For a size of 2.5 MiB the reads ask for 1 MiB, 1 MiB and 512 KiB. Nothing past `size` is
        // hashed, which during verification keeps the block out of the digest.
        const std::size_t wanted = size - done < buffer.size() ? static_cast<std::size_t>(size - done) : buffer.size();
        const ssize_t got = pread(descriptor, buffer.data(), wanted, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 bytes means that the file ended before `size`; that fails instead of giving
        // the digest of a part.
        if (got <= 0 || !hash.Add(buffer.data(), static_cast<std::size_t>(got))) {
            return std::nullopt;
        }
        done += static_cast<std::uint64_t>(got);
    }
    Sha256Digest digest{};
    if (!hash.Finish(digest)) {
        return std::nullopt;
    }
    return digest;
}

std::optional<std::uint64_t> GetRegularFileSize(int descriptor)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

int OpenWithoutLinks(const std::string& path, int extraFlags)
{
    open_how how{};
    how.flags = static_cast<std::uint64_t>(O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | extraFlags);
    // O_NOFOLLOW covers only the last part of a path; these flags refuse a symbolic link in any
    // part, and the links under /proc that lead to open files.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long result = -1;
    do {
        // On a kernel without openat2 this fails, and so does the open: nothing falls back to a
        // plain open that would follow links.
        result = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof(how));
    } while (result < 0 && errno == EINTR);
    return static_cast<int>(result);
}

std::optional<VerifiedFile> VerifySignedDescriptor(int descriptor, const SignatureExpectation& expectation)
{
    if (expectation.version.empty() || expectation.publicKeyPem.empty()) {
        return std::nullopt;
    }
    // Kept until the end, where it is compared with the size after hashing.
    const auto size = GetRegularFileSize(descriptor);
    if (!size) {
        return std::nullopt;
    }
    const auto block = ReadSignatureBlock(descriptor, *size);
    if (!block || !VerifySignature(expectation.publicKeyPem, *block)) {
        return std::nullopt;
    }
    // Parsed only once the signature has held, so text that the key did not sign never reaches the
    // parser.
    const auto metadata = ParseMetadata(block->metadata);
    if (!metadata || metadata->product != expectation.product || metadata->publisher != expectation.publisher ||
        metadata->version != expectation.version) {
        return std::nullopt;
    }
    // Covers the bytes before the block, the same range that SignFile hashed as its whole input.
    const auto digest = HashContent(descriptor, block->contentSize);
    // A file that changed size while it was read is not the one that was checked.
    if (!digest || *digest != metadata->sha256 || GetRegularFileSize(descriptor) != size) {
        return std::nullopt;
    }
    return VerifiedFile{block->contentSize};
}

bool VerifySignedPath(const std::string& path, const SignatureExpectation& expectation)
{
    // Non-blocking, so that a named pipe is opened without a writer and then refused as no
    // regular file.
    const Descriptor descriptor(OpenWithoutLinks(path, O_NONBLOCK));
    return descriptor.Get() >= 0 && VerifySignedDescriptor(descriptor.Get(), expectation).has_value();
}

std::optional<std::string> ReadKeyFile(const std::string& path)
{
    const Descriptor descriptor(OpenWithoutLinks(path, O_NONBLOCK));
    const auto size = descriptor.Get() >= 0 ? GetRegularFileSize(descriptor.Get()) : std::nullopt;
    if (!size || *size == 0 || *size > kMaximumKeyFileSize) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(*size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = pread(descriptor.Get(), text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An error, or an end before the size that fstat gave, drops what was read so far, so a
        // caller never gets part of a key.
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return text;
}

void SignFile(const std::string& input, const std::string& output, const std::string& privateKeyFile,
              SignedMetadata metadata)
{
    const auto pem = ReadKeyFile(privateKeyFile);
    if (!pem) {
        MW_THROW(Exception(ExceptionCode::CANNOT_READ_KEY));
    }
    // The size limit in ReadKeyFile keeps this cast to int in range.
    BioPointer bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
    KeyPointer key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        MW_THROW(Exception(ExceptionCode::CANNOT_READ_KEY));
    }
    const Descriptor in(OpenWithoutLinks(input));
    const auto size = in.Get() >= 0 ? GetRegularFileSize(in.Get()) : std::nullopt;
    const auto digest = size ? HashContent(in.Get(), *size) : std::nullopt;
    if (!digest) {
        MW_THROW(Exception(ExceptionCode::CANNOT_READ_FILE));
    }
    struct stat target {};
    struct stat source {};
    // Device and inode identify a file whatever its name, so a link to the input is caught too.
    // Without this test the truncating open below would empty the input before it is copied. For
    // an output that does not exist yet stat fails, and signing goes on.
    if (stat(output.c_str(), &target) == 0 && fstat(in.Get(), &source) == 0 && target.st_dev == source.st_dev &&
        target.st_ino == source.st_ino) {
        MW_THROW(Exception(ExceptionCode::CANNOT_WRITE_FILE));
    }
    // Must come before FormatMetadata, since the digest in the signed text is what ties the
    // signature to the content.
    metadata.sha256 = *digest;
    const std::string text = FormatMetadata(metadata);
    std::array<unsigned char, kSignatureSize> signature{};
    // Goes in as the room available and comes back as the length written; the test below wants the
    // two equal.
    std::size_t signatureSize = signature.size();
    DigestContextPointer context(EVP_MD_CTX_new());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &signatureSize,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1 ||
        signatureSize != signature.size()) {
        MW_THROW(Exception(ExceptionCode::CANNOT_SIGN));
    }
    // Opened only now, so that a bad key, an unreadable input or refused metadata leaves an
    // existing output untouched.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(kHashChunkSize);
    std::uint64_t done = 0;
    // A failed open or write ends the loop early, and the test after close reports it.
    while (out && done < *size) {
        const ssize_t got = pread(in.Get(), buffer.data(), buffer.size(), static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            MW_THROW(Exception(ExceptionCode::CANNOT_READ_FILE));
        }
        out.write(buffer.data(), got);
        done += static_cast<std::uint64_t>(got);
    }
    out << FormatSignatureBlock(text, signature);
    // Closing flushes what is still buffered, so a disk that fills up at the very end shows in the
    // state tested next.
    out.close();
    if (!out) {
        MW_THROW(Exception(ExceptionCode::CANNOT_WRITE_FILE));
    }
}

std::string GetCurrentSigningTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32] = {};
    // The padded fields make up the 20 characters that ParseMetadata demands. The closing Z stands
    // for UTC, hence gmtime_r and not local time.
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace mw::platform
