#pragma once

#include <QByteArray>
#include <QString>

class QNetworkReply;

namespace mw::gui {

// Values of the map's network code that the settings store may override, so that an
// installation (or a test) can point the map at other servers. Safe from any thread.

/// Settings key "Map/openStreetMapHost"; the public standard tile server by default.
QString GetOpenStreetMapHost();
/// Settings key "Map/bingMapsRestHost": the host (a port may follow) of the imagery metadata
/// service; the public one by default.
QString GetBingMapsRestHost();
/// Settings key "Map/bingMapsTileDomain": the domain whose hosts serve Bing Maps tiles.
QString GetBingMapsTileDomain();
/// "Marlowen (<maker address>)", the address under the settings key "Map/makerAddress"
/// (the organisation domain by default); "Marlowen" alone when there is none.
QByteArray GetMapUserAgent();

/// How long a map render waits for its images, in ms; 10000 by default.
int GetMapTimeLimit();
/// How long a tile transfer may stall, in ms; 10000 by default.
int GetTileTransferLimit();
/// For tests, which cannot wait ten seconds for each time-out.
void SetMapTimeLimit(int milliseconds);
void SetTileTransferLimit(int milliseconds);

/// The address for the log: secrets of the query, the user part and the fragment hidden.
QString RedactUrl(const QString& url);
/// A short description of a failed reply for the log and the user; unlike the reply's own
/// error text it never holds the address with its secrets.
QString DescribeReplyError(const QNetworkReply& reply);

}  // namespace mw::gui
