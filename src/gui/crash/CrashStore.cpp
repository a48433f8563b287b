/*
 * Keeps crash reports as "report-…" folders below one crash folder, each with a dump and an event
 * file. CreateCrashReport fills a temporary folder and makes it permanent once both files are
 * complete; GetCrashReports reads the folders back, sorts them and deletes old and surplus ones.
 * Listing therefore changes the store, yet takes no lock itself: its callers must hold the lock
 * from LockCrashReview, as CreateCrashReport does when it prunes.
 */
#include "gui/crash/CrashStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

namespace mw::gui {

namespace {

// Applied when writing and when listing, so that an event accepted by CreateCrashReport is not
// later skipped for its size.
constexpr qint64 kMaxEventBytes = 16384;
constexpr qint64 kKeepDays = 7;
constexpr std::size_t kKeepReports = 3;

const QString kEventFileName = QStringLiteral("event.json");

bool IsPlainFile(const QFileInfo& info, qint64 maxSize)
{
    // The link test is separate because isFile() follows symbolic links and would accept one that
    // points to a file.
    return !info.isSymLink() && info.isFile() && info.size() >= 1 && info.size() <= maxSize;
}

QJsonObject ReadEvent(const QString& reportFolder)
{
    QFile file(QDir(reportFolder).filePath(kEventFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Broken JSON, or JSON that is not an object, ends as an empty object, which GetCrashReports
    // skips.
    return QJsonDocument::fromJson(file.read(kMaxEventBytes)).object();
}

struct Candidate {
    QDateTime time;
    CrashReport report;
};

}  // namespace

QString GetCrashReportFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        return {};
    }
    return QDir(cache).filePath(QStringLiteral("Tellvarin/Marlowen/crash-reports"));
}

QString GetCrashDumpPath(const QString& reportFolder)
{
    return QDir(reportFolder).filePath(QStringLiteral("crash.dmp"));
}

bool RemoveCrashReport(const QString& reportFolder)
{
    QDir dir(reportFolder);
    // The end state decides: a folder that something else removed in the meantime counts as
    // removed.
    return dir.removeRecursively() || !dir.exists();
}

std::unique_ptr<QLockFile> LockCrashReview(const QString& crashFolder)
{
    auto lock = std::make_unique<QLockFile>(QDir(crashFolder).filePath(QStringLiteral("review.lock")));
    // Zero keeps the lock from expiring by age; with Qt's default limit, a dialog left open for
    // long could lose it to another process.
    lock->setStaleLockTime(0);
    return lock;
}

bool CreateCrashReport(const QString& crashFolder, const QJsonObject& event, const MinidumpWriter& writeMinidump)
{
    const QByteArray eventText = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (crashFolder.isEmpty() || event.isEmpty() || eventText.size() > kMaxEventBytes) {
        return false;
    }
    if (!QDir().mkpath(crashFolder)) {
        return false;
    }
    QTemporaryDir reportDir(QDir(crashFolder).filePath(QStringLiteral("report-XXXXXX")));
    if (!reportDir.isValid()) {
        return false;
    }
    // The folder removes itself with its content unless it is kept below.
    const QString dumpPath = GetCrashDumpPath(reportDir.path());
    // The dump comes first and the event last. Until the event file exists, a listing in another
    // process skips this folder as incomplete.
    if (!writeMinidump || !writeMinidump(dumpPath) || !IsPlainFile(QFileInfo(dumpPath), std::numeric_limits<qint64>::max())) {
        return false;
    }
    // QSaveFile puts the file under its final name only at commit, so a half-written event never
    // appears as "event.json".
    QSaveFile eventFile(reportDir.filePath(kEventFileName));
    if (!eventFile.open(QIODevice::WriteOnly) || eventFile.write(eventText) != eventText.size() || !eventFile.commit()) {
        return false;
    }
    reportDir.setAutoRemove(false);

    const std::unique_ptr<QLockFile> lock = LockCrashReview(crashFolder);
    if (lock->tryLock(0)) {
        // Called for its pruning alone. While a review holds the lock this is skipped, and surplus
        // reports stay until a later listing.
        GetCrashReports(crashFolder, QDateTime::currentDateTimeUtc());
        lock->unlock();
    }
    return true;
}

std::vector<CrashReport> GetCrashReports(const QString& crashFolder, const QDateTime& nowUtc)
{
    std::vector<CrashReport> result;
    if (crashFolder.isEmpty()) {
        return result;
    }
    const QDateTime cutOff = nowUtc.addDays(-kKeepDays);
    const QFileInfoList folders =
        QDir(crashFolder).entryInfoList({QStringLiteral("report-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                        QDir::Time);
    std::vector<Candidate> candidates;
    for (const QFileInfo& folder : folders) {
        const QDateTime modified = folder.lastModified().toUTC();
        const QString path = folder.absoluteFilePath();
        // Tested before the content, so that incomplete folders also disappear with age; younger
        // ones are left alone, since another process may still be filling them.
        if (modified < cutOff) {
            RemoveCrashReport(path);
            continue;
        }
        const QDir dir(path);
        if (!IsPlainFile(QFileInfo(dir.filePath(kEventFileName)), kMaxEventBytes) ||
            !IsPlainFile(QFileInfo(GetCrashDumpPath(path)), std::numeric_limits<qint64>::max())) {
            continue;
        }
        QJsonObject event = ReadEvent(path);
        if (event.isEmpty()) {
            continue;
        }
        QDateTime time;
        if (const QJsonValue timestamp = event.value(QStringLiteral("timestamp")); timestamp.isString()) {
            time = QDateTime::fromString(timestamp.toString(), Qt::ISODateWithMs);
        }
        if (!time.isValid()) {
            time = modified;
        }
        // The event can be older than its folder: a folder changed one day ago whose timestamp
        // lies eight days back passes the first test and is removed here. Exactly seven days old
        // is still kept.
        if (time < cutOff) {
            RemoveCrashReport(path);
            continue;
        }
        candidates.push_back({time, {path, std::move(event)}});
    }
    // Stable, so that reports with equal times keep the order of the listing, most recently
    // modified folder first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.time > b.time; });
    for (Candidate& candidate : candidates) {
        // Of five candidates the three newest are returned and the other two deleted; skipped
        // folders do not count.
        if (result.size() < kKeepReports) {
            result.push_back(std::move(candidate.report));
        } else {
            RemoveCrashReport(candidate.report.folder);
        }
    }
    return result;
}

}  // namespace mw::gui
