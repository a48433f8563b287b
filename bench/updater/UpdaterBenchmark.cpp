// The updater's checks at their bounds: the signature of a 200 MB package (target under 1 s)
// and the feed document at its 1 MiB limit (target under 10 ms).

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "updater/SignatureTestSupport.h"
#include "updater/BuildSettings.h"
#include "updater/Manifest.h"
#include "updater/Signature.h"

namespace {

using namespace mw::updater;

void VerifySignedFileOf200MB(benchmark::State& state)
{
    QTemporaryDir dir;
    const test::TestKeyPair keys;
    const QString content = dir.filePath("content");
    const QString signedFile = dir.filePath("signed");
    {
        QFile file(content);
        file.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, '\0');
        for (int i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>(i * 31 + (i >> 9));
        }
        for (int i = 0; i < 200; ++i) {
            file.write(chunk);
        }
    }
    test::Sign(keys, content, signedFile, "8.2.0");
    QFile::remove(content);
    for (auto _ : state) {
        if (!VerifySignedFile(signedFile, "8.2.0", keys.GetPublicKeyFile())) {
            state.SkipWithError("the signature did not hold");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 200LL * (1 << 20));
}
BENCHMARK(VerifySignedFileOf200MB)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A valid feed document of exactly 1 MiB: the rest is release history, which the parse
/// reads but no rule looks at.
QByteArray MakeManifestBody()
{
    const QString version = QStringLiteral("8.2.0");
    const QString name = QStringLiteral("Marlowen-") + version + QLatin1String(kPackageSuffix);
    const QString url = QStringLiteral("https://") + QLatin1String(kUpdateServer) + QStringLiteral("/releases/stable/") +
                        QLatin1String(kPlatformWord) + QLatin1Char('/') + version + QLatin1Char('/') + name;
    QJsonArray history;
    for (int i = 0; i < 9000; ++i) {
        history.append(QJsonObject{{QStringLiteral("version"), QStringLiteral("8.1.%1").arg(i)},
                                   {QStringLiteral("notes"), QStringLiteral("Fixes and improvements number %1").arg(i)},
                                   {QStringLiteral("size"), 100000 + i}});
    }
    const QJsonObject document{
        {QStringLiteral("schemaVersion"), 2},
        {QStringLiteral("channel"), QStringLiteral("stable")},
        {QStringLiteral("platform"), QLatin1String(kPlatformWord)},
        {QStringLiteral("publisher"), QString::fromUtf8(kPublisher)},
        {QStringLiteral("signing"), QStringLiteral("signed")},
        {QStringLiteral("version"), version},
        {QStringLiteral("history"), history},
        {QStringLiteral("download"),
         QJsonObject{{QStringLiteral("url"), url},
                     {QStringLiteral("size"), 209715200},
                     {QStringLiteral("sha256"), QString(64, QLatin1Char('a'))},
                     {QStringLiteral("name"), name}}}};
    QByteArray body = QJsonDocument(document).toJson(QJsonDocument::Compact);
    body.append(QByteArray(1048576 - body.size(), ' '));
    return body;
}

void ParseManifestOf1MiB(benchmark::State& state)
{
    const QByteArray body = MakeManifestBody();
    if (body.size() != 1048576) {
        state.SkipWithError("the document is not 1 MiB");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseManifest(body, QStringLiteral("stable")));
    }
}
BENCHMARK(ParseManifestOf1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
