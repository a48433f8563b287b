/*
 * Checks WMS map fetching from the address text up to the finished picture. The tests without a
 * fixture use made-up addresses and look only at what happens during the call: settings, generated
 * request addresses, refused requests and parsed capabilities. The WmsServerTest ones go through a
 * loopback server, where ServeWms picks the answer from the path and the requests received are
 * read back and compared. Results come through callbacks that append to a vector, so a test sees
 * both what was delivered and how often. Since the client reports a map failure as a picture of
 * its message, such cases compare with MakeTextImage at the requested size.
 */
#include <optional>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "LoopbackServer.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Exception.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/TileMapProvider.h"
#include "gui/rendering/TiledWmsClient.h"
#include "gui/rendering/WmsClient.h"
#include "gui/rendering/WmsProvider.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::MakeResponse;
using test::RunOnWorker;

// Bounding boxes are compared as text, so the expected numbers need the same 17 decimals as the
// request: 50 becomes "50.00000000000000000".
QString Fixed(double value)
{
    return QString::number(value, 'f', 17);
}

// Gives the first value under the key with percent escapes decoded, or an empty string if the key
// is absent. A repeated key goes unnoticed here; tests that care about duplicates use
// allQueryItemValues.
QString Item(const QUrl& url, const char* key)
{
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

TEST(WmsClientTest, ReadsItsSettingsFromTheStoredAddress)
{
    // The stored address carries both the server address and the settings. GetUrl is expected
    // without query and fragment, so foo and top must be gone from it as well as the known keys.
    const WmsClient client("http://maps.example/wms?foo=1&version=1.1.1&format=image/jpeg&layers=roads,rivers#top",
                           nullptr);
    EXPECT_EQ(client.GetUrl(), "http://maps.example/wms");
    EXPECT_EQ(client.GetVersion(), "1.1.1");
    EXPECT_EQ(client.GetFormat(), "image/jpeg");
    EXPECT_EQ(client.GetLayers(), "roads,rivers");

    // A lone question mark must fall away too, and the missing settings take their defaults.
    const WmsClient bare("http://maps.example/wms?", nullptr);
    EXPECT_EQ(bare.GetVersion(), "1.3.0");
    EXPECT_EQ(bare.GetFormat(), "image/png");
    QObject receiver;
    std::vector<QImage> images;
    bare.GetMap(QRectF(0, 0, 1, 1), QSize(40, 30), "EPSG:4326", receiver, [&](const QImage& i) { images.push_back(i); });
    // No event loop has run yet, so the answer must have arrived before GetMap returned.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0], MakeTextImage(40, 30, "No WMS layers selected"));
}

// The axis order depends on both the version and the coordinate system, so the cases vary one at a
// time against the first.
TEST(WmsClientTest, GetMapAddressFollowsTheVersionsAxisOrder)
{
    struct Case {
        const char* version;
        QString crs;
        const char* parameter;
        QString bbox;
    };
    // The box QRectF(10, 50, 2, 1) spans 10 to 12 in x and 50 to 51 in y. Latitude first therefore
    // reads 50, 10, 51, 12 and longitude first 10, 50, 12, 51.
    const QString latitudeFirst = QStringList{Fixed(50), Fixed(10), Fixed(51), Fixed(12)}.join(u',');
    const QString longitudeFirst = QStringList{Fixed(10), Fixed(50), Fixed(12), Fixed(51)}.join(u',');
    // Only 1.3.0 together with exactly "EPSG:4326" swaps the axes. The lower-case spelling keeps
    // longitude first, which pins the comparison as case-sensitive.
    const std::vector<Case> cases{
        {"1.3.0", "EPSG:4326", "crs", latitudeFirst},
        {"1.1.1", "EPSG:4326", "srs", longitudeFirst},
        {"1.3.0", "EPSG:3857", "crs", longitudeFirst},
        {"1.3.0", "epsg:4326", "crs", longitudeFirst},
    };
    for (const Case& c : cases) {
        const WmsClient client(QStringLiteral("http://maps.example/wms?version=%1&layers=a").arg(c.version), nullptr);
        const QUrl url = client.MakeGetMapUrl(QRectF(10, 50, 2, 1), QSize(300, 200), c.crs);
        EXPECT_EQ(Item(url, c.parameter), c.crs) << c.version;
        // The key of the other version must be absent, as a request names its system under one key
        // only. Comparing with QLatin1String compares the text, not the pointers.
        EXPECT_EQ(Item(url, c.parameter == QLatin1String("crs") ? "srs" : "crs"), QString()) << c.version;
        EXPECT_EQ(Item(url, "bbox"), c.bbox) << c.version << " " << c.crs.toStdString();
    }
    // Ordinary values keep their text: commas, slashes and colons.
    const WmsClient client("http://maps.example/wms?version=1.3.0&format=image/png&layers=roads,rivers", nullptr);
    // Comparing the whole encoded address also fixes the order of the parameters and the empty
    // styles entry, which the checks by key would miss.
    EXPECT_EQ(client.MakeGetMapUrl(QRectF(10, 50, 2, 1), QSize(300, 200), "EPSG:4326").toString(QUrl::FullyEncoded),
              "http://maps.example/wms?service=WMS&version=1.3.0&request=GetMap&layers=roads,rivers&styles=&bbox=" +
                  latitudeFirst + "&width=300&height=200&format=image/png&transparent=true&crs=EPSG:4326");
}

TEST(WmsClientTest, NoStoredValueAddsOrOverridesAParameter)
{
    // The escapes decode to separators: %26 to an ampersand, %3D to an equals sign, %2B to a plus
    // and %23 to a hash. Inserted without being encoded again, the version value would add a
    // second request parameter.
    const WmsClient client("http://maps.example/wms?version=1.3.0%26request%3DGetCapabilities"
                           "&layers=a%26request%3DGetFeatureInfo%26crs%3DEPSG:1&format=image/png%2Bx%23frag",
                           nullptr);
    const QUrl url = client.MakeGetMapUrl(QRectF(0, 0, 1, 1), QSize(10, 10), "EPSG:3857");
    const QUrlQuery query(url);
    // The full list is needed here, because Item would show only the first "request" and hide an
    // added one.
    EXPECT_EQ(query.allQueryItemValues("request"), QStringList{"GetMap"});
    // The stored version is no "1.3.0", so the system goes under "srs", once, and no "crs" crept in.
    EXPECT_EQ(query.allQueryItemValues("srs"), QStringList{"EPSG:3857"}) << url.toString(QUrl::FullyEncoded).toStdString();
    EXPECT_TRUE(query.allQueryItemValues("crs").isEmpty());
    EXPECT_EQ(Item(url, "layers"), "a&request=GetFeatureInfo&crs=EPSG:1");
    EXPECT_EQ(Item(url, "version"), "1.3.0&request=GetCapabilities");
    EXPECT_EQ(Item(url, "format"), "image/png+x#frag");
    // An unescaped hash in the format would turn the rest of the address into a fragment, which is
    // not part of what is sent.
    EXPECT_FALSE(url.hasFragment());
}

// Requests that cannot be made still answer through the callback, once and before GetMap returns,
// so a caller need not handle a silent refusal.
TEST(WmsClientTest, FailedChecksAnswerDuringTheCall)
{
    struct Case {
        QString url;
        QRectF box;
        QString crs;
        const char* message;
    };
    // A zero width and a negative height both count as an invalid box. The file address has
    // everything else it needs and is refused for its scheme, with the same text as a failed
    // transfer.
    const std::vector<Case> cases{
        {"http://maps.example/wms?layers=a", QRectF(0, 0, 0, 1), "EPSG:4326", "Invalid bounding box"},
        {"http://maps.example/wms?layers=a", QRectF(0, 0, 1, -1), "EPSG:4326", "Invalid bounding box"},
        {"?layers=a", QRectF(0, 0, 1, 1), "EPSG:4326", "No WMS URL defined"},
        {"http://maps.example/wms?layers=", QRectF(0, 0, 1, 1), "EPSG:4326", "No WMS layers selected"},
        // No project here, so none of its coordinate system.
        {"http://maps.example/wms?layers=a", QRectF(0, 0, 1, 1), "", "No project coordinate system defined"},
        {"file:///etc/wms?layers=a", QRectF(0, 0, 1, 1), "EPSG:4326", "Unable to fetch image"},
    };
    QObject receiver;
    for (const Case& c : cases) {
        const WmsClient client(c.url, nullptr);
        std::vector<QImage> images;
        client.GetMap(c.box, QSize(64, 48), c.crs, receiver, [&](const QImage& image) { images.push_back(image); });
        ASSERT_EQ(images.size(), 1u) << c.message;
        EXPECT_EQ(images[0], MakeTextImage(64, 48, c.message)) << c.message;
    }
    const WmsClient client("http://maps.example/wms?layers=a", nullptr);
    std::vector<QImage> images;
    // No picture can have a width of -1, so there is nowhere to draw a message. The callback still
    // runs once, with a null image.
    client.GetMap(QRectF(0, 0, 1, 1), QSize(-1, 5), "EPSG:4326", receiver, [&](const QImage& i) { images.push_back(i); });
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].isNull());
}

