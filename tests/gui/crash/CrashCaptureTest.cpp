#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "gui/crash/CrashCapture.h"
#include "gui/crash/CrashStore.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

const QByteArray kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
const QByteArray kTimestamp = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODateWithMs).toUtf8();
const QByteArray kEvent = R"({"event_id":")" + kId + R"(","release":"marlowen@1.0.0","environment":"stable","timestamp":")" +
                          kTimestamp + R"(","user":{"name":"someone"},"extra":{"argv":"--secret"}})";
const QByteArray kDump("MDMP\x93\xa7\0\0", 8);

QByteArray Item(const QByteArray& header, const QByteArray& payload)
{
    return header + "\n" + payload;
}

QByteArray EventItem(const QByteArray& event)
{
    return Item(R"({"type":"event","length":)" + QByteArray::number(event.size()) + "}", event);
}

QByteArray DumpItem(const QByteArray& dump)
{
    return Item(R"({"type":"attachment","attachment_type":"event.minidump","length":)" + QByteArray::number(dump.size()) +
                    "}",
                dump);
}

QByteArray Envelope(const QList<QByteArray>& items)
{
    QByteArray bytes = "{}\n";
    for (qsizetype i = 0; i < items.size(); ++i) {
        bytes += (i == 0 ? "" : "\n") + items[i];
    }
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The bytes of every file under a folder, one after the other.
QByteArray ReadTree(const QString& folder)
{
    QByteArray bytes;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        bytes += ReadAll(files.next());
    }
    return bytes;
}

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype offset)
{
    std::uint32_t value = 0;
    if (offset >= 0 && offset + 4 <= bytes.size()) {
        std::memcpy(&value, bytes.constData() + offset, 4);
    }
    return value;
}

/// The signal number in the exception stream of our minidump.
std::uint32_t DumpSignal(const QByteArray& dump)
{
    const std::uint32_t streams = ReadU32(dump, 8);
    const std::uint32_t directory = ReadU32(dump, 12);
    for (std::uint32_t i = 0; i < streams; ++i) {
        if (ReadU32(dump, directory + i * 12) == 6) {
            return ReadU32(dump, ReadU32(dump, directory + i * 12 + 8));
        }
    }
    return 0;
}

class CrashCaptureTest : public ::testing::Test {
protected:
    QString Folder() const { return m_dir.filePath("crash-reports"); }

    std::vector<CrashReport> Reports() const { return GetCrashReports(Folder(), QDateTime::currentDateTimeUtc()); }

    /// Runs the crash child with capture in the crash folder and returns its exit status and
    /// code (the signal number after a crash).
    std::pair<QProcess::ExitStatus, int> RunChild(const char* how) const
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QFileInfo(MW_CRASH_CHILD).absolutePath());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(MW_CRASH_CHILD, {Folder(), how});
        EXPECT_TRUE(child.waitForFinished(60000)) << how;
        return {child.exitStatus(), child.exitCode()};
    }

    QTemporaryDir m_dir;
};

TEST_F(CrashCaptureTest, DefaultsNameTheReleaseOfThisBuild)
{
    const QJsonObject defaults = MakeCrashEventDefaults();
    EXPECT_EQ(defaults.value("release").toString(), "marlowen@" + QCoreApplication::applicationVersion());
    EXPECT_EQ(defaults.value("environment").toString(), "stable");
    EXPECT_EQ(defaults.value("platform").toString(), "native");
    EXPECT_FALSE(defaults.contains("tags"));
}

