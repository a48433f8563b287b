/*
 * Seals texts under a key file of the user and opens them again. Protecting reads or creates the
 * master key, derives an encryption key and a nonce from it, encrypts, and returns the prefix plus
 * base64; unprotecting walks the same layout backwards. The master key never encrypts directly, it
 * only feeds HMAC. Inside, a failure travels as an empty optional, and the public functions turn
 * it into a log message and an empty string.
 */
#include "presentation/graphics/UserSecret.h"
#include "utils/Log.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>


namespace mw::presentation {

namespace {

// Both the AES-256 key length and the length of a SHA-256 digest, which lets DeriveKey write its
// digest straight into a Key.
constexpr std::size_t kKeySize = 32;
// Nonce and tag sizes fix the layout of sealed text. Changing either one makes text that is
// already stored unreadable.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

/// Key material that is wiped when it goes.
struct Key {
    std::array<unsigned char, kKeySize> bytes{};
    Key() = default;
    Key(const Key& other) = default;
    Key& operator=(const Key& other) = default;
    // Every copy wipes its own bytes. OPENSSL_cleanse is used because a plain memset just before
    // the end of an object's life may be optimised away.
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Lets a unique_ptr free the context on each return path of Seal and Open.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Sole owner of a descriptor. It cannot be copied, so the descriptor is closed once; a negative
// value stands for a failed open and is not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Gives the key only if the file is a regular file of the effective user and exactly 32 bytes
// long. A file that cannot be opened gives nothing and logs nothing, since on first use the key is
// simply not there yet.
std::optional<Key> ReadKey(const std::string& file)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        return std::nullopt;
    }
    struct stat status {};
    // The checks use the open descriptor rather than the path, so they describe the very file that
    // is read below, even if the name is pointed elsewhere meanwhile.
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_size != static_cast<off_t>(kKeySize)) {
        MW_LOG(utils::Severity::Error) << "user secret key: unusable key file " << file;
        return std::nullopt;
    }
    // The mask picks the group and other bits: mode 0644 gives 044 and is narrowed to 0600, while
    // 0600 gives 0 and is left as it is.
    if ((status.st_mode & 077) != 0) {
        // Someone widened the mode: keep the key private from now on.
        ::fchmod(fd.Get(), S_IRUSR | S_IWUSR);
    }
    Key key;
    std::size_t done = 0;
    while (done < kKeySize) {
        // A read may deliver less than asked, for example 20 bytes and then 12, so `done` advances
        // until the key is full. An interrupted call is repeated; an early end of file or another
        // error gives up.
        const ssize_t count = ::read(fd.Get(), key.bytes.data() + done, kKeySize - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(count);
    }
    return key;
}

// Writes the whole buffer, continuing after short writes and interrupted calls. It succeeds only
// once fsync has, so the bytes are flushed before ReadOrCreateKey gives the file its final name.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::write(fd, data + done, size - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return ::fsync(fd) == 0;
}

/// The existing key, or a new one written to a private temporary file and linked into
/// place, so that a crash never leaves a short key file and two writers agree on one key.
std::optional<Key> ReadOrCreateKey(const std::string& file)
{
    if (auto key = ReadKey(file)) {
        return key;
    }
    // ReadKey gives the same empty result for a missing and an unusable file, so the two are told
    // apart here. A fresh key in place of an existing file would make earlier sealed texts
    // unreadable.
    if (::access(file.c_str(), F_OK) == 0) {
        return std::nullopt;  // there, but unusable: never replace a key silently
    }
    const QString folder = QFileInfo(QString::fromStdString(file)).absolutePath();
    if (!QDir().mkpath(folder)) {
        MW_LOG(utils::Severity::Error) << "user secret key: cannot create folder " << folder.toStdString();
        return std::nullopt;
    }
    Key key;
    if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) {
        MW_LOG(utils::Severity::Error) << "user secret key: no random bytes";
        return std::nullopt;
    }
    // The temporary file sits beside the target because a hard link cannot cross file systems.
    // mkstemp overwrites the six X characters in place, hence the modifiable string.
    std::string temporary = file + ".XXXXXX";
    const FileDescriptor fd(::mkstemp(temporary.data()));  // mode 0600
    if (!fd) {
        MW_LOG(utils::Severity::Error) << "user secret key: cannot write in " << folder.toStdString();
        return std::nullopt;
    }
    const bool written = WriteAll(fd.Get(), key.bytes.data(), key.bytes.size());
    // link fails with EEXIST when the name is taken, where rename would replace the file. So the
    // first writer wins and its key stays.
    const bool linked = written && ::link(temporary.c_str(), file.c_str()) == 0;
    // Saved at once because unlink may change errno. The value has a meaning only when the write
    // succeeded, which is why the test below checks `written` as well.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked) {
        return key;
    }
    if (written && linkError == EEXIST) {
        return ReadKey(file);  // another process was first
    }
    MW_LOG(utils::Severity::Error) << "user secret key: cannot create " << file;
    return std::nullopt;
}

