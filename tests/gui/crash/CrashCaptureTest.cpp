/*
 * Checks crash capture from both ends. Hand-built envelopes go straight to ImportCrash, while a
 * separate child process is made to crash, and the next InitializeCrashCapture on the same folder
 * must turn what it left into a report. The small readers at the top decode the resulting minidump
 * by byte offsets, so that its modules and stack frames can be checked without a dump library. The
 * capture tests share one crash folder per test, so a loop must remove its report before it runs
 * the next child.
 */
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

// Written with hyphens on purpose: the store is expected to keep the same id as 32 bare digits.
const QByteArray kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
// Taken from the clock because listing drops reports by age. A fixed date would in time grow too
// old and the stored reports would vanish from the tests.
const QByteArray kTimestamp = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODateWithMs).toUtf8();
// Joined from the two constants above, so it must stay below them: namespace-scope objects of one
// file are initialized in the order of their definition.
const QByteArray kEvent = R"({"event_id":")" + kId + R"(","release":"marlowen@1.0.0","environment":"stable","timestamp":")" +
                          kTimestamp + R"(","user":{"name":"someone"},"extra":{"argv":"--secret"}})";
// The size is given because the bytes end in two zeros. Without it the constructor would stop at
// the first zero and keep 6 bytes instead of 8.
const QByteArray kDump("MDMP\x93\xa7\0\0", 8);

// Adds no line feed after the payload; Envelope puts one between items, and some cases add their
// own at the end.
QByteArray Item(const QByteArray& header, const QByteArray& payload)
{
    return header + "\n" + payload;
}

QByteArray EventItem(const QByteArray& event)
{
    // The length is the payload's size in bytes, so a 12-byte event gets "length":12.
    return Item(R"({"type":"event","length":)" + QByteArray::number(event.size()) + "}", event);
}

QByteArray DumpItem(const QByteArray& dump)
{
    // Both type fields are needed for the payload to count as the dump; an attachment without
    // attachment_type is one of the refused cases below.
    return Item(R"({"type":"attachment","attachment_type":"event.minidump","length":)" + QByteArray::number(dump.size()) +
                    "}",
                dump);
}

QByteArray Envelope(const QList<QByteArray>& items)
{
    // The first line is the envelope's own header, here an empty object. Two items a and b give
    // "{}", a line feed, a, a line feed and b, with nothing after b.
    QByteArray bytes = "{}\n";
    for (qsizetype i = 0; i < items.size(); ++i) {
        bytes += (i == 0 ? "" : "\n") + items[i];
    }
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    // A file that can't be opened reads as empty, so a missing file shows up as a failed
    // comparison in the calling test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The bytes of every file under a folder, one after the other.
QByteArray ReadTree(const QString& folder)
{
    QByteArray bytes;
    // Hidden files are included so that a search for secrets also covers files with a dot name.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        bytes += ReadAll(files.next());
    }
    return bytes;
}

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype offset)
{
    std::uint32_t value = 0;
    // An offset outside the bytes yields 0, and that includes the -1 of FindStream, so callers may
    // pass its result on unchecked. The copy through memcpy is needed because the offset may not
    // be aligned for a 32-bit read.
    if (offset >= 0 && offset + 4 <= bytes.size()) {
        std::memcpy(&value, bytes.constData() + offset, 4);
    }
    return value;
}

/// The offset of a stream of our minidump; -1 when it has none of that type.
qsizetype FindStream(const QByteArray& dump, std::uint32_t type)
{
    // The header holds the number of streams at byte 8 and the position of the stream directory at
    // byte 12. Each directory entry takes 12 bytes: type, size, position. With the directory at
    // 32, the third entry has its type at 56 and its position at 64.
    const std::uint32_t streams = ReadU32(dump, 8);
    const std::uint32_t directory = ReadU32(dump, 12);
    for (std::uint32_t i = 0; i < streams; ++i) {
        if (ReadU32(dump, directory + i * 12) == type) {
            return ReadU32(dump, directory + i * 12 + 8);
        }
    }
    return -1;
}

