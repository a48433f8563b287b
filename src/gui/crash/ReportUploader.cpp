/*
 * Turns an endpoint description into an upload address and posts a minidump, further files and the
 * event to it as one multipart form. Upload builds the form and emits Finished itself when a file
 * cannot be attached; otherwise OnFinished emits it once the reply ends, aborted or not. Ownership
 * follows the request: the files belong to the form, the form to the reply, and the reply is
 * deleted after its result has been announced.
 */
#include "gui/crash/ReportUploader.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <memory>

namespace mw::gui {

namespace {

// Limits the time without any transferred bytes, not the whole upload, so a slow but steady
// connection may take longer.
constexpr int kTransferTimeoutMs = 30000;

/// The file name as a form announces it: no quote, line break or backslash to end it early.
QString FormFileName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (QChar& c : name) {
        if (c == u'"' || c == u'\r' || c == u'\n' || c == u'\\') {
            c = u'_';
        }
    }
    return name;
}

}  // namespace

// The user name becomes the query and the path is wrapped, while host and port stay. User name
// "ab12" with path "/42" gives path "/api/42/minidump/" and query "sentry_key=ab12"; a path such
// as "/42/" is refused.
QUrl ParseCrashReportDsn(const QString& dsn)
{
    static const QRegularExpression kKey(QStringLiteral("^[a-fA-F0-9]+$"));
    static const QRegularExpression kProject(QStringLiteral("^/[0-9]+$"));
    const QUrl url(dsn, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host(QUrl::FullyDecoded).isEmpty() ||
        !url.password().isEmpty() || !kKey.match(url.userName(QUrl::FullyDecoded)).hasMatch() ||
        !kProject.match(url.path(QUrl::FullyDecoded)).hasMatch() || url.hasQuery() || url.hasFragment()) {
        return {};
    }
    QUrl result = url;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sentry_key"), url.userName(QUrl::FullyDecoded));
    result.setQuery(query);
    result.setUserInfo(QString());
    result.setPath(QStringLiteral("/api") + url.path(QUrl::FullyDecoded) + QStringLiteral("/minidump/"));
    return result;
}

QUrl GetCrashReportEndpoint()
{
    return ParseCrashReportDsn(QStringLiteral(MW_CRASH_REPORT_DSN));
}

ReportUploader::ReportUploader(QObject* parent) : QObject(parent)
{
    connect(&m_network, &QNetworkAccessManager::finished, this, &ReportUploader::OnFinished);
}

ReportUploader::~ReportUploader() = default;

void ReportUploader::Upload(const QUrl& url, const QJsonObject& event, const QString& minidumpPath,
                            const QStringList& furtherFiles)
{
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QStringList files{minidumpPath};
    files += furtherFiles;
    for (qsizetype i = 0; i < files.size(); ++i) {
        auto* file = new QFile(files[i], form.get());
        if (!file->open(QIODevice::ReadOnly) || file->size() == 0) {
            // Frees the form and closes the files opened so far before the receiver hears of the
            // failure, as it may want to delete them.
            form.reset();
            Q_EMIT Finished(false, tr("Unable to attach file: %1").arg(files[i]));
            return;
        }
        // The dump at index 0 has a fixed field name; further files become "attachment1",
        // "attachment2" and so on.
        const QString name = i == 0 ? QStringLiteral("upload_file_minidump") : QStringLiteral("attachment%1").arg(i);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, FormFileName(files[i])));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        // The part does not own the device, which must stay open until the upload ends; its
        // parent, the form, keeps it alive.
        part.setBodyDevice(file);
        form->append(part);
    }
    QHttpPart eventPart;
    eventPart.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"sentry\""));
    eventPart.setBody(QJsonDocument(event).toJson(QJsonDocument::Compact));
    form->append(eventPart);

    QNetworkRequest request(url);
    // A redirect is returned as the answer itself, and its status, such as 302, makes OnFinished
    // report a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = m_network.post(request, form.get());
    // The form must outlive this call, because the reply reads from it while sending.
    form.release()->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReportUploader::Progress);
}

void ReportUploader::Abort()
{
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>()) {
        reply->abort();
    }
}

void ReportUploader::OnFinished(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Closed before Finished is emitted, because CrashDialog then removes the report folder, and
    // Windows does not normally delete files that are open.
    for (QFile* file : reply->findChildren<QFile*>()) {
        file->close();
    }
    // Without an HTTP answer the status reads as 0. The error is tested as well, since a
    // connection can fail after a 200 has arrived.
    const bool success = status >= 200 && status <= 299 && error == QNetworkReply::NoError;
    Q_EMIT Finished(success, success ? QString() : reply->errorString());
    // Deferred, because the reply is still in the middle of signalling its end.
    reply->deleteLater();
}

}  // namespace mw::gui