// Derives a separate key for each purpose text, so encryption and nonce do not share one. The
// purpose texts are part of the stored format: with another text the same master key no longer
// opens what was sealed before.
Key DeriveKey(const Key& master, const char* purpose)
{
    Key derived;
    unsigned int size = 0;
    HMAC(EVP_sha256(), master.bytes.data(), static_cast<int>(master.bytes.size()),
         reinterpret_cast<const unsigned char*>(purpose), std::strlen(purpose), derived.bytes.data(), &size);
    return derived;
}

/// A nonce that depends on the secret only, so equal secrets seal to equal text (a nonce
/// repeats only for the same plain text, which GCM tolerates).
std::array<unsigned char, kNonceSize> MakeNonce(const Key& master, const std::string& secret)
{
    const Key nonceKey = DeriveKey(master, "marlowen user secret nonce");
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    HMAC(EVP_sha256(), nonceKey.bytes.data(), static_cast<int>(nonceKey.bytes.size()),
         reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest.data(), &size);
    std::array<unsigned char, kNonceSize> nonce{};
    // Of the 32 digest bytes the first 12 become the nonce.
    std::memcpy(nonce.data(), digest.data(), nonce.size());
    return nonce;
}

// Returns the prefix followed by base64 of nonce, cipher text and tag. A secret of 5 bytes takes
// 12 + 5 + 16 = 33 bytes, which is 44 base64 characters, or 54 with the prefix. A failing step
// gives an empty optional.
std::optional<std::string> Seal(const Key& master, const std::string& secret)
{
    const Key key = DeriveKey(master, "marlowen user secret encryption");
    const auto nonce = MakeNonce(master, secret);
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        return std::nullopt;
    }
    QByteArray sealed(static_cast<qsizetype>(kNonceSize + secret.size() + kTagSize), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    std::memcpy(out, nonce.data(), kNonceSize);
    int length = 0;
    int finalLength = 0;
    const auto* prefix = reinterpret_cast<const unsigned char*>(kUserSecretPrefix.data());
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce.
    // The update without an output buffer feeds authenticated data and has to precede the text.
    // The second update overwrites `length`, so the final call sees the length of the cipher text
    // alone, and the tag exists only after that call.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), nonce.data()) != 1 ||
        // The prefix is authenticated too: the version is part of what was sealed.
        EVP_EncryptUpdate(context.get(), nullptr, &length, prefix, static_cast<int>(kUserSecretPrefix.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), out + kNonceSize, &length,
                          reinterpret_cast<const unsigned char*>(secret.data()), static_cast<int>(secret.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + kNonceSize + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out + kNonceSize + secret.size()) != 1) {
        return std::nullopt;
    }
    return std::string(kUserSecretPrefix) + sealed.toBase64().toStdString();
}

