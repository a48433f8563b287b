/*
 * Signs files with a fresh key pair and checks when VerifySignedFile accepts them. Most tests sign
 * m_content into m_signed with Sign, change one thing such as the bytes, version, metadata, key or
 * path, and expect a refusal, often with an accepted counterpart beside it. The last tests cover a
 * signed program that still runs, the choice of the trusted key, and the signing tool run as a
 * process of its own.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "updater/SignatureTestSupport.h"
#include "platform/SignatureBlock.h"
#include "updater/BuildSettings.h"
#include "updater/Signature.h"

namespace mw::updater {
namespace {

using test::ReadFile;
using test::Sign;
using test::TestKeyPair;
using test::WriteFile;

// The constructor writes only the unsigned content; m_signed does not exist until a test signs it.
// The keys are made anew for each test, so no signature carries over.
class SignatureTest : public ::testing::Test {
protected:
    SignatureTest()
    {
        m_content = m_dir.filePath("content");
        m_signed = m_dir.filePath("signed");
        QByteArray content;
        // The low byte of i * 7 runs through all 256 values before it repeats, so the content is
        // binary and contains zero bytes.
        for (int i = 0; i < 100000; ++i) {
            content.append(static_cast<char>(i * 7));
        }
        WriteFile(m_content, content);
    }

    bool Verify(const QString& path, const QString& version) const
    {
        // Passing the key file explicitly keeps these checks independent of the trusted key in the
        // settings.
        return VerifySignedFile(path, version, m_keys.GetPublicKeyFile());
    }

    /// The signed file with `change` applied to its bytes, under a new name.
    QString Changed(const std::function<void(QByteArray&)>& change) const
    {
        // Reads the signed file anew on each call, so changes do not add up and m_signed stays
        // intact. The file must have been signed before, since ReadFile throws otherwise. The next
        // call overwrites "changed".
        QByteArray bytes = ReadFile(m_signed);
        change(bytes);
        const QString path = m_dir.filePath("changed");
        WriteFile(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
    TestKeyPair m_keys;
    QString m_content;
    QString m_signed;
};

TEST_F(SignatureTest, SignedFileOfTheVersionVerifies)
{
    Sign(m_keys, m_content, m_signed, "8.2.0");
    EXPECT_TRUE(Verify(m_signed, "8.2.0"));
    // The signed bytes come first, unchanged.
    EXPECT_TRUE(ReadFile(m_signed).startsWith(ReadFile(m_content)));
}

TEST_F(SignatureTest, VersionMustMatchExactly)
{
    Sign(m_keys, m_content, m_signed, "8.2.0");
    // The list holds near misses: nothing, a longer and a shorter form, a trailing space, another
    // patch number and a pre-release of the same version.
    for (const char* version : {"", "8.2.0.0", "8.2.0 ", "8.2", "8.2.1", "8.2.0-rc.1"}) {
        EXPECT_FALSE(Verify(m_signed, version)) << '"' << version << '"';
    }
}

TEST_F(SignatureTest, UnsignedOrMissingFileFails)
{
    // The content without a signature, a path that does not exist and a folder must give false
    // rather than an exception.
    EXPECT_FALSE(Verify(m_content, "8.2.0"));
    EXPECT_FALSE(Verify(m_dir.filePath("missing"), "8.2.0"));
    EXPECT_FALSE(Verify(m_dir.path(), "8.2.0"));
}

TEST_F(SignatureTest, AlteredBytesFail)
{
    Sign(m_keys, m_content, m_signed, "8.2.0");
    // The sizes are taken once from the intact files, so that the changes below can address bytes
    // from the end of either part.
    const qsizetype contentSize = ReadFile(m_content).size();
    const qsizetype signedSize = ReadFile(m_signed).size();
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
    };
    // The replaced version text has the same 13 characters, so the lengths in the block still fit.
    // The signature length of 63 is one less than the 64 bytes of an Ed25519 signature.
    const Case cases[] = {
        {"first content byte", [](QByteArray& b) { b[0] = static_cast<char>(b[0] ^ 1); }},
        {"last content byte", [&](QByteArray& b) { b[contentSize - 1] = static_cast<char>(b[contentSize - 1] ^ 1); }},
        {"metadata version", [&](QByteArray& b) { b.replace(b.indexOf("version=8.2.0"), 13, "version=8.2.1"); }},
        {"signature byte", [&](QByteArray& b) { b[signedSize - 20] = static_cast<char>(b[signedSize - 20] ^ 1); }},
        {"block truncated", [](QByteArray& b) { b.chop(1); }},
        {"footer only", [&](QByteArray& b) { b = b.right(static_cast<qsizetype>(platform::kFooterSize)); }},
        {"byte appended", [](QByteArray& b) { b.append('\0'); }},
        {"content removed", [&](QByteArray& b) { b.remove(0, 1); }},
        {"content added", [&](QByteArray& b) { b.prepend('x'); }},
        {"metadata length", [&](QByteArray& b) { b[signedSize - 8] = static_cast<char>(b[signedSize - 8] + 1); }},
        {"signature length", [&](QByteArray& b) { b[signedSize - 4] = 63; }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Verify(Changed(c.change), "8.2.0")) << c.name;
    }
    // An unchanged copy takes the same way through Changed and verifies, so the refusals above
    // come from the changes and not from the copying.
    EXPECT_TRUE(Verify(Changed([](QByteArray&) {}), "8.2.0"));
}

TEST_F(SignatureTest, OtherKeyPublisherProductOrNoSigningTimeFail)
{
    const TestKeyPair otherKeys;
    Sign(otherKeys, m_content, m_signed, "8.2.0");
    EXPECT_FALSE(Verify(m_signed, "8.2.0"));
    // The same file verifies with the key that signed it, so the refusal before it is due to the
    // key alone.
    EXPECT_TRUE(VerifySignedFile(m_signed, "8.2.0", otherKeys.GetPublicKeyFile()));

    const std::string publisher = kPublisher;
    std::string otherCase = publisher;
    // Flipping bit 0x20 changes the case of an ASCII letter, for example 'A' (0x41) to 'a' (0x61).
    otherCase[0] = static_cast<char>(otherCase[0] ^ 0x20);
    for (const std::string& other : {otherCase, publisher + " ", publisher + "x"}) {
        Sign(m_keys, m_content, m_signed, "8.2.0", other);
        EXPECT_FALSE(Verify(m_signed, "8.2.0")) << other;
    }
    // The empty publisher makes Sign fill in the expected one, so only the product differs here.
    Sign(m_keys, m_content, m_signed, "8.2.0", {}, "2026-12-01T10:00:00Z", "Marlowen Viewer");
    EXPECT_FALSE(Verify(m_signed, "8.2.0"));
    // No time at all, a day that February does not have, a space in place of the "T", and a
    // missing "Z". Sign passes the empty time on unchanged, unlike an empty publisher or product.
    for (const char* time : {"", "2026-02-30T10:00:00Z", "2026-12-01 10:00:00Z", "2026-12-01T10:00:00"}) {
        Sign(m_keys, m_content, m_signed, "8.2.0", {}, time);
        EXPECT_FALSE(Verify(m_signed, "8.2.0")) << time;
    }
}

TEST_F(SignatureTest, KeyThatIsNoEd25519PublicKeyVerifiesNothing)
{
    // The file is validly signed, so each refusal below can only come from the key file.
    Sign(m_keys, m_content, m_signed, "8.2.0");
    EXPECT_FALSE(VerifySignedFile(m_signed, "8.2.0", m_keys.GetPrivateKeyFile()));
    EXPECT_FALSE(VerifySignedFile(m_signed, "8.2.0", QString()));
    EXPECT_FALSE(VerifySignedFile(m_signed, "8.2.0", m_dir.filePath("missing.pem")));
    const QString garbage = m_dir.filePath("garbage.pem");
    // The frame is proper PEM, but the three bytes inside are no key.
    WriteFile(garbage, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    EXPECT_FALSE(VerifySignedFile(m_signed, "8.2.0", garbage));
}

TEST_F(SignatureTest, LinksAreNotFollowed)
{
    Sign(m_keys, m_content, m_signed, "8.2.0");
    const QString link = m_dir.filePath("link");
    // The link leads to a file that would verify under its own path, so it is the link that is
    // refused.
    ASSERT_TRUE(QFile::link(m_signed, link));
    EXPECT_FALSE(Verify(link, "8.2.0"));
    // A link on the way to the file counts as well.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    ASSERT_TRUE(QFile::copy(m_signed, m_dir.filePath("real/signed")));
    ASSERT_TRUE(QFile::link(m_dir.filePath("real"), m_dir.filePath("folder")));
    // The copy verifies through its real folder; the next line reaches the same file through the
    // linked folder.
    EXPECT_TRUE(Verify(m_dir.filePath("real/signed"), "8.2.0"));
    EXPECT_FALSE(Verify(m_dir.filePath("folder/signed"), "8.2.0"));
    // The key file too.
    const QString keyLink = m_dir.filePath("key.pem");
    ASSERT_TRUE(QFile::link(m_keys.GetPublicKeyFile(), keyLink));
    EXPECT_FALSE(VerifySignedFile(m_signed, "8.2.0", keyLink));
}

TEST_F(SignatureTest, SignedProgramStillRuns)
{
    const QString program = m_dir.filePath("program");
    // The signature block follows the program's own bytes, and the loader does not need the end of
    // the file to be the end of the program.
    Sign(m_keys, "/usr/bin/true", program, "8.2.0");
    // Setting the mode here keeps the test independent of the mode that signing gives to the
    // output.
    ASSERT_EQ(chmod(program.toLocal8Bit().constData(), 0700), 0);
    EXPECT_TRUE(Verify(program, "8.2.0"));
    EXPECT_EQ(QProcess::execute(program, {}), 0);
}

TEST_F(SignatureTest, TrustedKeyComesFromTheSettingAndOtherwiseFromTheBuild)
{
    Sign(m_keys, m_content, m_signed, "8.2.0");
    // Format, path and names have to be set before the first QSettings below, so that it works in
    // the temporary folder and not in the user's settings. They apply to the whole process and
    // stay set after this test.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("settings"));
    QCoreApplication::setOrganizationName("MarlowenUpdaterTest");
    QCoreApplication::setApplicationName("SignatureTest");
    QSettings().remove("trustedKeyFile");
    EXPECT_EQ(GetTrustedKeyFile(), QString::fromUtf8(kDefaultTrustedKeyFile));
    // The file is signed with a key made for this test, which the build's default key does not
    // match.
    EXPECT_EQ(VerifySignedFile(m_signed, "8.2.0"), false);
    QSettings().setValue("trustedKeyFile", m_keys.GetPublicKeyFile());
    EXPECT_TRUE(VerifySignedFile(m_signed, "8.2.0"));
    // Removes the key again so that later code in this process does not pick it up.
    QSettings().remove("trustedKeyFile");
}

TEST_F(SignatureTest, SigningToolSignsWithTheKeyFileItIsGiven)
{
    QProcess tool;
    // The tool gets the private key as a file, and its output is checked with the matching public
    // key. The pre-release version must match in full, so plain "8.2.0" is refused.
    tool.start(MW_SIGN_TOOL, {"--key", m_keys.GetPrivateKeyFile(), "--version", "8.2.0-rc.1", m_content, m_signed});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_TRUE(Verify(m_signed, "8.2.0-rc.1"));
    EXPECT_FALSE(Verify(m_signed, "8.2.0"));

    // Without this, the output of the first run would still be there and the last check could not
    // show that a failed run writes none.
    QFile::remove(m_signed);
    tool.start(MW_SIGN_TOOL, {"--key", m_dir.filePath("missing.pem"), "--version", "8.2.0", m_content, m_signed});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(m_signed));
}

}  // namespace
}  // namespace mw::updater