// Holds several traps for the reader: the prefix w stands for the same namespace as the default
// one, Format also occurs under GetCapabilities, Name also occurs under Service and Style, and one
// box edge is not a number. Changing an element here changes what ReadsCapabilities proves.
const char* const kCapabilities = R"(<?xml version="1.0"?>
<WMS_Capabilities version="1.3.0" xmlns="http://www.opengis.net/wms" xmlns:w="http://www.opengis.net/wms">
  <Service><Title>Service title</Title><Name>WMS</Name></Service>
  <Capability>
    <Request>
      <GetCapabilities><Format>text/xml</Format></GetCapabilities>
      <GetMap><Format>image/png</Format><DCPType/><Format>image/jpeg</Format></GetMap>
    </Request>
    <Layer>
      <Title>Root</Title>
      <CRS>EPSG:4326</CRS>
      <SRS>EPSG:3857 EPSG:4326</SRS>
      <EX_GeographicBoundingBox>
        <westBoundLongitude>-10</westBoundLongitude><eastBoundLongitude>5</eastBoundLongitude>
        <southBoundLatitude>40</southBoundLatitude><northBoundLatitude>50</northBoundLatitude>
      </EX_GeographicBoundingBox>
      <w:Layer>
        <Name>roads</Name><Title>Roads</Title><Abstract>All roads</Abstract>
        <KeywordList><Keyword>a</Keyword><Other>x</Other><Keyword>b</Keyword></KeywordList>
        <LatLonBoundingBox minx="-10" miny="40" maxx="5" maxy="fifty"><Ignored/></LatLonBoundingBox>
        <Style><Name>not a layer name</Name></Style>
      </w:Layer>
    </Layer>
  </Capability>
