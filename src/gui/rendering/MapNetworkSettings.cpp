/*
 * Supplies the map's network code with its hosts, user agent and time limits, and with texts for
 * failed replies that keep request secrets out. Hosts and agent are read from QSettings at each
 * call, so a changed entry counts from the next call on. The two limits live in process-wide
 * atomics instead and are not stored. DescribeReplyError puts the address through RedactUrl before
 * it builds a text from it.
 */
#include "gui/rendering/MapNetworkSettings.h"

#include <atomic>

#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QSettings>

#include "presentation/graphics/Map.h"

namespace mw::gui {

namespace {

// Atomic because one thread may set a limit while render threads read it; the two are independent,
// so no lock ties them together.
std::atomic<int> g_timeLimit{10000};
std::atomic<int> g_transferLimit{10000};

}  // namespace

QString GetOpenStreetMapHost()
{
    return QSettings().value(QStringLiteral("Map/openStreetMapHost"), QStringLiteral("tile.openstreetmap.org")).toString();
}

QString GetBingMapsRestHost()
{
    return QSettings().value(QStringLiteral("Map/bingMapsRestHost"), QStringLiteral("dev.virtualearth.net")).toString();
}

QString GetBingMapsTileDomain()
{
    return QSettings().value(QStringLiteral("Map/bingMapsTileDomain"), QStringLiteral("virtualearth.net")).toString();
}

QByteArray GetMapUserAgent()
{
    const QString address =
        QSettings().value(QStringLiteral("Map/makerAddress"), QCoreApplication::organizationDomain()).toString();
    QByteArray agent = QByteArrayLiteral("Marlowen");
    if (!address.isEmpty()) {
        agent += " (" + address.toUtf8() + ')';
    }
    return agent;
}

int GetMapTimeLimit()
{
    return g_timeLimit.load();
}

void SetMapTimeLimit(int milliseconds)
{
    g_timeLimit.store(milliseconds);
}

int GetTileTransferLimit()
{
    return g_transferLimit.load();
}

void SetTileTransferLimit(int milliseconds)
{
    g_transferLimit.store(milliseconds);
}

QString RedactUrl(const QString& url)
{
    return QString::fromStdString(presentation::RedactUrl(url.toStdString()));
}

QString DescribeReplyError(const QNetworkReply& reply)
{
    const QString address = RedactUrl(reply.url().toString());
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status below 400 does not explain the failure, as when a transfer breaks off after a 200,
    // so the error code decides then. Reason phrase and address go into one arg call, so that a %3
    // in the server's phrase is not taken for a placeholder.
    if (status.isValid() && status.toInt() >= 400) {
        return QCoreApplication::translate("mw::gui::NetworkManager", "The server answered %1 %2 to %3")
            .arg(status.toInt())
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), address);
    }
    const auto tr = [](const char* text) { return QCoreApplication::translate("mw::gui::NetworkManager", text); };
    // The failures a user can act on are said in words, naming the host they concern; the
    // request's address, its values hidden, would only bury that.
    const QString host = reply.url().host();
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        return tr("The host %1 was not found. Check the address.").arg(host);
    case QNetworkReply::ConnectionRefusedError: return tr("The host %1 refused the connection.").arg(host);
    case QNetworkReply::TimeoutError: return tr("The host %1 did not answer in time.").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return tr("No secure connection could be made to the host %1.").arg(host);
    default: break;
    }
    // valueToKey returns null for a number outside the enum; an aborted reply reads
    // OperationCanceledError.
    const char* code = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return tr("Network error %1 for %2").arg(QString::fromLatin1(code ? code : "UnknownError"), address);
}

}  // namespace mw::gui