// Requires that `stored` starts with the prefix, because the prefix length is subtracted
// unchecked; UnprotectUserSecret tests this first.
std::optional<std::string> Open(const Key& master, std::string_view stored)
{
    // fromRawData does not copy, so `encoded` is valid only as long as the text behind `stored`.
    const QByteArray encoded = QByteArray::fromRawData(stored.data() + kUserSecretPrefix.size(),
                                                       static_cast<qsizetype>(stored.size() - kUserSecretPrefix.size()));
    // Characters outside the alphabet abort the decoding; by default Qt would skip them.
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Fewer than 28 bytes cannot hold nonce and tag, and the subtraction for `textSize` would wrap
    // around. With 33 bytes the text size is 5.
    if (!decoded || decoded.decoded.size() < static_cast<qsizetype>(kNonceSize + kTagSize)) {
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    const std::size_t textSize = static_cast<std::size_t>(decoded.decoded.size()) - kNonceSize - kTagSize;
    const Key key = DeriveKey(master, "marlowen user secret encryption");
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        return std::nullopt;
    }
    std::string secret(textSize, '\0');
    std::array<unsigned char, kTagSize> tag{};
    std::memcpy(tag.data(), in + kNonceSize + textSize, kTagSize);
    int length = 0;
    int finalLength = 0;
    unsigned char scratch[16];
    const auto* prefix = reinterpret_cast<const unsigned char*>(kUserSecretPrefix.data());
    // EVP takes a null output as a sign of additional data, so an empty text is given `scratch` as
    // a real buffer.
    auto* out = secret.empty() ? scratch : reinterpret_cast<unsigned char*>(secret.data());
    // Mirrors the steps in Seal, with the same prefix as additional data. The tag has to be set
    // before the final call, because that call is the one that compares it.
    const bool opened =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes.data(), in) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, prefix, static_cast<int>(kUserSecretPrefix.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), out, &length, in + kNonceSize, static_cast<int>(textSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1;
    // The update has already written decrypted bytes before the tag is checked, so on failure they
    // are wiped and not handed out.
    if (!opened) {
        OPENSSL_cleanse(secret.data(), secret.size());
        return std::nullopt;
    }
    return secret;
}

}  // namespace

std::string GetUserSecretKeyFile()
{
    // Qt builds this path from the organisation and application names, so changing those leads to
    // another key file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("user-secret.key")).toStdString();
}

bool IsProtectedUserSecret(std::string_view stored)
{
    return stored.starts_with(kUserSecretPrefix);
}

std::string ProtectUserSecret(const std::string& secret, const std::string& keyFile)
{
    // Returning before the key is looked up means an empty secret does not create a key file.
    if (secret.empty()) {
        return {};
    }
    const std::optional<Key> key = ReadOrCreateKey(keyFile);
    if (!key) {
        MW_LOG(utils::Severity::Error) << "a password could not be protected and is not saved";
        return {};
    }
    if (auto sealed = Seal(*key, secret)) {
        return *sealed;
    }
    MW_LOG(utils::Severity::Error) << "a password could not be protected and is not saved";
    return {};
}

std::string ProtectUserSecret(const std::string& secret)
{
    return secret.empty() ? std::string() : ProtectUserSecret(secret, GetUserSecretKeyFile());
}

std::string UnprotectUserSecret(const std::string& stored, const std::string& keyFile)
{
    if (!IsProtectedUserSecret(stored)) {
        return stored;
    }
    // ReadKey and not ReadOrCreateKey: a newly made key could not open text sealed earlier.
    const std::optional<Key> key = ReadKey(keyFile);
    if (!key) {
        MW_LOG(utils::Severity::Warning) << "a protected password cannot be read: no key of this user";
        return {};
    }
    if (auto secret = Open(*key, stored)) {
        return *secret;
    }
    // A wrong key and altered bytes both end in a failed tag check, so the message cannot tell
    // which it was.
    MW_LOG(utils::Severity::Warning) << "a protected password cannot be read: another user's or damaged";
    return {};
}

std::string UnprotectUserSecret(const std::string& stored)
{
    return IsProtectedUserSecret(stored) ? UnprotectUserSecret(stored, GetUserSecretKeyFile()) : stored;
}

}  // namespace mw::presentation