</WMS_Capabilities>)";

// The callback is expected to run during ReadCapabilities, so the results can be checked straight
// after it.
TEST(WmsClientTest, ReadsCapabilities)
{
    std::vector<WmsClient::Capabilities> results;
    WmsClient::ReadCapabilities(kCapabilities, [&](WmsClient::Capabilities c) { results.push_back(std::move(c)); });
    ASSERT_EQ(results.size(), 1u);
    const WmsClient::Capabilities& capabilities = results[0];
    EXPECT_EQ(capabilities.version, "1.3.0");
    // Only the formats under GetMap count, so text/xml is left out. The DCPType between the two
    // must not end the reading early.
    EXPECT_EQ(capabilities.formats, (QStringList{"image/png", "image/jpeg"}));
    ASSERT_EQ(capabilities.layers.size(), 1u);
    const WmsClient::Layer& root = capabilities.layers[0];
    EXPECT_EQ(root.title, "Root");
    // The root layer has a title but no name of its own, and the names of the service, the inner
    // layer and the style must not end up in it.
    EXPECT_EQ(root.name, QString());
    // CRS and SRS elements feed the same list, one entry per element. The SRS text with two codes
    // stays a single entry and is not split at the space.
    EXPECT_EQ(root.crs, (QStringList{"EPSG:4326", "EPSG:3857 EPSG:4326"}));
    // The geographic box has north as its top and south as its bottom, so the height is 40 - 50 =
    // -10. Code that uses it must not expect a normalized rectangle.
    EXPECT_EQ(root.boundingBox, QRectF(QPointF(-10, 50), QPointF(5, 40)));
    ASSERT_EQ(root.layers.size(), 1u);
    const WmsClient::Layer& roads = root.layers[0];
    EXPECT_EQ(roads.name, "roads");
    EXPECT_EQ(roads.title, "Roads");
    EXPECT_EQ(roads.abstract, "All roads");
    EXPECT_EQ(roads.keywords, (QStringList{"a", "b"}));
    // Nothing is inherited; a number that is none counts as 0.
    EXPECT_TRUE(roads.crs.isEmpty());
    // This element is stored the other way up from the root's box: miny is the top and maxy the
    // bottom. With "fifty" read as 0, the corners are (-10, 40) and (5, 0).
    EXPECT_EQ(roads.boundingBox, QRectF(QPointF(-10, 40), QPointF(5, 0)));
}

