/*
 * Picks one translated sentence for a failed update check; the first matching cause wins, so a
 * timeout or failed TLS handshake outranks any HTTP status.
 */
#include "updater/NetworkErrorText.h"

#include <QCoreApplication>

namespace mw::updater {

QString GetNetworkErrorText(int httpStatus, QNetworkReply::NetworkError error)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("UpdateDialog", text); };
    if (error == QNetworkReply::TimeoutError || error == QNetworkReply::ProxyTimeoutError) {
        return tr("The update check timed out. Check your connection and try again.");
    }
    if (error == QNetworkReply::SslHandshakeFailedError) {
        return tr("A secure connection to the update server could not be established.");
    }
    if (httpStatus == 404) {
        return tr("No update feed is available for the selected channel.");
    }
    if (httpStatus >= 500) {
        return tr("The update server is temporarily unavailable. Try again later.");
    }
    // A 403 is shown by its number, while 404 and 500 upwards were handled above. With no status,
    // or with 200 and a network error, the general connection text remains.
    if (httpStatus != 0 && httpStatus != 200) {
        return tr("The update server returned HTTP %1.").arg(httpStatus);
    }
    return tr("Cannot connect to the update server. Check your connection and proxy settings, then try again.");
}

}  // namespace mw::updater