TEST_F(CrashCaptureTest, EnvelopesAreParsedStrictly)
{
    const QByteArray event = EventItem(kEvent);
    const QByteArray dump = DumpItem(kDump);
    const struct {
        const char* name;
        QByteArray envelope;
        bool stored;
    } cases[] = {
        {"event and dump", Envelope({event, dump}), true},
        {"dump first", Envelope({dump, event}), true},
        {"ignored item between", Envelope({event, Item(R"({"type":"session","length":2})", "{}"), dump}), true},
        {"trailing line feed", Envelope({event, dump}) + "\n", true},
        {"no line feed", "{}", false},
        {"empty envelope header", "\n" + event + "\n" + dump, false},
        {"no length", Envelope({event, Item(R"({"type":"attachment","attachment_type":"event.minidump"})", kDump)}), false},
        {"negative length", Envelope({event, Item(R"({"type":"x","length":-1})", "")}), false},
        {"fractional length", Envelope({event, dump, Item(R"({"type":"x","length":1.5})", "ab")}), false},
        {"length beyond the data", Envelope({event, dump}).chopped(1), false},
        {"no line feed after a payload", Envelope({event, dump}) + "x", false},
        {"no minidump", Envelope({event}), false},
        {"no event", Envelope({dump}), false},
        {"not a minidump", Envelope({event, DumpItem("MDMx....")}), false},
        {"other attachment", Envelope({event, Item(R"({"type":"attachment","length":8})", kDump)}), false},
        {"unparsable event", Envelope({EventItem("{\"event_id\":"), dump}), false},
        {"no event id", Envelope({EventItem(R"({"release":"r","environment":"e"})"), dump}), false},
        {"release a number", Envelope({EventItem(R"({"event_id":")" + kId + R"(","release":1,"environment":"e"})"), dump}),
         false},
        {"no environment", Envelope({EventItem(R"({"event_id":")" + kId + R"(","release":"r"})"), dump}), false},
    };
    for (const auto& entry : cases) {
        QTemporaryDir dir;
        EXPECT_EQ(ImportCrash(dir.path(), entry.envelope), entry.stored) << entry.name;
        EXPECT_EQ(GetCrashReports(dir.path(), QDateTime::currentDateTimeUtc()).size(), entry.stored ? 1U : 0U)
            << entry.name;
    }
}

TEST_F(CrashCaptureTest, StoredEventIsReducedAndTheDumpKept)
{
    const QByteArray second = R"({"event_id":")" + kId + R"(","release":"r2","environment":"e2"})";
    ASSERT_TRUE(ImportCrash(Folder(), Envelope({EventItem(kEvent), DumpItem("MDMPold"), EventItem(second),
                                                DumpItem(kDump)})));
    const std::vector<CrashReport> reports = Reports();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].event, (QJsonObject{{"event_id", "0f8fad5bd9cb469fa16570867728950e"},
                                             {"release", "r2"},
                                             {"environment", "e2"},
                                             {"platform", "native"}}));
    EXPECT_EQ(ReadAll(GetCrashDumpPath(reports[0].folder)), kDump);
}

TEST_F(CrashCaptureTest, OnlyTheTagsOfATestCrashAreKept)
{
    const struct {
        const char* tags;
        QJsonValue stored;
    } cases[] = {
        {R"({"synthetic":"true","commit":"c","ci_run":"7","probe_id":"p","user":"u"})",
         QJsonObject{{"synthetic", "true"}, {"commit", "c"}, {"ci_run", "7"}, {"probe_id", "p"}}},
        {R"({"synthetic":"true","commit":"c"})", QJsonObject{{"synthetic", "true"}, {"commit", "c"}}},
        {R"({"synthetic":true,"commit":"c"})", QJsonValue::Undefined},
        {R"({"commit":"c"})", QJsonValue::Undefined},
        {R"("synthetic")", QJsonValue::Undefined},
    };
    for (const auto& entry : cases) {
        QTemporaryDir dir;
        const QByteArray event = R"({"event_id":")" + kId + R"(","release":"r","environment":"e","tags":)" + entry.tags + "}";
        ASSERT_TRUE(ImportCrash(dir.path(), Envelope({EventItem(event), DumpItem(kDump)}))) << entry.tags;
        const std::vector<CrashReport> reports = GetCrashReports(dir.path(), QDateTime::currentDateTimeUtc());
        ASSERT_EQ(reports.size(), 1U);
        EXPECT_EQ(reports[0].event.value("tags"), entry.stored) << entry.tags;
    }
}

