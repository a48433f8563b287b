/*
 * Talks to a web map service: builds GetMap and GetCapabilities addresses from the parts the
 * constructor took out of the user's address, sends them through the shared network manager and
 * turns the replies into an image or a tree of layers. GetMap reports a failure as a marked text
 * picture through the same callback, so a waiting render is answered; GetCapabilities hands over
 * an exception instead. Both tie their reply handler to the receiver, so an answer that comes
 * after the receiver's end is dropped, while the reply is freed on its own.
 */
#include "gui/rendering/WmsClient.h"

#include <exception>

#include <QByteArray>
#include <QCoreApplication>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include "domain/project/Project.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/NetworkManager.h"
#include "gui/rendering/TileMapClientBase.h"
#include "presentation/graphics/Map.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

// Free functions have no tr() of the class, so the context is named here; it must match the one
// the translations are filed under.
QString Translate(const char* text)
{
    return QCoreApplication::translate("mw::gui::WmsClient", text);
}

// Fixed notation in the C locale: 0.00001 never becomes 1e-05, and the decimal sign is a point, so
// the commas of the bbox separate numbers only.
QString FormatNumber(double value)
{
    return QString::number(value, 'f', 17);
}

// Text that is no number counts as 0, so one bad edge does not fail the whole document.
double ReadNumber(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

/// A query built item by item: values keep their commas, slashes and colons, while what
/// would end, join or override a parameter ("&", "=", "#", "+", "%" and the like) is encoded.
class QueryBuilder {
public:
    QueryBuilder& Add(const char* key, const QString& value)
    {
        if (!m_text.isEmpty()) {
            m_text += u'&';
        }
        // The encoded bytes are plain ASCII, so fromLatin1 loses nothing: "a&b" arrives as
        // "a%26b". The key is not encoded and has to be a plain literal.
        m_text += QLatin1String(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value, "/:,"));
        return *this;
    }

    QUrl MakeUrl(const QString& address) const
    {
        QUrl url(address, QUrl::TolerantMode);
        // The text is encoded already, and strict mode takes it as it stands. It replaces a query
        // the address may still carry.
        url.setQuery(m_text, QUrl::StrictMode);
        return url;
    }

private:
    QString m_text;
};

// Leaves the reader at the element's end. A child element inside the text raises a reader error,
// which ends the parsing loops and surfaces in ReadCapabilities.
QString ReadText(QXmlStreamReader& reader)
{
    return reader.readElementText();
}

// Expects the reader on a Layer start tag and leaves it at the matching end tag, calling itself
// for nested layers. Each branch has to consume its element, by reading or skipping; otherwise
// that element's end tag would end the loop early and the rest of the layer would be lost.
WmsClient::Layer ParseLayer(QXmlStreamReader& reader)
{
    WmsClient::Layer layer;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"Name") {
            layer.name = ReadText(reader);
        } else if (name == u"Title") {
            layer.title = ReadText(reader);
        } else if (name == u"Abstract") {
            layer.abstract = ReadText(reader);
        } else if (name == u"Layer") {
            layer.layers.push_back(ParseLayer(reader));
        } else if (name == u"EX_GeographicBoundingBox") {
            // Each setter moves one edge and leaves the opposite one in place, so the four
            // elements may come in any order; one that is absent stays 0.
            QRectF box(0, 0, 0, 0);
            while (reader.readNextStartElement()) {
                const QStringView edge = reader.name();
                if (edge == u"westBoundLongitude") {
                    box.setLeft(ReadNumber(ReadText(reader)));
                } else if (edge == u"eastBoundLongitude") {
                    box.setRight(ReadNumber(ReadText(reader)));
                } else if (edge == u"southBoundLatitude") {
                    box.setBottom(ReadNumber(ReadText(reader)));
                } else if (edge == u"northBoundLatitude") {
                    box.setTop(ReadNumber(ReadText(reader)));
                } else {
                    reader.skipCurrentElement();
                }
            }
            layer.boundingBox = box;
        } else if (name == u"LatLonBoundingBox") {
            // Taken before the skip, which moves the reader on and with it the attributes. An
            // absent attribute reads as 0.
            const QXmlStreamAttributes attributes = reader.attributes();
            layer.boundingBox = QRectF(QPointF(ReadNumber(attributes.value(QLatin1String("minx"))), ReadNumber(attributes.value(QLatin1String("miny")))),
                                       QPointF(ReadNumber(attributes.value(QLatin1String("maxx"))), ReadNumber(attributes.value(QLatin1String("maxy")))));
            reader.skipCurrentElement();
        } else if (name == u"KeywordList") {
            QStringList keywords;
            while (reader.readNextStartElement()) {
                if (reader.name() == u"Keyword") {
                    keywords << ReadText(reader);
                } else {
                    reader.skipCurrentElement();
                }
            }
            layer.keywords = keywords;
        } else if (name == u"SRS" || name == u"CRS") {
            // Version 1.3.0 says CRS where the older ones say SRS. A layer may have several of
            // these elements, so each adds to the list.
            layer.crs << ReadText(reader);
        } else {
            reader.skipCurrentElement();
        }
    }
    return layer;
}