// A broken document gives both a delivery and an exception, provided its root element was
// recognized. A caller can therefore have received data although the call threw.
TEST(WmsClientTest, UnreadableCapabilitiesThrowAfterDeliveringWhatWasRead)
{
    struct Case {
        QByteArray body;
        bool delivered;
        const char* reason;
    };
    // In order: input that ends inside a name, an element inside a title where only text is
    // expected, a foreign root, and no input at all. A null reason means that the parser's own
    // wording is left open and only the common prefix is checked.
    const std::vector<Case> cases{
        {"<WMT_MS_Capabilities version=\"1.1.1\"><Capability><Layer><Name>cut", true, nullptr},
        {"<WMS_Capabilities><Capability><Layer><Title>a<b/></Title></Layer></Capability></WMS_Capabilities>", true,
         nullptr},
        {"<html><body>Not here</body></html>", false, "WMS_Capabilities element is missing"},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<WmsClient::Capabilities> results;
        try {
            WmsClient::ReadCapabilities(c.body, [&](WmsClient::Capabilities r) { results.push_back(std::move(r)); });
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the delivery count below is still checked.
            ADD_FAILURE() << c.body.toStdString();
        } catch (const Exception& error) {
            EXPECT_TRUE(error.GetMessage().startsWith("Unable to parse XML:\n\n")) << error.GetMessage().toStdString();
            if (c.reason) {
                EXPECT_EQ(error.GetMessage(), QStringLiteral("Unable to parse XML:\n\n") + c.reason);
            }
        }
        // The vector lives outside the try block, so what was delivered before the throw can still
        // be counted.
        EXPECT_EQ(results.size(), c.delivered ? 1u : 0u) << c.body.toStdString();
    }
    // The layer cut off inside is delivered with what it had.
    std::vector<WmsClient::Capabilities> results;
    EXPECT_THROW(WmsClient::ReadCapabilities(cases[0].body,
                                             [&](WmsClient::Capabilities r) { results.push_back(std::move(r)); }),
                 Exception);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].layers.size(), 1u);
    EXPECT_EQ(results[0].version, "1.1.1");
    // A Request without GetMap leaves no formats.
    WmsClient::ReadCapabilities("<WMS_Capabilities><Capability><Request><GetCapabilities><Format>text/xml</Format>"
                                "</GetCapabilities></Request></Capability></WMS_Capabilities>",
                                [&](WmsClient::Capabilities r) { EXPECT_TRUE(r.formats.isEmpty()); });
}