TEST_F(CrashCaptureTest, WithoutAFolderNothingIsCaptured)
{
    const CrashCapture capture = InitializeCrashCapture(QString(), MakeCrashEventDefaults());
    EXPECT_FALSE(capture.IsStarted());
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(CrashCaptureTest, ACrashByEachSignalIsAReportAtTheNextStart)
{
    const struct {
        const char* how;
        int signal;
    } cases[] = {
        {"segv", SIGSEGV}, {"bus", SIGBUS},  {"ill", SIGILL},        {"fpe", SIGFPE},
        {"abrt", SIGABRT}, {"trap", SIGTRAP}, {"exception", SIGABRT},
    };
    for (const auto& entry : cases) {
        const auto [status, code] = RunChild(entry.how);
        EXPECT_EQ(status, QProcess::CrashExit) << entry.how;
        EXPECT_EQ(code, entry.signal) << entry.how;
        {
            const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
            EXPECT_TRUE(capture.IsStarted());
        }
        EXPECT_TRUE(QDir(QDir(Folder()).filePath("sdk")).isEmpty()) << entry.how;
        const std::vector<CrashReport> reports = Reports();
        ASSERT_EQ(reports.size(), 1U) << entry.how;
        const QJsonObject& event = reports[0].event;
        EXPECT_EQ(event.value("release").toString(), "marlowen@1.2.3+test") << entry.how;
        EXPECT_EQ(event.value("environment").toString(), "stable") << entry.how;
        EXPECT_EQ(event.value("event_id").toString().size(), 32) << entry.how;
        EXPECT_TRUE(QDateTime::fromString(event.value("timestamp").toString(), Qt::ISODateWithMs).isValid()) << entry.how;
        EXPECT_EQ(DumpSignal(ReadAll(GetCrashDumpPath(reports[0].folder))), static_cast<std::uint32_t>(entry.signal))
            << entry.how;
        ASSERT_TRUE(RemoveCrashReport(reports[0].folder));
    }
}

TEST_F(CrashCaptureTest, EndingOnRequestLeavesNoReport)
{
    for (const auto& [how, signal] : {std::pair{"term", SIGTERM}, std::pair{"int", SIGINT}}) {
        const auto [status, code] = RunChild(how);
        EXPECT_EQ(status, QProcess::CrashExit) << how;
        EXPECT_EQ(code, signal) << how;
    }
    const auto [status, code] = RunChild("exit");
    EXPECT_EQ(status, QProcess::NormalExit);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QDir(QDir(Folder()).filePath("sdk")).isEmpty());
    const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CrashCaptureTest, ATornEnvelopeIsLoggedAndDeleted)
{
    const QString sdk = QDir(Folder()).filePath("sdk");
    ASSERT_TRUE(QDir().mkpath(sdk));
    const QByteArray whole = Envelope({EventItem(kEvent), DumpItem(kDump)});
    QFile torn(QDir(sdk).filePath("torn.envelope"));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    torn.write(whole.left(whole.size() - 3));
    torn.close();
    utils::LogCapture log;
    {
        const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
        EXPECT_TRUE(capture.IsStarted());
    }
    EXPECT_NE(log.GetText().find("Unable to import saved minidump"), std::string::npos);
    EXPECT_TRUE(QDir(sdk).isEmpty());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CrashCaptureTest, ReportsHoldNoPlantedSecrets)
{
    const QString childFolder = QFileInfo(MW_CRASH_CHILD).absolutePath();
    const auto [status, code] = RunChild("segv");
    ASSERT_EQ(status, QProcess::CrashExit);
    {
        const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
    }
    ASSERT_EQ(Reports().size(), 1U);
    const QByteArray stored = ReadTree(Folder());
    EXPECT_TRUE(stored.contains("~/crash_child"));
    EXPECT_TRUE(stored.contains("https://example.com/?token=<redacted>"));
    for (const QByteArray& secret : {QFile::encodeName(childFolder + "/crash_child"), QByteArray("t0psecret"),
                                     QByteArray("user:pw")}) {
        EXPECT_FALSE(stored.contains(secret)) << secret.constData();
    }
}

}  // namespace
}  // namespace mw::gui