void ParseCapability(QXmlStreamReader& reader, WmsClient::Capabilities& capabilities)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == u"Layer") {
            // A layer cut off by an error keeps what was read of it.
            capabilities.layers.push_back(ParseLayer(reader));
        } else if (reader.name() == u"Request") {
            QStringList formats;
            while (reader.readNextStartElement()) {
                // The other operations list formats too, such as those of GetFeatureInfo. Skipping
                // them leaves only the formats a map can be asked for in.
                if (reader.name() == u"GetMap") {
                    formats.clear();
                    while (reader.readNextStartElement()) {
                        if (reader.name() == u"Format") {
                            formats << ReadText(reader);
                        } else {
                            reader.skipCurrentElement();
                        }
                    }
                } else {
                    reader.skipCurrentElement();
                }
            }
            capabilities.formats = formats;
        } else {
            reader.skipCurrentElement();
        }
    }
}

}  // namespace

WmsClient::WmsClient(const QString& url, QObject* parent) : QObject(parent)
{
    QUrl parsed(url, QUrl::TolerantMode);
    const QUrlQuery query(parsed);
    // Decoded fully because QueryBuilder encodes the values again: a kept "%2C" would go out as
    // "%252C". An address ending in "?layers=roads&version=1.1.1" gives the layers "roads" and the
    // version "1.1.1", while the format falls back to image/png below.
    m_version = query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded);
    m_layers = query.queryItemValue(QStringLiteral("layers"), QUrl::FullyDecoded);
    m_format = query.queryItemValue(QStringLiteral("format"), QUrl::FullyDecoded);
    // MakeUrl puts a new query on this address for each request, so only the part before it is
    // kept.
    parsed.setQuery(QString());
    parsed.setFragment(QString());
    m_url = parsed.toString(QUrl::PrettyDecoded);
    // The version decides the axis order and the name of the coordinate system parameter in
    // MakeGetMapUrl, so it needs a value before the first request.
    if (m_version.isEmpty()) {
        m_version = QStringLiteral("1.3.0");
    }
    if (m_format.isEmpty()) {
        m_format = QStringLiteral("image/png");
    }
}

WmsClient::~WmsClient() = default;