/// The signal number in the exception stream of our minidump.
std::uint32_t DumpSignal(const QByteArray& dump)
{
    return ReadU32(dump, FindStream(dump, 6));
}

/// The paths of the dump's module list.
QList<QByteArray> DumpModules(const QByteArray& dump)
{
    QList<QByteArray> modules;
    qsizetype at = FindStream(dump, 4);
    if (at < 0) {
        return modules;
    }
    // The stream starts with the count, and the records follow it directly. A record is 28 fixed
    // bytes, the last four of which give the path's length, and then the path itself, so a 10-byte
    // path moves the position on by 38.
    const std::uint32_t count = ReadU32(dump, at);
    at += 4;
    // The second condition ends the walk at the end of the dump, even when the count promises more
    // records.
    for (std::uint32_t i = 0; i < count && at + 28 <= dump.size(); ++i) {
        const std::uint32_t length = ReadU32(dump, at + 24);
        modules.append(dump.mid(at + 28, length));
        at += 28 + length;
    }
    return modules;
}

/// How many frames of the dump's stack lie in the module whose path ends with `name`.
int CountFramesIn(const QByteArray& dump, const QByteArray& name)
{
    // Frames refer to modules by their index in this list, so its order must stay that of the
    // dump.
    const QList<QByteArray> modules = DumpModules(dump);
    const qsizetype at = FindStream(dump, 0x4d570001);
    if (at < 0) {
        return 0;
    }
    int found = 0;
    const std::uint32_t count = ReadU32(dump, at);
    for (std::uint32_t i = 0; i < count; ++i) {
        // After the count come 12-byte records that begin with the module index: the third frame's
        // index is at byte 28 of the stream.
        const std::uint32_t module = ReadU32(dump, at + 4 + i * 12);
        // An index beyond the list belongs to no known module and isn't counted. Comparing only
        // the end of the path works whether the dump holds the full path or one shortened to "~".
        found += module < modules.size() && modules[module].endsWith(name) ? 1 : 0;
    }
    return found;
}

// GoogleTest builds a new fixture for each test, so no test sees the reports of another.
class CrashCaptureTest : public ::testing::Test {
protected:
    // A subfolder that doesn't exist at first. Other things a test puts in the temporary folder,
    // such as the "home" link, stay outside the crash folder and out of ReadTree.
    QString Folder() const { return m_dir.filePath("crash-reports"); }

    // Asks with the current time at each call, since a child may have crashed after the test
    // began. Listing can also delete outdated or surplus reports.
    std::vector<CrashReport> Reports() const { return GetCrashReports(Folder(), QDateTime::currentDateTimeUtc()); }

    /// Runs the crash child with capture in the crash folder and returns its exit status and
    /// code (the signal number after a crash). Its home folder is the child's own folder
    /// unless another is given.
    std::pair<QProcess::ExitStatus, int> RunChild(const char* how, const QString& home = QString()) const
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.isEmpty() ? QFileInfo(MW_CRASH_CHILD).absolutePath() : home);
        child.setProcessEnvironment(environment);
        // The child's error output goes to that of the test run, where it helps to explain a
        // failure.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(MW_CRASH_CHILD, {Folder(), how});
        // Also false when the child could not be started. The check doesn't end the test, so the
        // values returned then are those of an unfinished process and the caller's own checks fail
        // too.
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
    // Tags belong to test crashes alone, so the defaults must not bring any.
    EXPECT_FALSE(defaults.contains("tags"));
}