// Looks only at the path, so tests may vary the query freely. A path not listed, such as "/down",
// ends in the 500 answer.
HttpResponse ServeWms(const HttpRequest& request)
{
    const QByteArray path = request.target.split('?').value(0);
    const QUrl url = request.GetUrl();
    // The picture is 10 by 10 whatever size was asked for, which lets tests see that the client
    // does not scale it.
    if (path == "/png" || path == "/tiled") {
        return MakeResponse(200, test::MakePng(Qt::blue, 10, 10), "image/png");
    }
    if (path == "/report") {
        // The report comes with status 200, so the client has to recognize the failure from the
        // content. The exception nested in Other must be ignored, while the two direct ones are
        // both shown.
        return MakeResponse(200,
                            "<ServiceExceptionReport version=\"1.3.0\"><Other><ServiceException>no</ServiceException>"
                            "</Other><ServiceException code=\"LayerNotDefined\">Layer a is unknown</ServiceException>"
                            "<ServiceException>Second problem</ServiceException></ServiceExceptionReport>",
                            "text/xml");
    }
    if (path == "/garbage") {
        return MakeResponse(200, "plain words", "text/plain");
    }
    if (path == "/slow") {
        return MakeResponse(200, test::MakePng(Qt::blue, 10, 10), "image/png", {}, 2000);
    }
    if (path == "/capabilities") {
        return MakeResponse(200, kCapabilities, "text/xml");
    }
    return MakeResponse(500, "down");
}

// GoogleTest builds a new fixture for every test, so each one starts with its own server and an
// empty request list. That is why at(0) is the first request of the test.
class WmsServerTest : public ::testing::Test {
protected:
    // The limit is set through a free function and would outlive the test that lowered it. The
    // destructor runs after failed tests too, so the next test does not inherit a short limit.
    ~WmsServerTest() override { SetMapTimeLimit(10000); }

    // A test that passes its own query replaces the default one entirely, including its version
    // and layers.
    QString Url(const char* path, const char* query = "?version=1.3.0&layers=a") const
    {
        return m_server.GetUrl(QString::fromLatin1(path) + QLatin1String(query));
    }

    test::LoopbackServer m_server{ServeWms};
};

TEST_F(WmsServerTest, GetMapAnswersWithTheImageOrTheReason)
{
    struct Case {
        const char* path;
        std::optional<QString> text;
    };
    // An empty text means that the server's picture itself is expected. The others give the
    // message to be drawn, with the texts of the report joined by a blank line.
    const std::vector<Case> cases{
        {"/png", std::nullopt},
        {"/report", QStringLiteral("WMS server response:\nLayer a is unknown\n\nSecond problem")},
        {"/garbage", QStringLiteral("Unable to fetch image")},
        // A failed transfer answers too, so that no render waits out its limit.
        {"/down", QStringLiteral("Unable to fetch image")},
    };
    QObject receiver;
    for (const Case& c : cases) {
        utils::LogCapture log;
        const WmsClient client(Url(c.path, "?layers=a&key=secret123"), nullptr);
        std::vector<QImage> images;
        client.GetMap(QRectF(10, 50, 2, 1), QSize(300, 200), "EPSG:4326", receiver,
                      [&](const QImage& image) { images.push_back(image); });
        // Unlike a refused request, one that goes to the server must not answer before the event
        // loop runs.
        EXPECT_TRUE(images.empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !images.empty(); }, 5000)) << c.path;
        // One more round of events lets a wrong second delivery show up before the count is
        // checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(images.size(), 1u);
        if (c.text) {
            EXPECT_EQ(images[0], MakeTextImage(300, 200, *c.text)) << c.path;
        } else {
            // Not scaled to the requested size.
            EXPECT_EQ(images[0].size(), QSize(10, 10));
            EXPECT_EQ(images[0].pixelColor(5, 5), QColor(Qt::blue));
        }
        // The key is part of the stored address, so this fails if any log line written during the
        // request quotes the query, for successful and failed transfers alike.
        EXPECT_EQ(log.GetText().find("secret123"), std::string::npos) << log.GetText();
    }
}

