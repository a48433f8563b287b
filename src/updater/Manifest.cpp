/*
 * Builds the address of a channel's feed document and turns a downloaded document into an
 * UpdateManifest. ParseManifest first reads the fields leniently, a missing or mistyped one
 * becoming an empty or default value, and then tests them together, so a record comes only from a
 * document that passes every test. Channel, version and package name must also agree with the
 * download address.
 */
#include "updater/Manifest.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include "updater/BuildSettings.h"
#include "updater/Exception.h"
#include "updater/Version.h"

namespace mw::updater {

namespace {

// 1 MiB, tested before the JSON is parsed, so a larger body costs no parsing.
constexpr qsizetype kMaximumManifestSize = 1048576;
constexpr qsizetype kMaximumVersionLength = 128;
constexpr std::int64_t kMaximumPackageSize = 1073741824;
constexpr double kRequiredSchemaVersion = 2;

/// The number as a 64-bit integer when it is a whole number that fits, else -1.
std::int64_t ToSize(const QJsonValue& value)
{
    // ParseManifest requires at least 1, so -1 fails there: a missing size, the text "12" and the
    // number 3.5 all end that way.
    if (!value.isDouble()) {
        return -1;
    }
    const double number = value.toDouble();
    // 2^63 itself does not fit; every double below it that is whole does.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0 ||
        number >= 9223372036854775808.0) {
        return -1;
    }
    return static_cast<std::int64_t>(number);
}

// The stable channel takes only versions without a pre-release part. For "beta", both "beta" and
// "beta.2" fit, but "beta2" does not, because a dot must follow the name.
bool IsPreReleaseOfChannel(const std::string& preRelease, const QString& channel)
{
    if (channel == QLatin1String("stable")) {
        return preRelease.empty();
    }
    const std::string name = channel.toStdString();
    return preRelease == name || preRelease.starts_with(name + '.');
}

// The port is -1 only when the address names none, so even an explicit ":443" is refused. Host and
// path are compared decoded, so percent-encoding makes no difference.
bool IsExpectedUrl(const QUrl& url, const QString& expectedPath)
{
    return url.isValid() && url.scheme() == QLatin1String("https") &&
           url.host(QUrl::FullyDecoded) == QLatin1String(kUpdateServer) && url.userInfo().isEmpty() &&
           url.port() == -1 && !url.hasQuery() && !url.hasFragment() &&
           url.path(QUrl::FullyDecoded) == expectedPath;
}

}  // namespace

// The channel becomes part of the path, so only the four exact words get through; "Beta" throws.
QUrl GetManifestUrl(const QString& channel)
{
    if (channel != QLatin1String("alpha") && channel != QLatin1String("beta") && channel != QLatin1String("rc") &&
        channel != QLatin1String("stable")) {
        MW_THROW(Exception(ExceptionCode::UNSUPPORTED_CHANNEL));
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QLatin1String(kUpdateServer));
    url.setPath(QStringLiteral("/updates/") + channel + QLatin1Char('/') + QLatin1String(kPlatformWord) +
                QStringLiteral(".json"));
    return url;
}

UpdateManifest ParseManifest(const QByteArray& body, const QString& channel)
{
    // Called only for its exception on an unsupported channel; the address is not used.
    GetManifestUrl(channel);
    if (body.size() > kMaximumManifestSize) {
        MW_THROW(Exception(ExceptionCode::MANIFEST_TOO_LARGE));
    }
    // Broken JSON gives a null document and an empty object, so the fields read as empty and
    // isObject() below is false.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject root = document.object();
    const QJsonObject download = root.value(QLatin1String("download")).toObject();

    const QString version = root.value(QLatin1String("version")).toString();
    const QString urlText = download.value(QLatin1String("url")).toString();
    const QJsonValue sizeValue = download.value(QLatin1String("size"));
    const std::int64_t size = ToSize(sizeValue);
    const QString sha256Text = download.value(QLatin1String("sha256")).toString();
    const QString name = download.value(QLatin1String("name")).toString();
    // fromHex skips characters that are not hex digits, so the digest is judged by its text below,
    // not by these bytes.
    const QByteArray sha256 = QByteArray::fromHex(sha256Text.toLatin1());
    const QUrl url(urlText, QUrl::StrictMode);
    const QString expectedPath = QStringLiteral("/releases/") + channel + QLatin1Char('/') +
                                 QLatin1String(kPlatformWord) + QLatin1Char('/') + version + QLatin1Char('/') + name;

    // Comes before the version is parsed, so an overlong one gets its own error code.
    if (version.size() > kMaximumVersionLength) {
        MW_THROW(Exception(ExceptionCode::VERSION_TOO_LONG));
    }
    const SemanticVersion parsed = ParseSemanticVersion(version.toStdString());
    static const QRegularExpression digestExpression(QStringLiteral("^[a-f0-9]{64}$"));

    // The mere presence of "development" refuses the document, even with the value false. A
    // missing schemaVersion reads as -1 and fails as well.
    const bool valid =
        document.isObject() &&
        root.value(QLatin1String("schemaVersion")).toDouble(-1) == kRequiredSchemaVersion &&
        root.value(QLatin1String("channel")).toString() == channel &&
        root.value(QLatin1String("platform")).toString() == QLatin1String(kPlatformWord) &&
        root.value(QLatin1String("publisher")).toString() == QString::fromUtf8(kPublisher) &&
        root.value(QLatin1String("signing")).toString() == QLatin1String("signed") &&
        !root.contains(QLatin1String("development")) && parsed.IsValid() &&
        IsPreReleaseOfChannel(parsed.preRelease, channel) && size >= 1 && size <= kMaximumPackageSize &&
        sizeValue.toDouble() == static_cast<double>(size) && digestExpression.match(sha256Text).hasMatch() &&
        name == QStringLiteral("Marlowen-") + version + QLatin1String(kPackageSuffix) && IsExpectedUrl(url, expectedPath);
    if (!valid) {
        MW_THROW(Exception(ExceptionCode::INVALID_MANIFEST));
    }
    return UpdateManifest{version, urlText, size, sha256};
}

}  // namespace mw::updater
