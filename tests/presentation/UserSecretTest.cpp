/*
 * Checks the sealing and opening of a secret with a key file that belongs to one user. Each test
 * has its own temporary folder: KeyFile names a path in it, the first ProtectUserSecret call for
 * that path creates the key, and UnprotectUserSecret uses the same key to open the text. A test
 * therefore has to seal something before a key file exists. A failure shows as an empty string,
 * not as an exception.
 */
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "presentation/graphics/UserSecret.h"

// Qt last: its keyword macros (signals, slots) clash with our names.
#include <QFile>
#include <QTemporaryDir>

namespace mw::presentation::test {
namespace {

class UserSecretTest : public ::testing::Test {
protected:
    // Only builds the path. The user and app folders do not exist at first, so sealing has to
    // create them together with the key.
    std::string KeyFile(const char* user) const
    {
        return m_folder.filePath(QString::fromLatin1(user) + "/app/user-secret.key").toStdString();
    }

    // Removed with its key files when the fixture goes, and since each test gets a new fixture, no
    // key carries over from one test to the next.
    QTemporaryDir m_folder;
};

TEST_F(UserSecretTest, SealedTextOpensForItsUserOnlyAndHidesTheSecret)
{
    ASSERT_TRUE(m_folder.isValid());
    const std::string alice = KeyFile("alice");
    const std::string secret = "pa\xC3\xA4ss word";
    const std::string sealed = ProtectUserSecret(secret, alice);
    EXPECT_TRUE(IsProtectedUserSecret(sealed));
    // Searches for the plain ASCII tail of the secret, which must not be readable in the sealed
    // text.
    EXPECT_EQ(sealed.find("ss word"), std::string::npos);
    EXPECT_EQ(UnprotectUserSecret(sealed, alice), secret);
    // One secret seals to one text for one user, so unchanged projects save unchanged.
    EXPECT_EQ(ProtectUserSecret(secret, alice), sealed);
    EXPECT_NE(ProtectUserSecret("other", alice), sealed);

    struct stat status {};
    ASSERT_EQ(::stat(alice.c_str(), &status), 0);
    // The mask drops the file type bits, and 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 32);

    // Another user's key, created on its own first use, does not open it.
    const std::string bob = KeyFile("bob");
    EXPECT_TRUE(IsProtectedUserSecret(ProtectUserSecret("x", bob)));
    // Bob's key exists by now, so the empty result comes from the wrong key and not from a missing
    // file.
    EXPECT_EQ(UnprotectUserSecret(sealed, bob), "");
}

TEST_F(UserSecretTest, DamagedOrForeignTextGivesAnEmptySecretAndPlainTextPassesThrough)
{
    ASSERT_TRUE(m_folder.isValid());
    const std::string key = KeyFile("carol");
    const std::string sealed = ProtectUserSecret("secret", key);
    ASSERT_GT(sealed.size(), kUserSecretPrefix.size() + 4);

    std::string flipped = sealed;
    char& c = flipped[kUserSecretPrefix.size() + 20];
    // Gives a different letter in either case: an A becomes B, everything else becomes A. Both
    // belong to the base64 alphabet, so the text still decodes and the damage lies in its content.
    c = c == 'A' ? 'B' : 'A';
    std::string otherVersion = sealed;
    otherVersion[kUserSecretPrefix.size() - 2] = '2';

    struct Case {
        const char* name;
        std::string stored;
        std::string expected;
    };
    // Cutting four characters takes away one base64 group, which separates this case from the one
    // that is not base64 at all.
    const Case cases[] = {
        {"plain text", "plain password", "plain password"},
        {"empty", "", ""},
        {"changed byte", flipped, ""},
        {"cut short", sealed.substr(0, sealed.size() - 4), ""},
        {"prefix only", std::string(kUserSecretPrefix), ""},
        {"not base64", std::string(kUserSecretPrefix) + "!!!!", ""},
        // Not our prefix any more: taken as plain text, as a foreign format must be.
        {"other version", otherVersion, otherVersion},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(UnprotectUserSecret(test.stored, key), test.expected) << test.name;
    }
    // An empty secret stays empty instead of becoming a sealed text, which matches the empty row
    // above.
    EXPECT_EQ(ProtectUserSecret("", key), "");
}

TEST_F(UserSecretTest, OpeningNeverCreatesAKey)
{
    ASSERT_TRUE(m_folder.isValid());
    const std::string sealed = ProtectUserSecret("secret", KeyFile("dave"));
    const std::string missing = KeyFile("erin");
    EXPECT_EQ(UnprotectUserSecret(sealed, missing), "");
    // Looks for the file after the attempt to open, since a key made at that point could not open
    // the text anyway.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

TEST_F(UserSecretTest, AnUnusableKeyFileIsNeverReplaced)
{
    ASSERT_TRUE(m_folder.isValid());
    const std::string key = KeyFile("frank");
    const std::string sealed = ProtectUserSecret("secret", key);
    QFile file(QString::fromStdString(key));
    // Truncating leaves a file that exists but holds 5 bytes instead of the 32 of a real key. It
    // is closed before the next call so that the bytes are on disk.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("short");
    file.close();
    // Sealing gives up here rather than writing a new key, because a new key would make every text
    // sealed with the old one impossible to open.
    EXPECT_EQ(ProtectUserSecret("secret", key), "");
    EXPECT_EQ(UnprotectUserSecret(sealed, key), "");
    EXPECT_EQ(file.size(), 5);
}

}  // namespace
}  // namespace mw::presentation::test