TEST_F(WmsServerTest, GetCapabilitiesDeliversTheDocumentOrReportsTheFailure)
{
    QObject receiver;
    std::vector<WmsClient::Capabilities> results;
    const WmsClient client(Url("/capabilities", "?version=1.1.1&layers=a"), nullptr);
    client.GetCapabilities(receiver, [&](WmsClient::Capabilities c) { results.push_back(std::move(c)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.empty(); }, 5000));
    EXPECT_EQ(results[0].layers.at(0).layers.at(0).name, "roads");
    const QUrl sent = m_server.GetRequests().at(0).GetUrl();
    EXPECT_EQ(Item(sent, "request"), "GetCapabilities");
    EXPECT_EQ(Item(sent, "version"), "1.1.1");
    EXPECT_EQ(Item(sent, "service"), "WMS");

    utils::LogCapture log;
    // Emptied so that the check below speaks only of the failing request.
    results.clear();
    const WmsClient down(Url("/down"), nullptr);
    down.GetCapabilities(receiver, [&](WmsClient::Capabilities c) { results.push_back(std::move(c)); });
    // The callback does not run on failure, so the wait watches for the logged exception instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.GetText().find("mw::gui::Exception: ") != std::string::npos; }, 5000));
    EXPECT_TRUE(results.empty());
    // The failure is shown in a box of its own, which goes with the test.
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Matching on the path keeps message boxes from elsewhere out of the count and out of the
        // deletion below.
        if (box != nullptr && box->text().contains(QStringLiteral("/down"))) {
            boxes.push_back(box);
        }
    }
    EXPECT_EQ(boxes.size(), 1U);
    for (QMessageBox* box : boxes) {
        delete box;
    }
}

TEST_F(WmsServerTest, TiledClientAsksForWebMercatorTilesInDegrees)
{
    // The box holds degrees with latitude as y. QRectF calls the smaller y its top, so top() is
    // the southern edge, -85.05, and bottom() the northern one.
    const QRectF world = TiledWmsClient::GetTileBox(0, 0, 0);
    EXPECT_DOUBLE_EQ(world.left(), -180);
    EXPECT_DOUBLE_EQ(world.right(), 180);
    EXPECT_NEAR(world.top(), -85.0511287798066, 1e-9);
    EXPECT_NEAR(world.bottom(), 85.0511287798066, 1e-9);
    // Column 1, row 0 at zoom 1 is the north-east quarter of the world: longitude 0 to 180 and
    // latitude 0 to 85.05.
    const QRectF east = TiledWmsClient::GetTileBox(1, 0, 1);
    EXPECT_DOUBLE_EQ(east.left(), 0);
    EXPECT_DOUBLE_EQ(east.right(), 180);
    EXPECT_NEAR(east.top(), 0, 1e-12);

    const TiledWmsClient client(Url("/tiled"), nullptr);
    QObject context;
    std::vector<QImage> images;
    client.Get(1, 0, 1, context, [&](const QImage& image) { images.push_back(image); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !images.empty(); }, 5000));
    const QUrl sent = m_server.GetRequests().at(0).GetUrl();
    EXPECT_EQ(Item(sent, "width"), "256");
    EXPECT_EQ(Item(sent, "height"), "256");
    EXPECT_EQ(Item(sent, "crs"), "EPSG:4326");
    // Version 1.3.0 with EPSG:4326 puts latitude first, so the parts are south, west, north and
    // east: 0, 0, 85.05 and 180.
    const QStringList box = Item(sent, "bbox").split(u',');
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[0].toDouble(), 0, 1e-12);
    EXPECT_NEAR(box[1].toDouble(), 0, 1e-12);
    EXPECT_NEAR(box[2].toDouble(), 85.0511287798066, 1e-9);
    EXPECT_NEAR(box[3].toDouble(), 180, 1e-12);
}