QUrl WmsClient::MakeGetMapUrl(const QRectF& boundingBox, const QSize& size, const QString& crs) const
{
    // The box counts y upward: y() is the south edge and y() + height() the north one, as
    // TiledWmsClient::GetTileBox builds it.
    const double west = boundingBox.x();
    const double east = boundingBox.x() + boundingBox.width();
    const double south = boundingBox.y();
    const double north = boundingBox.y() + boundingBox.height();
    const bool current = m_version == QLatin1String("1.3.0");
    // Only version 1.3.0 turns the axes of WGS 84 into latitude first.
    const bool latitudeFirst = current && crs == QLatin1String("EPSG:4326");
    // For the box from 180 west to 0 and from the equator to 85.05 north, latitude first sends
    // 0,-180,85.05,0 and the other order -180,0,0,85.05.
    const QStringList box = latitudeFirst ? QStringList{FormatNumber(south), FormatNumber(west), FormatNumber(north),
                                                        FormatNumber(east)}
                                          : QStringList{FormatNumber(west), FormatNumber(south), FormatNumber(east),
                                                        FormatNumber(north)};
    // The standard requires "styles" even when empty, which asks for the default styles. The name
    // of the coordinate system parameter follows the version, like the axis order.
    return QueryBuilder()
        .Add("service", QStringLiteral("WMS"))
        .Add("version", m_version)
        .Add("request", QStringLiteral("GetMap"))
        .Add("layers", m_layers)
        .Add("styles", QString())
        .Add("bbox", box.join(u','))
        .Add("width", QString::number(size.width()))
        .Add("height", QString::number(size.height()))
        .Add("format", m_format)
        .Add("transparent", QStringLiteral("true"))
        .Add(current ? "crs" : "srs", crs)
        .MakeUrl(m_url);
}

// Runs its checks first and answers a failed one during the call; otherwise the callback runs
// later from the reply's finished signal. A caller that counts open requests must allow for both,
// as TileMapProvider::Render does by raising its count after the call.
void WmsClient::GetMap(const QRectF& boundingBox, const QSize& size, const QString& crs, const QObject& receiver,
                       const std::function<void(QImage)>& callback) const
{
    // No text picture can have a negative size, so the answer is a null image without the failure
    // mark.
    if (size.width() < 0 || size.height() < 0) {
        callback(QImage());
        return;
    }
    // Captures by reference, so it serves only while this call runs. The reply handler outlives
    // the call and therefore builds its failure picture from its own copies.
    const auto fail = [&](const char* message) {
        callback(MarkFailureImage(MakeTextImage(size.width(), size.height(), Translate(message))));
    };
    // Written as a negated comparison so that a NaN extent is refused as well.
    if (!(boundingBox.width() > 0) || !(boundingBox.height() > 0)) {
        return fail("Invalid bounding box");
    }
    if (m_url.isEmpty()) {
        return fail("No WMS URL defined");
    }
    if (m_layers.isEmpty()) {
        return fail("No WMS layers selected");
    }
    QString system = crs;
    // An empty name stands for the project's system. TiledWmsClient passes its own name and does
    // not come through here.
    if (system.isEmpty()) {
        if (const domain::Project* project = GetProject()) {
            system = QString::fromStdString(project->coordinateSystem());
        }
    }
    if (system.isEmpty()) {
        return fail("No project coordinate system defined");
    }
    const QUrl url = MakeGetMapUrl(boundingBox, size, system);
    const QNetworkRequest request = MakeNetworkRequest(url.toString(QUrl::FullyEncoded));
    // Checks the same encoded text that the request was made from, before anything is sent.
    if (!presentation::IsFetchableUrl(url.toString(QUrl::FullyEncoded).toStdString())) {
        return fail("Unable to fetch image");
    }
    ASSERT(IsInObjectThread(receiver));
    QNetworkReply* reply = NetworkManager::GetInstance().GetReply(request);
    // The reply is its own context here, so it is freed even when the receiver is gone and the
    // handler below with it. deleteLater acts only back in the event loop, so that handler,
    // connected second, still finds the reply alive.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Copies of the callback and the size, since GetMap has returned by the time this runs. The
    // barrier is there because an exception must not pass through Qt's signal code.
    QObject::connect(reply, &QNetworkReply::finished, &receiver, [reply, callback, size] {
        RunBehindBarrier([&] {
            if (reply->error() != QNetworkReply::NoError) {
                // Answered all the same, so that a render does not wait out its time limit.
                MW_LOG(utils::Severity::Warning) << "WmsClient: GetMap failed: " << DescribeReplyError(*reply);
                callback(MarkFailureImage(MakeTextImage(size.width(), size.height(), Translate("Unable to fetch image"))));
                return;
            }
            callback(ReadMapReply(reply->readAll(), size));
        });
    });
}