TEST_F(CrashCaptureTest, EnvelopesAreParsedStrictly)
{
    const QByteArray event = EventItem(kEvent);
    const QByteArray dump = DumpItem(kDump);
    // One flaw refuses the whole envelope: in "fractional length" a sound event and dump come
    // first, and still nothing is stored. In "length beyond the data" the dump declares 8 bytes
    // and 7 are left. Item order, unknown item types and one final line feed don't matter.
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
        // Checked beside the return value, so that a refused import can't leave a listed report
        // and an accepted one can't be lost.
        EXPECT_EQ(GetCrashReports(dir.path(), QDateTime::currentDateTimeUtc()).size(), entry.stored ? 1U : 0U)
            << entry.name;
    }
}

TEST_F(CrashCaptureTest, StoredEventIsReducedAndTheDumpKept)
{
    // Has no timestamp, so the stored event has none either, and the listing must go by the time
    // of the report's folder.
    const QByteArray second = R"({"event_id":")" + kId + R"(","release":"r2","environment":"e2"})";
    // Each kind of item comes twice, and the later one of each must win as a whole.
    ASSERT_TRUE(ImportCrash(Folder(), Envelope({EventItem(kEvent), DumpItem("MDMPold"), EventItem(second),
                                                DumpItem(kDump)})));
    const std::vector<CrashReport> reports = Reports();
    ASSERT_EQ(reports.size(), 1U);
    // Compared as a whole object: a user, extra or timestamp field left over from the first event
    // would fail here. The platform is added although neither event names it.
    EXPECT_EQ(reports[0].event, (QJsonObject{{"event_id", "0f8fad5bd9cb469fa16570867728950e"},
                                             {"release", "r2"},
                                             {"environment", "e2"},
                                             {"platform", "native"}}));
    EXPECT_EQ(ReadAll(GetCrashDumpPath(reports[0].folder)), kDump);
}

