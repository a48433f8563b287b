#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace mw::gui {

/// The upload address of a crash-report endpoint description
/// ("https://<public key>@<host>[:port]/<project id>"); empty when the description is refused.
QUrl ParseCrashReportDsn(const QString& dsn);
/// The upload address of this build's endpoint; empty when the build has none.
QUrl GetCrashReportEndpoint();

/// Sends one crash report as a multipart form; never follows redirects.
class ReportUploader : public QObject {
    Q_OBJECT

public:
    explicit ReportUploader(QObject* parent = nullptr);
    ~ReportUploader() override;

    /// Starts the upload and returns at once; the outcome comes through Finished (before
    /// this returns when a file cannot be attached).
    void Upload(const QUrl& url, const QJsonObject& event, const QString& minidumpPath,
                const QStringList& furtherFiles = {});
    /// Aborts every upload still running; each ends with Finished(false, …).
    void Abort();

Q_SIGNALS:
    void Finished(bool success, const QString& details);
    void Progress(qint64 sent, qint64 total);

private:
    void OnFinished(class QNetworkReply* reply);

    QNetworkAccessManager m_network;
};

}  // namespace mw::gui