QImage WmsClient::ReadMapReply(const QByteArray& body, const QSize& size)
{
    // The body decides, not the status: a service may report an error as XML in a reply that
    // succeeded. A picture is returned in the size the server gave it; `size` serves only the text
    // picture below.
    QImage image = QImage::fromData(body);
    if (!image.isNull()) {
        return image;
    }
    QStringList messages;
    QXmlStreamReader reader(body);
    if (reader.readNextStartElement() && reader.name() == u"ServiceExceptionReport") {
        while (reader.readNextStartElement()) {
            if (reader.name() == u"ServiceException") {
                const QString text = reader.readElementText();
                // The text of a broken element is left out, while messages read before it are
                // still shown.
                if (reader.hasError()) {
                    break;
                }
                messages << text;
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    // A body that is neither a picture nor an exception report, such as a web page, ends with the
    // general text.
    const QString text = messages.isEmpty() ? Translate("Unable to fetch image")
                                            : Translate("WMS server response:\n%1").arg(messages.join(QStringLiteral("\n\n")));
    return MarkFailureImage(MakeTextImage(size.width(), size.height(), text));
}

// Both outcomes arrive after the call, from the reply's finished signal. `failed` may be empty;
// the error is then reported to the user's side through ReportException.
void WmsClient::GetCapabilities(const QObject& receiver, const std::function<void(Capabilities)>& callback,
                                const std::function<void(std::exception_ptr)>& failed) const
{
    const QUrl url = QueryBuilder()
                         .Add("service", QStringLiteral("WMS"))
                         .Add("version", m_version)
                         .Add("request", QStringLiteral("GetCapabilities"))
                         .MakeUrl(m_url);
    ASSERT(IsInObjectThread(receiver));
    QNetworkReply* reply = NetworkManager::GetInstance().GetReply(url.toString(QUrl::FullyEncoded));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, &receiver, [reply, callback, failed] {
        // Not on through Qt's frames: the failure goes to its taker, else to the barrier.
        try {
            // Thrown so that network and parse errors share one way out. An exception from
            // `callback` takes it too, because ReadCapabilities calls it inside this try.
            if (reply->error() != QNetworkReply::NoError) {
                MW_THROW(Exception(DescribeReplyError(*reply)));
            }
            ReadCapabilities(reply->readAll(), callback);
        } catch (const std::exception&) {
            if (failed) {
                // current_exception keeps the exception's real type, so the taker can rethrow it
                // and tell the kinds apart.
                failed(std::current_exception());
            } else {
                ReportException(std::current_exception());
            }
        }
    });
}

void WmsClient::ReadCapabilities(const QByteArray& body, const std::function<void(Capabilities)>& callback)
{
    QXmlStreamReader reader(body);
    if (reader.readNextStartElement()) {
        // Version 1.3.0 names the root WMS_Capabilities, the 1.1 versions WMT_MS_Capabilities.
        // Raising a reader error for another root sends it to the same throw as broken XML.
        if (reader.name() != u"WMS_Capabilities" && reader.name() != u"WMT_MS_Capabilities") {
            reader.raiseError(Translate("WMS_Capabilities element is missing"));
        } else {
            Capabilities capabilities;
            capabilities.version = reader.attributes().value(QLatin1String("version")).toString();
            while (reader.readNextStartElement()) {
                if (reader.name() == u"Capability") {
                    ParseCapability(reader, capabilities);
                } else {
                    reader.skipCurrentElement();
                }
            }
            // Runs before the error check: for a document that breaks off part way, the callback
            // gets the layers read so far and the throw below follows. A caller has to be ready
            // for both.
            callback(std::move(capabilities));
        }
    }
    // Also catches an empty body, which has no start element and leaves the reader with a
    // premature end; the callback has not run then.
    if (reader.hasError()) {
        MW_THROW(Exception(Translate("Unable to parse XML:\n\n%1").arg(reader.errorString())));
    }
}

}  // namespace mw::gui
