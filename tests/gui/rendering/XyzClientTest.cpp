/*
 * Checks how a tile client turns a URL template and tile numbers into an address, and which
 * picture it hands back. The plain tests call the address, zoom and host functions directly and
 * need no server. The fixture tests run a loopback server and call Get, whose answer comes through
 * a callback: after the event loop has run when a request is sent, or before Get returns when
 * there is nothing to request. Values written through QSettings outlive a test, so the tests that
 * set a key remove it at their end.
 */
#include <vector>

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "LoopbackServer.h"
#include "gui/foundation/Drawing.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/XyzClient.h"

namespace mw::gui {
namespace {

TEST(XyzClientTest, FillsTheTemplate)
{
    struct Case {
        QString urlTemplate;
        QStringList subdomains;
        int x, y, z;
        QString expected;
    };
    // The {q} key has one digit per zoom level, the x bit plus twice the y bit, highest bit first:
    // x 3 (011) and y 5 (101) at zoom 3 give 2, 1, 3. At zoom 0 it is empty. The subdomain c fits
    // (x + y) mod 3 = 5 mod 3 = 2. Without subdomains {s} stays as it is. Just the first {q} is
    // filled, while repeated {x}, {y} and {z} are all filled.
    const std::vector<Case> cases{
        {"https://t.example/{q}.png", {}, 3, 5, 3, "https://t.example/213.png"},
        {"https://t.example/{q}.png", {}, 0, 0, 0, "https://t.example/.png"},
        {"https://{s}.t.example/{z}/{x}/{y}.png", {"a", "b", "c"}, 2, 3, 5, "https://c.t.example/5/2/3.png"},
        {"https://{s}.t.example/{s}/{x}.png", {}, 1, 2, 3, "https://{s}.t.example/{s}/1.png"},
        {"https://t.example/{q}/{q}/{x}{x}{y}{y}{z}{z}", {"s"}, 1, 1, 1, "https://t.example/3/{q}/1111" "11"},
    };
    for (const Case& c : cases) {
        const XyzClient client(c.urlTemplate, 256, 256, 0, 19, c.subdomains, nullptr);
        EXPECT_EQ(client.MakeTileUrl(c.x, c.y, c.z), c.expected) << c.urlTemplate.toStdString();
    }
}

TEST(XyzClientTest, TakesTheZoomLevelsInEitherOrder)
{
    // The levels are passed as 18, then 2, and the getters must still give 2 as the minimum. Width
    // and height differ so that a swap would show.
    const XyzClient client("https://t.example/{z}/{x}/{y}.png", 512, 256, 18, 2, {}, nullptr);
    EXPECT_EQ(client.GetMinZoom(), 2);
    EXPECT_EQ(client.GetMaxZoom(), 18);
    EXPECT_EQ(client.GetTileWidth(), 512);
    EXPECT_EQ(client.GetTileHeight(), 256);
}

TEST(XyzClientTest, RecognisesEveryFormOfThePublicTileServer)
{
    // Letter case does not matter, and the host may stand bare or behind a, b, c or {s}. The
    // prefix d, another scheme, no scheme, another extension and a longer host that merely begins
    // with the name are refused.
    const std::vector<std::pair<QString, bool>> cases{
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", true},
        {"http://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png", true},
        {"HTTP://B.Tile.OpenStreetMap.org/{z}/{x}/{y}.png", true},
        {"https://c.tile.openstreetmap.org/{z}/{x}/{y}.png", true},
        {"ftp://tile.openstreetmap.org/{z}/{x}/{y}.png", false},
        {"https://d.tile.openstreetmap.org/{z}/{x}/{y}.png", false},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.jpg", false},
        {"tile.openstreetmap.org/{z}/{x}/{y}.png", false},
        {"https://tile.openstreetmap.org.evil.example/{z}/{x}/{y}.png", false},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(IsOpenStreetMapTileUrl(url), expected) << url.toStdString();
        // A recognised address is rewritten to the single https form without a subdomain; one that
        // is not recognised comes back unchanged.
        EXPECT_EQ(NormalizeTileUrl(url),
                  expected ? QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png") : url);
    }
    // The host is a setting: another installation's server takes its place.
    QSettings().setValue("Map/openStreetMapHost", "tiles.internal.example");
    EXPECT_TRUE(IsOpenStreetMapTileUrl("http://a.tiles.internal.example/{z}/{x}/{y}.png"));
    EXPECT_FALSE(IsOpenStreetMapTileUrl("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    QSettings().remove("Map/openStreetMapHost");
}

class XyzClientServerTest : public ::testing::Test {
protected:
    // Paths under /bad get status 200 with HTML: the request succeeds, but the body cannot be
    // decoded as a picture.
    test::LoopbackServer m_server{[](const test::HttpRequest& request) {
        if (request.target.startsWith("/bad")) {
            return test::MakeResponse(200, "<html>not a picture</html>", "text/html");
        }
        return test::ServeTile(request);
    }};
};

TEST_F(XyzClientServerTest, DeliversTilesAndFailureImagesOfTheTileSize)
{
    QSettings().setValue("Map/makerAddress", "planning.example");
    struct Case {
        QString urlTemplate;
        std::optional<QColor> color;
        QString failure;
    };
    const std::vector<Case> cases{
        {m_server.GetUrl("/tiles/{z}/{x}/{y}.png"), test::TileColor(3, 2, 4), {}},
        {m_server.GetUrl("/gone/{z}/{x}/{y}.png"), std::nullopt, "Unable to fetch image"},
        {m_server.GetUrl("/bad/{z}/{x}/{y}.png"), std::nullopt, "Unable to fetch image"},
    };
    QObject context;
    for (const Case& c : cases) {
        m_server.ClearRequests();
        const XyzClient client(c.urlTemplate, 256, 256, 0, 19, {}, nullptr);
        std::vector<QImage> images;
        client.Get(3, 2, 4, context, [&](const QImage& image) { images.push_back(image); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !images.empty(); }, 5000));
        // One more round of events lets a second callback arrive, if there is one, before the
        // count is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(images.size(), 1u);
        const QImage& image = images.front();
        if (c.color) {
            EXPECT_EQ(image.pixelColor(128, 128), *c.color);
            EXPECT_FALSE(IsFailureImage(image));
        } else {
            EXPECT_EQ(image, MakeTextImage(256, 256, c.failure));
            EXPECT_TRUE(IsFailureImage(image));
        }
        const std::vector<test::HttpRequest> requests = m_server.GetRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].headers.value("user-agent"), "Marlowen (planning.example)");
    }
    QSettings().remove("Map/makerAddress");
}

TEST_F(XyzClientServerTest, WithoutATemplateOrWithAnotherSchemeAnswersDuringTheCall)
{
    QObject context;
    for (const auto& [url, text] : std::vector<std::pair<QString, QString>>{
             {QString(), "No tile map URL defined"}, {"file:///tmp/{z}/{x}/{y}.png", "Unable to fetch image"}}) {
        const XyzClient client(url, 200, 100, 0, 19, {}, nullptr);
        std::vector<QImage> images;
        client.Get(0, 0, 0, context, [&](const QImage& image) { images.push_back(image); });
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0], MakeTextImage(200, 100, text));
    }
    // Gives a stray request time to reach the server before its list is expected to be empty.
    QTest::qWait(100);
    EXPECT_TRUE(m_server.GetRequests().empty());
}

}  // namespace
}  // namespace mw::gui
