#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mw::gui {

/// One report of the crash store: a folder with "crash.dmp" and "event.json".
struct CrashReport {
    QString folder;  ///< absolute path of the report folder
    QJsonObject event;  ///< the parsed content of its "event.json"
};

/// Writes the minidump to the path it is given and tells whether that succeeded.
using MinidumpWriter = std::function<bool(const QString& path)>;

/// The folder of the crash store under the platform's generic cache location; empty when
/// the platform has none, which switches crash capture and the review off.
QString GetCrashReportFolder();
QString GetCrashDumpPath(const QString& reportFolder);
/// Removes a report folder with its content; false when anything of it remains.
bool RemoveCrashReport(const QString& reportFolder);
/// The review lock of the store, not yet taken; callers take it without waiting.
std::unique_ptr<QLockFile> LockCrashReview(const QString& crashFolder);
/// Stores a new report, complete or not at all, and prunes the store while the review lock
/// is free.
bool CreateCrashReport(const QString& crashFolder, const QJsonObject& event, const MinidumpWriter& writeMinidump);
/// The reports to offer, newest first, at most three; removes those older than seven days
/// and all but the three newest.
std::vector<CrashReport> GetCrashReports(const QString& crashFolder, const QDateTime& nowUtc);

}  // namespace mw::gui
