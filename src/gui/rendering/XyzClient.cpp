/*
 * Fetches single map tiles by filling a URL template. The constructor brings the accepted forms of
 * the OpenStreetMap address to one; Get then fills in the tile's numbers, checks the finished
 * address and hands the request to the shared network manager. Failures reach the callback as text
 * images of the tile's size, marked to tell them from real tiles.
 */
#include "gui/rendering/XyzClient.h"

#include <algorithm>

#include <QNetworkRequest>
#include <QUrl>

#include "gui/foundation/Drawing.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/NetworkManager.h"
#include "presentation/graphics/Map.h"

namespace mw::gui {

namespace {

// Interleaves the bits of x and y, highest first, into one base-4 digit per zoom level: x = 3
// (011), y = 5 (101), z = 3 gives "213". Zoom 0 gives an empty key, and the cap at 31 keeps the
// shift within an int.
QString MakeQuadKey(int x, int y, int z)
{
    QString key;
    for (int i = std::min(z, 31) - 1; i >= 0; --i) {
        key += QChar(u'0' + ((x >> i) & 1) + 2 * ((y >> i) & 1));
    }
    return key;
}

QString OpenStreetMapPath()
{
    return GetOpenStreetMapHost() + QStringLiteral("/{z}/{x}/{y}.png");
}

}  // namespace

bool IsOpenStreetMapTileUrl(const QString& url)
{
    const qsizetype separator = url.indexOf(QStringLiteral("://"));
    if (separator < 0) {
        return false;
    }
    const QString scheme = url.left(separator).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return false;
    }
    const QString rest = url.mid(separator + 3);
    const QString path = OpenStreetMapPath();
    for (const char* prefix : {"", "{s}.", "a.", "b.", "c."}) {
        // The whole remainder has to match, so a longer path, a query or another subdomain leaves
        // the template as it is.
        if (rest.compare(QLatin1String(prefix) + path, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString NormalizeTileUrl(const QString& url)
{
    return IsOpenStreetMapTileUrl(url) ? QStringLiteral("https://") + OpenStreetMapPath() : url;
}

XyzClient::XyzClient(const QString& urlTemplate, int tileWidth, int tileHeight, int zoom1, int zoom2,
                     const QStringList& subdomains, QObject* parent)
    : QObject(parent),
      m_urlTemplate(NormalizeTileUrl(urlTemplate)),
      m_tileWidth(tileWidth),
      m_tileHeight(tileHeight),
      m_minZoom(std::min(zoom1, zoom2)),
      m_maxZoom(std::max(zoom1, zoom2)),
      m_subdomains(subdomains)
{
}

XyzClient::~XyzClient() = default;

QString XyzClient::MakeTileUrl(int x, int y, int z) const
{
    QString url = m_urlTemplate;
    if (!m_subdomains.isEmpty()) {
        // Spreads neighbouring tiles over the subdomains: with three of them, x = 4 and y = 3 take
        // index 1. The sum is widened so that it cannot overflow an int.
        const qsizetype n = m_subdomains.size();
        // Non-negative even for the negative columns a caller might pass.
        url.replace(QStringLiteral("{s}"), m_subdomains.at(((static_cast<qsizetype>(x) + y) % n + n) % n));
    }
    url.replace(QStringLiteral("{x}"), QString::number(x));
    url.replace(QStringLiteral("{y}"), QString::number(y));
    url.replace(QStringLiteral("{z}"), QString::number(z));
    if (const qsizetype q = url.indexOf(QStringLiteral("{q}")); q >= 0) {
        url.replace(q, 3, MakeQuadKey(x, y, z));
    }
    return url;
}

void XyzClient::Get(int x, int y, int z, const QObject& context, const std::function<void(QImage)>& callback) const
{
    const QSize size(m_tileWidth, m_tileHeight);
    if (m_urlTemplate.isEmpty()) {
        callback(MarkFailureImage(MakeTextImage(size, tr("No tile map URL defined"))));
        return;
    }
    const QString url = MakeTileUrl(x, y, z);
    const QString failure = tr("Unable to fetch image");
    // Templates come from shared project files: nothing but web addresses is fetched.
    if (!presentation::IsFetchableUrl(QUrl(url, QUrl::TolerantMode).toString(QUrl::FullyEncoded).toStdString())) {
        callback(MarkFailureImage(MakeTextImage(size, failure)));
        return;
    }
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("User-Agent", GetMapUserAgent());
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(GetTileTransferLimit());
    // The lambda holds copies and not this, since the body may come after Get has returned. An
    // empty or undecodable body decodes to a null image and so ends as the failure image.
    NetworkManager::GetInstance().GetTile(request, context, [callback, size, failure](const QByteArray& body) {
        const QImage image = QImage::fromData(body);
        callback(image.isNull() ? MarkFailureImage(MakeTextImage(size, failure)) : image);
    });
}

}  // namespace mw::gui
