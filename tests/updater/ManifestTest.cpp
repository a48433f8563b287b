/*
 * Checks the parser of update manifests by starting from a document that meets every rule and
 * changing one thing at a time. The helpers build that document from the build's own settings,
 * turn it into bytes and reduce the parser's outcome to a text, so that each test compares one
 * message. Since different checks throw different messages, the text also shows which check spoke
 * first. The valid document is tested by itself, which gives the refusals their meaning.
 */
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "updater/BuildSettings.h"
#include "updater/Manifest.h"

namespace mw::updater {
namespace {

// 64 lower-case hexadecimal digits, which stand for the 32 bytes of a SHA-256 digest.
const QString kDigest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

QString Server()
{
    return QString::fromUtf8(kUpdateServer);
}

// For "stable" and "8.2.0" the path is /releases/stable/, the platform word, then
// /8.2.0/Marlowen-8.2.0 and the package suffix. The parser expects channel and version at these
// places.
QString PackageUrl(const QString& channel, const QString& version)
{
    return QStringLiteral("https://") + Server() + QStringLiteral("/releases/") + channel + QStringLiteral("/") +
           QLatin1String(kPlatformWord) + QStringLiteral("/") + version + QStringLiteral("/Marlowen-") + version +
           QLatin1String(kPackageSuffix);
}

/// A document that passes every rule for `version` on `channel`.
QJsonObject MakeDocument(const QString& channel, const QString& version)
{
    // The version stands in the address, in the file name and at the top level. All three are
    // built from one argument, because a document in which they disagree is refused.
    const QJsonObject download{{QStringLiteral("url"), PackageUrl(channel, version)},
                               {QStringLiteral("size"), 123456},
                               {QStringLiteral("sha256"), kDigest},
                               {QStringLiteral("name"), QStringLiteral("Marlowen-") + version + QLatin1String(kPackageSuffix)}};
    return QJsonObject{{QStringLiteral("schemaVersion"), 2},
                       {QStringLiteral("channel"), channel},
                       {QStringLiteral("platform"), QLatin1String(kPlatformWord)},
                       {QStringLiteral("publisher"), QString::fromUtf8(kPublisher)},
                       {QStringLiteral("signing"), QStringLiteral("signed")},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("download"), download}};
}

QByteArray ToBody(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// Gives the exception's text, or "no error" if the action returns. The action's result is dropped,
// so this serves only to check how a call ends.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

void SetDownload(QJsonObject& document, const QString& key, const QJsonValue& value)
{
    // toObject() returns a copy, so the changed object has to be inserted again; without that the
    // document would stay valid.
    QJsonObject download = document.value(QStringLiteral("download")).toObject();
    download.insert(key, value);
    document.insert(QStringLiteral("download"), download);
}

TEST(ManifestTest, ValidDocumentGivesTheRecord)
{
    const UpdateManifest manifest = ParseManifest(ToBody(MakeDocument("beta", "8.2.0-beta.3")), "beta");
    EXPECT_EQ(manifest.version, "8.2.0-beta.3");
    EXPECT_EQ(manifest.url, PackageUrl("beta", "8.2.0-beta.3"));
    EXPECT_EQ(manifest.size, 123456);
    EXPECT_EQ(manifest.sha256, QByteArray::fromHex(kDigest.toLatin1()));
    // The record holds the digest as raw bytes, half as many as there are hexadecimal digits in
    // the document.
    EXPECT_EQ(manifest.sha256.size(), 32);
}

TEST(ManifestTest, ManifestUrlPerChannel)
{
    EXPECT_EQ(GetManifestUrl("rc").toString(),
              QStringLiteral("https://") + Server() + QStringLiteral("/updates/rc/") + QLatin1String(kPlatformWord) +
                  QStringLiteral(".json"));
    // Channel names are compared exactly: a capital letter or a trailing space is enough for a
    // refusal.
    for (const char* channel : {"Beta", "", "nightly", "stable "}) {
        EXPECT_EQ(MessageOf([&] { GetManifestUrl(channel); }), "Unsupported update channel") << channel;
    }
}

TEST(ManifestTest, SizeLimitOfTheBody)
{
    // Padded with spaces after the object: still one valid document.
    QByteArray body = ToBody(MakeDocument("stable", "8.2.0"));
    // Fills the body up to exactly 1048576 bytes, 1 MiB, which is still accepted. The single space
    // added next makes it one byte too long.
    body.append(QByteArray(1048576 - body.size(), ' '));
    EXPECT_EQ(ParseManifest(body, "stable").version, "8.2.0");
    body.append(' ');
    EXPECT_EQ(MessageOf([&] { ParseManifest(body, "stable"); }), "Update manifest is too large");
    // The body is still too large here, yet the message is about the channel, so the channel is
    // checked before the size.
    EXPECT_EQ(MessageOf([&] { ParseManifest(body, "Stable"); }), "Unsupported update channel");
}

TEST(ManifestTest, VersionLengthIsCheckedBeforeTheRules)
{
    // The document has nothing but a version of 129 characters and breaks many rules, but the
    // message names the length. Without the version, the general message appears.
    QJsonObject document{{QStringLiteral("version"), QString(129, QLatin1Char('1'))}};
    EXPECT_EQ(MessageOf([&] { ParseManifest(ToBody(document), "stable"); }), "Update version is too long");
    document.remove(QStringLiteral("version"));
    EXPECT_EQ(MessageOf([&] { ParseManifest(ToBody(document), "stable"); }), "Invalid or unsupported update manifest");
    // 2147483648 is one more than a signed 32-bit integer can hold. The version is well formed, so
    // the failure comes from converting the number and carries another text than a broken rule.
    EXPECT_EQ(MessageOf([&] { ParseManifest(ToBody(MakeDocument("stable", "2147483648.0.0")), "stable"); }),
              "bad cast");
}

TEST(ManifestTest, PreReleaseOfTheChannel)
{
    struct Case {
        const char* channel;
        const char* version;
        bool accepted;
    };
    // The pre-release must be the channel's word alone or the word followed by a dot: "rc" and
    // "rc.2" pass, "rc2" and "alphabet" do not. What follows the dot is free, as "beta.rc" shows.
    // Stable takes no pre-release, while build metadata such as "+build.7" is none and passes.
    for (const Case& c : {Case{"stable", "8.2.0-rc.1", false}, Case{"stable", "8.2.0+build.7", true},
                          Case{"rc", "8.2.0-rc", true}, Case{"rc", "8.2.0-rc.2", true}, Case{"rc", "8.2.0", false},
                          Case{"rc", "8.2.0-rc2", false}, Case{"rc", "8.2.0-beta.1", false},
                          Case{"beta", "8.2.0-beta.rc", true}, Case{"alpha", "8.2.0-alphabet", false}}) {
        const std::string message =
            MessageOf([&] { ParseManifest(ToBody(MakeDocument(c.channel, c.version)), c.channel); });
        EXPECT_EQ(message, c.accepted ? "no error" : "Invalid or unsupported update manifest")
            << c.channel << " " << c.version;
    }
}

TEST(ManifestTest, PercentEncodedPathThatDecodesToTheExpectedOneIsAccepted)
{
    QJsonObject document = MakeDocument("stable", "8.2.0");
    QString url = PackageUrl("stable", "8.2.0");
    // %65 is the letter e, so the path decodes to /releases/. The record keeps the address as it
    // was written, not the decoded form.
    url.replace(QStringLiteral("/releases/"), QStringLiteral("/rel%65ases/"));
    SetDownload(document, "url", url);
    EXPECT_EQ(ParseManifest(ToBody(document), "stable").url, url);
}

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores.
struct BrokenRule {
    const char* name;
    std::function<void(QJsonObject&)> change;
};

class ManifestRuleTest : public ::testing::TestWithParam<BrokenRule> {};

TEST_P(ManifestRuleTest, DocumentIsRefused)
{
    // Every case starts from a fresh valid document, so its one change is the only possible reason
    // for the refusal.
    QJsonObject document = MakeDocument("stable", "8.2.0");
    GetParam().change(document);
    EXPECT_EQ(MessageOf([&] { ParseManifest(ToBody(document), "stable"); }), "Invalid or unsupported update manifest");
}

// If the address does not contain `replaced`, it stays valid and the test fails with "no error",
// so a case cannot pass without having changed anything.
QString Url(const char* replaced, const char* by)
{
    return PackageUrl("stable", "8.2.0").replace(QString::fromUtf8(replaced), QString::fromUtf8(by));
}

// Some cases look harmless but are refused all the same: port 443 is the default for https, an
// empty query adds only a question mark, and /releases/x/../ resolves to the expected path.
// "development" is refused by its mere presence, even as false or null. The size 1073741825 is one
// byte over 1 GiB, and 62 digits make a digest of 31 bytes, one too few.
INSTANTIATE_TEST_SUITE_P(
    Rules, ManifestRuleTest,
    ::testing::Values(
        BrokenRule{"SchemaOne", [](QJsonObject& d) { d.insert("schemaVersion", 1); }},
        BrokenRule{"SchemaText", [](QJsonObject& d) { d.insert("schemaVersion", "2"); }},
        BrokenRule{"SchemaMissing", [](QJsonObject& d) { d.remove("schemaVersion"); }},
        BrokenRule{"OtherChannel", [](QJsonObject& d) { d.insert("channel", "beta"); }},
        BrokenRule{"OtherPlatform", [](QJsonObject& d) { d.insert("platform", "windows-x64"); }},
        BrokenRule{"OtherPublisher", [](QJsonObject& d) { d.insert("publisher", QString::fromUtf8(kPublisher).toUpper()); }},
        BrokenRule{"Unsigned", [](QJsonObject& d) { d.insert("signing", "unsigned"); }},
        BrokenRule{"DevelopmentFalse", [](QJsonObject& d) { d.insert("development", false); }},
        BrokenRule{"DevelopmentNull", [](QJsonObject& d) { d.insert("development", QJsonValue::Null); }},
        BrokenRule{"InvalidVersion", [](QJsonObject& d) { d.insert("version", "v8.2.0"); }},
        BrokenRule{"SizeZero", [](QJsonObject& d) { SetDownload(d, "size", 0); }},
        BrokenRule{"SizeOverOneGiB", [](QJsonObject& d) { SetDownload(d, "size", 1073741825); }},
        BrokenRule{"SizeFraction", [](QJsonObject& d) { SetDownload(d, "size", 1000.5); }},
        BrokenRule{"SizeText", [](QJsonObject& d) { SetDownload(d, "size", "1000"); }},
        BrokenRule{"DigestUpperCase", [](QJsonObject& d) { SetDownload(d, "sha256", kDigest.toUpper()); }},
        BrokenRule{"DigestShort", [](QJsonObject& d) { SetDownload(d, "sha256", kDigest.left(62)); }},
        BrokenRule{"OtherName", [](QJsonObject& d) { SetDownload(d, "name", "Marlowen-8.2.0.exe"); }},
        BrokenRule{"DownloadNotObject", [](QJsonObject& d) { d.insert("download", QJsonArray()); }},
        BrokenRule{"ExplicitPort", [](QJsonObject& d) { SetDownload(d, "url", Url(kUpdateServer, MW_UPDATE_SERVER ":443")); }},
        BrokenRule{"Query", [](QJsonObject& d) { SetDownload(d, "url", Url(".zip", ".zip?x=1")); }},
        BrokenRule{"EmptyQuery", [](QJsonObject& d) { SetDownload(d, "url", Url(".zip", ".zip?")); }},
        BrokenRule{"Fragment", [](QJsonObject& d) { SetDownload(d, "url", Url(".zip", ".zip#top")); }},
        BrokenRule{"UserInfo", [](QJsonObject& d) { SetDownload(d, "url", Url("https://", "https://user@")); }},
        BrokenRule{"PlainHttp", [](QJsonObject& d) { SetDownload(d, "url", Url("https://", "http://")); }},
        BrokenRule{"OtherHost", [](QJsonObject& d) { SetDownload(d, "url", Url(kUpdateServer, "example.org")); }},
        BrokenRule{"SubdomainHost", [](QJsonObject& d) { SetDownload(d, "url", Url("https://", "https://a.")); }},
        BrokenRule{"OtherPath", [](QJsonObject& d) { SetDownload(d, "url", Url("/releases/", "/release/")); }},
        BrokenRule{"DotSegment", [](QJsonObject& d) { SetDownload(d, "url", Url("/releases/", "/releases/x/../")); }}),
    [](const ::testing::TestParamInfo<BrokenRule>& rule) { return std::string(rule.param.name); });

TEST(ManifestTest, NonObjectDocumentsAreRefused)
{
    // An array is valid JSON but no object, the second body breaks off in the middle, and the last
    // is empty. All three end with the same message as a broken rule, not with a parser error of
    // their own.
    for (const QByteArray& body : {QByteArray("[]"), QByteArray("{\"schemaVersion\": 2,"), QByteArray()}) {
        EXPECT_EQ(MessageOf([&] { ParseManifest(body, "stable"); }), "Invalid or unsupported update manifest")
            << body.constData();
    }
}

}  // namespace
}  // namespace mw::updater
