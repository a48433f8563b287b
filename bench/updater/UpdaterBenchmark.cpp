// The updater's checks at their bounds: the signature of a 200 MB package (target under 1 s),
// the feed document at its 1 MiB limit (target under 10 ms), the download writer (at least
// 300 MB/s) and the installation of a 200 MB package, unpacked and swapped (under 5 s).

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "updater/PackageTestSupport.h"
#include "updater/SignatureTestSupport.h"
#include "updater/BuildSettings.h"
#include "updater/DownloadWriter.h"
#include "updater/Installer.h"
#include "updater/Manifest.h"
#include "updater/Signature.h"

namespace {

using namespace mw::updater;

// Building and signing the package happens once, before the loop, so that the timed part is the
// verification alone.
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
        // The term i * 31 alone repeats every 256 bytes; i >> 9 shifts the pattern by one every
        // 512, so byte 0 is 0 and byte 512 is 1 (15872 + 1, cut to eight bits).
        for (int i = 0; i < chunk.size(); ++i) {
            chunk[i] = static_cast<char>(i * 31 + (i >> 9));
        }
        for (int i = 0; i < 200; ++i) {
            file.write(chunk);
        }
    }
    test::Sign(keys, content, signedFile, "8.2.0");
    // The loop reads the signed copy alone, so the 200 MiB of plain content need not stay on the
    // disk.
    QFile::remove(content);
    for (auto _ : state) {
        if (!VerifySignedFile(signedFile, "8.2.0", keys.GetPublicKeyFile())) {
            // SkipWithError does not leave a range-for loop by itself, hence the break.
            state.SkipWithError("the signature did not hold");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 200LL * (1 << 20));
}
// Real time makes the byte rate count waits for the disk, which CPU time would miss.
BENCHMARK(VerifySignedFileOf200MB)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A valid feed document of exactly 1 MiB: the rest is release history, which the parse
/// reads but no rule looks at.
QByteArray MakeManifestBody()
{
    // The version goes into the name, and both go into the address, so the three fields of the
    // document agree by construction.
    const QString version = QStringLiteral("8.2.0");
    const QString name = QStringLiteral("Marlowen-") + version + QLatin1String(kPackageSuffix);
    const QString url = QStringLiteral("https://") + QLatin1String(kUpdateServer) + QStringLiteral("/releases/stable/") +
                        QLatin1String(kPlatformWord) + QLatin1Char('/') + version + QLatin1Char('/') + name;
    QJsonArray history;
    // An entry takes about 82 bytes in compact form, so 9,000 of them give some 740,000 bytes and
    // stay below the limit; many more or longer entries would leave no room for the padding.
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
    // JSON allows white space after the document, so the padding sets the size without changing
    // the content. A body already over the limit gets a negative count, which appends nothing, and
    // the caller's size check then reports it.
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

/// 1 MiB that compresses about as well as program files do.
QByteArray MakeChunk(int seed)
{
    QByteArray chunk(1 << 20, '\0');
    // The same seed gives the same bytes in every run; the unsigned arithmetic wraps at 32 bits by
    // definition.
    std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < chunk.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // Six of the eight bits vary, so a packer can save about a quarter. With seed 0 the state
        // goes from 1 to 1015568748, whose top byte, 60, is the first byte.
        chunk[i] = static_cast<char>((state >> 24) & 0x3f);
    }
    return chunk;
}

void DownloadWriterOf200MB(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray chunk = MakeChunk(1);
    constexpr int kChunks = 200;
    // The expected digest is computed before the timing, over the same chunk as often as the loop
    // writes it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < kChunks; ++i) {
        hash.addData(chunk);
    }
    const QByteArray digest = hash.result();
    // The block size must divide the chunk's 1 MiB, here into four, since sliced() may not reach
    // past the end.
    constexpr qsizetype kBlock = 262144;
    for (auto _ : state) {
        QFile file(dir.filePath("package"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        DownloadWriter writer(&file, qint64(kChunks) * chunk.size(), digest);
        for (int i = 0; i < kChunks; ++i) {
            for (qsizetype at = 0; at < chunk.size(); at += kBlock) {
                writer.Write(QByteArrayView(chunk).sliced(at, kBlock));
            }
        }
        // This hands QFile's buffer to the system within the timed part; it does not wait for the
        // disk.
        file.flush();
        if (!writer.Finish()) {
            state.SkipWithError("the download did not match");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kChunks * chunk.size());
}
BENCHMARK(DownloadWriterOf200MB)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Verifying, unpacking, syncing and swapping in a package of 200 MB in 40 files.
void InstallOf200MBPackage(benchmark::State& state)
{
    QTemporaryDir dir;
    const test::TestKeyPair keys;
    // Format, path and both names must be set before the first QSettings object, which takes its
    // file from them; the settings thus land in the temporary folder and not among the user's own.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    QCoreApplication::setOrganizationName("MarlowenUpdaterBenchmark");
    QCoreApplication::setApplicationName("Install");
    QSettings().setValue("trustedKeyFile", keys.GetPublicKeyFile());
    std::vector<test::ZipEntry> entries;
    for (int i = 0; i < 40; ++i) {
        QByteArray data;
        // Seeds run from 0 to 199, so no two chunks share one, and each entry holds 5 MiB.
        for (int j = 0; j < 5; ++j) {
            data += MakeChunk(i * 5 + j);
        }
        entries.push_back({"lib/part" + std::to_string(i) + ".so", data, S_IFREG | 0755});
    }
    test::WriteZip(dir.filePath("package.zip"), entries);
    entries.clear();
    test::Sign(keys, dir.filePath("package.zip"), dir.filePath("signed.zip"), "8.2.0");
    QFile::remove(dir.filePath("package.zip"));
    const QString target = dir.filePath("opt/Marlowen");
    QDir().mkpath(target);
    // One descriptor serves all the iterations, so RunInstallMode must neither close it nor count
    // on the read position being at the start.
    const int package = open(dir.filePath("signed.zip").toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        if (RunInstallMode(package, target, "8.2.0") != 0) {
            state.SkipWithError("the installation failed");
            break;
        }
    }
    close(package);
    // A failed installation gets here too, as the loop is left by break and not by return.
    QSettings().remove("trustedKeyFile");
}
BENCHMARK(InstallOf200MBPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