TEST_F(WmsServerTest, TiledLayerNeverGoesBeyondZoomTwenty)
{
    TileMapProvider provider(std::make_unique<TiledWmsClient>(Url("/tiled"), nullptr), "EPSG:4326");
    const QRectF rect(10, 50, 1e-6, 1e-6);
    // At 256e6 pixels per degree the view of 1e-6 degrees covers 256 by 256 pixels. Matching that
    // with 256-pixel tiles would take 360 / 1e-6 = 3.6e8 tiles around the world, a zoom beyond 28,
    // so the limit has to step in.
    const QTransform transform = QTransform::fromTranslate(-10, -50) * QTransform::fromScale(256e6, 256e6);
    const QImage image = RunOnWorker([&] { return provider.Render(rect, transform); });
    EXPECT_FALSE(image.isNull());
    const std::vector<HttpRequest> requests = m_server.GetRequests();
    // With no requests the loop below would check nothing and the test would pass.
    ASSERT_FALSE(requests.empty());
    for (const HttpRequest& request : requests) {
        const QStringList box = Item(request.GetUrl(), "bbox").split(u',');
        ASSERT_EQ(box.size(), 4);
        // Latitude comes first, so parts 3 and 1 are east and west. A tile at zoom 20 is 360 /
        // 2^20, about 0.00034 degrees wide; one at zoom 21 would be half that, far outside the
        // tolerance.
        EXPECT_NEAR(box[3].toDouble() - box[1].toDouble(), 360.0 / (1 << 20), 1e-9);
    }
}

TEST_F(WmsServerTest, UntiledProviderAsksForTheViewOnce)
{
    struct Case {
        QString url;
        QString crs;
        std::optional<QString> text;
        bool requested;
    };
    // The two cases without a request lack layers or a coordinate system and must be settled
    // before anything is sent. "/down" gets its request out and fails on the answer.
    const std::vector<Case> cases{
        {Url("/png"), "EPSG:3857", std::nullopt, true},
        {Url("/png", "?layers="), "EPSG:3857", QStringLiteral("No WMS layers selected"), false},
        {Url("/png"), "", QStringLiteral("No project coordinate system defined"), false},
        {Url("/down"), "EPSG:3857", QStringLiteral("Unable to fetch image"), true},
    };
    for (const Case& c : cases) {
        // The server is shared by all cases, so without this the count would include the requests
        // of earlier ones.
        m_server.ClearRequests();
        const WmsProvider provider(c.url, c.crs);
        const QImage image = RunOnWorker([&] {
            // The transform only shifts, so 400 by 300 map units become 400 by 300 pixels, the
            // size expected in the request and in the message pictures.
            return provider.Render(QRectF(1000, 2000, 400, 300), QTransform::fromTranslate(-1000, -2000));
        });
        if (c.text) {
            EXPECT_EQ(image, MakeTextImage(400, 300, *c.text)) << c.url.toStdString();
        } else {
            EXPECT_EQ(image.size(), QSize(10, 10));
        }
        const std::vector<HttpRequest> requests = m_server.GetRequests();
        ASSERT_EQ(requests.size(), c.requested ? 1u : 0u) << c.url.toStdString();
        if (c.requested) {
            const QUrl sent = requests[0].GetUrl();
            EXPECT_EQ(Item(sent, "width"), "400");
            EXPECT_EQ(Item(sent, "height"), "300");
            EXPECT_EQ(Item(sent, "crs"), c.crs);
            // EPSG:3857 keeps x first even in version 1.3.0, and the far corner is 1000 + 400 and
            // 2000 + 300.
            EXPECT_EQ(Item(sent, "bbox"), QStringList({Fixed(1000), Fixed(2000), Fixed(1400), Fixed(2300)}).join(u','));
        }
    }
}

TEST_F(WmsServerTest, UntiledProviderGivesUpAtItsTimeLimit)
{
    // Must be set before rendering and stay below the 2000 given to the "/slow" answer, or the
    // picture could arrive in time.
    SetMapTimeLimit(500);
    const WmsProvider provider(Url("/slow"), "EPSG:3857");
    // Running out of time gives a null image, not a picture with a message as other failures do.
    EXPECT_TRUE(RunOnWorker([&] {
                    return provider.Render(QRectF(0, 0, 100, 100), QTransform());
                }).isNull());
}

}  // namespace
}  // namespace mw::gui