TEST_F(CrashCaptureTest, OnlyTheTagsOfATestCrashAreKept)
{
    // Tags are kept only when synthetic is the text "true"; the boolean true doesn't count. Even
    // then the unlisted "user" tag is dropped, and a tag that is absent is not filled in.
    const struct {
        const char* tags;
        // QJsonObject::value returns Undefined for a missing key, so these rows demand that "tags"
        // is absent, not merely null.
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
    // An uncaught exception ends in std::terminate, which aborts by default, hence SIGABRT. An
    // exhausted stack shows up as SIGSEGV, and a handler can then run only on an alternate stack.
    const struct {
        const char* how;
        int signal;
    } cases[] = {
        {"segv", SIGSEGV},
        {"bus", SIGBUS},
        {"ill", SIGILL},
        {"fpe", SIGFPE},
        {"abrt", SIGABRT},
        {"trap", SIGTRAP},
        {"exception", SIGABRT},
        // A thread other than the main one has a signal stack of its own.
        {"thread-overflow", SIGSEGV},
        {"qthread-overflow", SIGSEGV},
        {"pool-overflow", SIGSEGV},
    };
    for (const auto& entry : cases) {
        const auto [status, code] = RunChild(entry.how);
        EXPECT_EQ(status, QProcess::CrashExit) << entry.how;
        // Capturing must not hide the crash from the parent process: the child still has to die by
        // the signal that it raised.
        EXPECT_EQ(code, entry.signal) << entry.how;
        {
            // Stands for the next start of the program, which imports what the child left. The
            // inner scope destroys the capture before the folder is checked and before the next
            // child uses it.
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
        const QByteArray dump = ReadAll(GetCrashDumpPath(reports[0].folder));
        EXPECT_EQ(DumpSignal(dump), static_cast<std::uint32_t>(entry.signal)) << entry.how;
        // The stack is unwound into the child's own code: for an overflow, through many
        // frames of the recursion.
        EXPECT_GE(CountFramesIn(dump, "/crash_child"), std::strstr(entry.how, "overflow") != nullptr ? 8 : 1)
            << entry.how;
        // The next round expects exactly one report, so this one has to go first.
        ASSERT_TRUE(RemoveCrashReport(reports[0].folder));
    }
}

TEST_F(CrashCaptureTest, EndingOnRequestLeavesNoReport)
{
    // QProcess reports any death by a signal as CrashExit, so the status looks like a crash here
    // too. The difference is that no report may come of it.
    for (const auto& [how, signal] : {std::pair{"term", SIGTERM}, std::pair{"int", SIGINT}}) {
        const auto [status, code] = RunChild(how);
        EXPECT_EQ(status, QProcess::CrashExit) << how;
        EXPECT_EQ(code, signal) << how;
    }
    const auto [status, code] = RunChild("exit");
    EXPECT_EQ(status, QProcess::NormalExit);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QDir(QDir(Folder()).filePath("sdk")).isEmpty());
    // A further start must find nothing to import from the three children.
    const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CrashCaptureTest, ATornEnvelopeIsLoggedAndDeleted)
{
    // The folder in which a start looks for envelopes left by an earlier run; the test puts one
    // there by hand.
    const QString sdk = QDir(Folder()).filePath("sdk");
    ASSERT_TRUE(QDir().mkpath(sdk));
    const QByteArray whole = Envelope({EventItem(kEvent), DumpItem(kDump)});
    QFile torn(QDir(sdk).filePath("torn.envelope"));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    // The dump is the last item, so the cut leaves 5 of its declared 8 bytes.
    torn.write(whole.left(whole.size() - 3));
    // Closing writes out the buffered bytes; until then the importer might find less than was
    // meant.
    torn.close();
    // Must exist before the capture starts, because the message is logged during the import.
    utils::LogCapture log;
    {
        const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
        EXPECT_TRUE(capture.IsStarted());
    }
    EXPECT_NE(log.GetText().find("Unable to import saved minidump"), std::string::npos);
    // The unusable file is gone as well, so later starts don't meet it again.
    EXPECT_TRUE(QDir(sdk).isEmpty());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(CrashCaptureTest, ReportsHoldNoPlantedSecrets)
{
    // The module paths of the dump are the kernel's, resolved: whatever form the home folder
    // is given in, they must not name it.
    const QString childFolder = QFileInfo(MW_CRASH_CHILD).canonicalPath();
    // Lies beside the crash folder, not in it, so that the stored bytes searched below don't
    // include the target of the link.
    const QString link = m_dir.filePath("home");
    ASSERT_TRUE(QFile::link(childFolder, link));
    // Another spelling of the same folder: "/b/tests" becomes "/b/tests/../tests".
    const QString dotted = childFolder + "/../" + QFileInfo(childFolder).fileName();
    for (const QString& home : {childFolder, link, link + "/", dotted}) {
        const auto [status, code] = RunChild("segv", home);
        ASSERT_EQ(status, QProcess::CrashExit) << home.toStdString();
        {
            // Created only for the import that its start performs.
            const CrashCapture capture = InitializeCrashCapture(Folder(), MakeCrashEventDefaults());
        }
        const std::vector<CrashReport> reports = Reports();
        ASSERT_EQ(reports.size(), 1U) << home.toStdString();
        const QByteArray stored = ReadTree(Folder());
        // The shortened path and the redacted address must be present. Otherwise the search for
        // secrets would also pass on a report that had lost its contents.
        EXPECT_TRUE(stored.contains("~/crash_child")) << home.toStdString();
        EXPECT_TRUE(stored.contains("https://example.com/?token=<redacted>")) << home.toStdString();
        for (const QByteArray& secret : {QFile::encodeName(childFolder + "/crash_child"), QByteArray("t0psecret"),
                                         QByteArray("user:pw")}) {
            EXPECT_FALSE(stored.contains(secret)) << home.toStdString() << ": " << secret.constData();
        }
        // Leaves the folder without a report for the next form of the home folder.
        ASSERT_TRUE(RemoveCrashReport(reports[0].folder));
    }
}

}  // namespace
}  // namespace mw::gui
