/*
 * Pins down how crash reports are kept on disk: folders named "report-…", each with an event.json
 * and a crash.dmp. Tests either create them through CreateCrashReport or lay them out by hand with
 * chosen contents and times, and then list them as of a fixed moment. Listing has a side effect:
 * it returns at most three reports, newest first, and deletes surplus and outdated ones, so many
 * tests compare the folder's entries afterwards. The ages used here put the time limit between six
 * and eight days.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <utime.h>

#include <set>

#include "gui/crash/CrashStore.h"

namespace mw::gui {
namespace {

// Returns nothing because the ASSERT macros need a void function. A failure leaves only this
// helper, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void SetModified(const QString& path, const QDateTime& time)
{
    const auto seconds = static_cast<time_t>(time.toSecsSinceEpoch());
    // Sets the access and the modification time alike, in whole seconds; milliseconds are cut off.
    const utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

QByteArray EventAt(const QDateTime& time, const QString& id)
{
    QJsonObject event{{"event_id", id}, {"platform", "native"}};
    // An invalid time leaves the timestamp out, which makes the store fall back on the folder's
    // time.
    if (time.isValid()) {
        event.insert("timestamp", time.toString(Qt::ISODateWithMs));
    }
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// Reports failure through its result, as a dump writer has to. Writing no bytes counts as success
// and leaves an empty file, which one of the failing writers below relies on.
bool WriteDump(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class CrashStoreTest : public ::testing::Test {
protected:
    /// A report folder as the store writes it, with its modification time set afterwards.
    QString MakeReport(const QString& name, const QByteArray* event, const QDateTime& modified,
                       const QByteArray& dump = "MDMP....")
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        // A null event leaves event.json out, while a pointer to an empty array creates an empty
        // file. An empty dump leaves crash.dmp out.
        if (event != nullptr) {
            WriteFile(QDir(path).filePath("event.json"), *event);
        }
        if (!dump.isEmpty()) {
            WriteFile(GetCrashDumpPath(path), dump);
        }
        // Has to come last, since adding a file to a folder updates the folder's modification
        // time.
        SetModified(path, modified);
        return path;
    }

    std::set<QString> Entries() const
    {
        // Hidden names are included, so that a leftover with a dot name would fail the comparison.
        const QStringList names = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return {names.begin(), names.end()};
    }

    std::set<QString> ReportNames(const std::vector<CrashReport>& reports) const
    {
        std::set<QString> names;
        for (const CrashReport& report : reports) {
            names.insert(QFileInfo(report.folder).fileName());
        }
        return names;
    }

    QTemporaryDir m_dir;
    // One moment for the whole test: the ages of the reports and the time given to the listing
    // refer to the same value, however long the test takes.
    const QDateTime m_now = QDateTime::currentDateTimeUtc();
};

TEST_F(CrashStoreTest, AnEmptyFolderTextListsNothingAndStoresNothing)
{
    EXPECT_TRUE(GetCrashReports(QString(), m_now).empty());
    // Shows that the missing folder is noticed before the dump writer is called, so that no dump
    // is written for a report that can't be stored.
    bool called = false;
    EXPECT_FALSE(CreateCrashReport(QString(), QJsonObject{{"event_id", "1"}}, [&](const QString&) {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called);
}

TEST_F(CrashStoreTest, CreatedReportHoldsTheDumpAndTheCompactEvent)
{
    // Neither "deep" nor the folder in it exists yet; the store has to create both.
    const QString folder = m_dir.filePath("deep/crash-reports");
    const QJsonObject event{{"event_id", "0123456789abcdef0123456789abcdef"}, {"platform", "native"}};
    ASSERT_TRUE(CreateCrashReport(folder, event, [](const QString& path) { return WriteDump(path, "MDMPdump"); }));
    const std::vector<CrashReport> reports = GetCrashReports(folder, m_now);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].event, event);
    EXPECT_TRUE(QFileInfo(reports[0].folder).isAbsolute());
    EXPECT_TRUE(QFileInfo(reports[0].folder).fileName().startsWith("report-"));
    QFile eventFile(QDir(reports[0].folder).filePath("event.json"));
    ASSERT_TRUE(eventFile.open(QIODevice::ReadOnly));
    // Compared byte for byte, so an indented form of the same JSON would fail.
    EXPECT_EQ(eventFile.readAll(), QJsonDocument(event).toJson(QJsonDocument::Compact));
    QFile dump(GetCrashDumpPath(reports[0].folder));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.readAll(), "MDMPdump");
}

TEST_F(CrashStoreTest, EventSizeIsLimitedTo16384Bytes)
{
    // {"a":"…"} is eight bytes around the padding.
    for (const auto& [size, stored] : {std::pair{16384, true}, std::pair{16385, false}}) {
        // For 16384 the padding is 16376 characters, which makes exactly the largest event that is
        // accepted. One more is refused.
        const QJsonObject event{{"a", QString(size - 8, 'x')}};
        // Guards the test itself: if the JSON frame were not eight bytes, the limit would be
        // tested at the wrong size.
        ASSERT_EQ(QJsonDocument(event).toJson(QJsonDocument::Compact).size(), size);
        const QString folder = m_dir.filePath(QString::number(size));
        EXPECT_EQ(CreateCrashReport(folder, event, [](const QString& path) { return WriteDump(path, "MDMP"); }), stored)
            << size;
        EXPECT_EQ(GetCrashReports(folder, m_now).size(), stored ? 1U : 0U) << size;
    }
}

TEST_F(CrashStoreTest, FailedDumpWritersLeaveNoFolderBehind)
{
    const QJsonObject event{{"event_id", "1"}};
    // In turn: failure with nothing written, success with an empty file, failure after a good
    // dump, a directory in place of the dump, and a link to a good dump. The writer's word is
    // therefore not enough; the store must look at what lies at the path, and must not follow a
    // link there.
    const std::vector<MinidumpWriter> writers{
        [](const QString&) { return false; },
        [](const QString& path) { return WriteDump(path, ""); },
        [](const QString& path) {
            WriteDump(path, "MDMP");
            return false;
        },
        [](const QString& path) { return QDir().mkpath(path); },
        [this](const QString& path) {
            // The target lies outside the store's folder, so it doesn't disturb the check for
            // leftovers.
            WriteDump(m_dir.filePath("target"), "MDMP");
            return QFile::link(m_dir.filePath("target"), path);
        },
    };
    const QString folder = m_dir.filePath("store");
    for (std::size_t i = 0; i < writers.size(); ++i) {
        EXPECT_FALSE(CreateCrashReport(folder, event, writers[i])) << i;
        // Asks for hidden and system entries too, since Qt counts broken links as system entries
        // and a plain listing would miss them.
        EXPECT_TRUE(QDir(folder).entryList({"report-*"}, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty()) << i;
    }
}

TEST_F(CrashStoreTest, KeepsTheThreeNewestAndRemovesTheRest)
{
    std::vector<QByteArray> events;
    for (int day = 1; day <= 5; ++day) {
        events.push_back(EventAt(m_now.addDays(-day), QString::number(day)));
    }
    // Folder times in the opposite order, so that the event times decide.
    for (int day = 1; day <= 5; ++day) {
        // The folder of day 1 is 300 seconds old and that of day 5 only 60. Sorting by folder time
        // would keep days 5, 4 and 3 instead of 1, 2 and 3.
        MakeReport(QString("report-day%1").arg(day), &events[day - 1], m_now.addSecs(-60 * (6 - day)));
    }
    const std::vector<CrashReport> reports = GetCrashReports(m_dir.path(), m_now);
    ASSERT_EQ(reports.size(), 3U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[i].event.value("event_id").toString(), QString::number(i + 1));
    }
    // The two oldest are gone from the disk, not just from the result.
    EXPECT_EQ(Entries(), (std::set<QString>{"report-day1", "report-day2", "report-day3"}));
}

TEST_F(CrashStoreTest, ReportTimeIsTheEventsOrElseTheFolders)
{
    const QByteArray old = EventAt(m_now.addDays(-8), "old");
    const QByteArray untimed = EventAt({}, "untimed");
    // A number is not a usable time, so this report counts as untimed and gets the three days of
    // its folder.
    const QByteArray badTime = R"({"event_id":"bad","timestamp":12})";
    // The event's time wins in this direction too: the folder is a minute old, yet the report is
    // removed for its eight-day-old event.
    MakeReport("report-old-event", &old, m_now.addSecs(-60));
    MakeReport("report-untimed-fresh", &untimed, m_now.addDays(-2));
    MakeReport("report-untimed-old", &untimed, m_now.addDays(-8));
    MakeReport("report-bad-time", &badTime, m_now.addDays(-3));
    const std::vector<CrashReport> reports = GetCrashReports(m_dir.path(), m_now);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0].event.value("event_id").toString(), "untimed");
    EXPECT_EQ(reports[1].event.value("event_id").toString(), "bad");
    EXPECT_EQ(Entries(), (std::set<QString>{"report-untimed-fresh", "report-bad-time"}));
}

TEST_F(CrashStoreTest, IncompleteOrUnreadableFoldersAreHiddenUntilTheirTimeIsOver)
{
    const QByteArray good = EventAt(m_now.addDays(-1), "good");
    // Good JSON padded with spaces, which JSON allows after a value. Only the length, one byte
    // over the limit, can be the reason to reject it.
    const QByteArray tooLong = QByteArray(16385, ' ').replace(0, good.size(), good);
    const QByteArray empty;
    const QByteArray array = "[1,2]";
    const QByteArray broken = "{\"event_id\":";
    MakeReport("report-no-event", nullptr, m_now.addDays(-6));
    MakeReport("report-no-dump", &good, m_now.addDays(-6), {});
    MakeReport("report-too-long", &tooLong, m_now.addDays(-6));
    MakeReport("report-empty", &empty, m_now.addDays(-6));
    MakeReport("report-array", &array, m_now.addDays(-6));
    MakeReport("report-broken", &broken, m_now.addDays(-6));
    MakeReport("report-no-event-old", nullptr, m_now.addDays(-8));
    MakeReport("report-array-old", &array, m_now.addDays(-8));
    EXPECT_TRUE(GetCrashReports(m_dir.path(), m_now).empty());
    // All six younger folders stay, so the limit of three doesn't apply to folders that can't be
    // listed. The two of eight days are removed although their contents are unusable.
    EXPECT_EQ(Entries(), (std::set<QString>{"report-no-event", "report-no-dump", "report-too-long", "report-empty",
                                             "report-array", "report-broken"}));
}

TEST_F(CrashStoreTest, OtherEntriesAreNeverListedNorRemoved)
{
    // The event is recent and sound, so the entries below are passed over for their name or kind
    // and not for their contents.
    const QByteArray event = EventAt(m_now.addDays(-1), "1");
    MakeReport("sdk", &event, m_now.addDays(-30));
    // Lacks the hyphen: the whole prefix "report-" has to match.
    MakeReport("reports", &event, m_now.addDays(-30));
    WriteFile(m_dir.filePath("review.lock"), "1");
    // The right prefix on a plain file, which is neither a report nor the store's to delete, even
    // after 30 days.
    WriteFile(m_dir.filePath("report-file"), "1");
    SetModified(m_dir.filePath("report-file"), m_now.addDays(-30));
    const QString target = MakeReport("elsewhere", &event, m_now.addDays(-30));
    // The right prefix on a link to a complete report folder. Following it would list, or delete,
    // something outside the store's own folders.
    ASSERT_TRUE(QFile::link(target, m_dir.filePath("report-link")));
    EXPECT_TRUE(GetCrashReports(m_dir.path(), m_now).empty());
    EXPECT_EQ(Entries(), (std::set<QString>{"sdk", "reports", "review.lock", "report-file", "elsewhere", "report-link"}));
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath("event.json")));
}

TEST_F(CrashStoreTest, NewReportPrunesOnlyWhileTheReviewLockIsFree)
{
    std::vector<QByteArray> events;
    for (int day = 1; day <= 4; ++day) {
        events.push_back(EventAt(m_now.addDays(-day), QString::number(day)));
        // The pointer into the vector is used only during this call, so it doesn't matter that a
        // later push_back may move the elements.
        MakeReport(QString("report-day%1").arg(day), &events.back(), m_now.addDays(-day));
    }
    const QJsonObject event{{"event_id", "new"}, {"timestamp", m_now.toString(Qt::ISODateWithMs)}};
    const auto writer = [](const QString& path) { return WriteDump(path, "MDMP"); };

    const std::unique_ptr<QLockFile> review = LockCrashReview(m_dir.path());
    ASSERT_TRUE(review->tryLock(0));
    // A second lock object fails even within the same process, so one program can stand for two
    // here.
    const std::unique_ptr<QLockFile> other = LockCrashReview(m_dir.path());
    EXPECT_FALSE(other->tryLock(0));
    // Storing a new report doesn't depend on the lock; only the pruning is put off. Four old
    // reports and the new one make five.
    ASSERT_TRUE(CreateCrashReport(m_dir.path(), event, writer));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"report-*"}, QDir::Dirs).size(), 5);

    review->unlock();
    // With the lock free, the sixth report triggers the pruning that was skipped before, down to
    // three.
    ASSERT_TRUE(CreateCrashReport(m_dir.path(), event, writer));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"report-*"}, QDir::Dirs).size(), 3);
    EXPECT_EQ(GetCrashReports(m_dir.path(), m_now.addSecs(1)).front().event.value("event_id").toString(), "new");
}

TEST_F(CrashStoreTest, RemovingAReportRemovesItsFolder)
{
    const QByteArray event = EventAt(m_now, "1");
    const QString path = MakeReport("report-one", &event, m_now);
    EXPECT_TRUE(RemoveCrashReport(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The path is formed from the folder's name alone; "/a/b" need not exist.
    EXPECT_EQ(GetCrashDumpPath("/a/b"), "/a/b/crash.dmp");
}

}  // namespace
}  // namespace mw::gui
