#include <optional>
#include <vector>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "LoopbackServer.h"
#include "TestCertificates.h"
#include "gui/foundation/Drawing.h"
#include "gui/rendering/NetworkManager.h"
#include "gui/rendering/XyzClient.h"

namespace mw::gui {
namespace {

using test::HttpRequest;
using test::HttpResponse;

const test::TestCertificates& Certificates()
{
    static const test::TestCertificates certificates = test::MakeTestCertificates();
    return certificates;
}

/// An HTTPS server trusted through an authority made for the run, beside a plain one.
class SecureNetworkTest : public ::testing::Test {
protected:
    SecureNetworkTest() : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = m_previous;
        configuration.addCaCertificates(QSslCertificate::fromData(Certificates().authority, QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    ~SecureNetworkTest() override { QSslConfiguration::setDefaultConfiguration(m_previous); }

    QSslConfiguration m_previous;
    test::LoopbackServer m_plain{test::ServeTile};
    test::LoopbackServer m_secure{
        [this](const HttpRequest& request) {
            // "/down/..." sends the client to the plain server, "/up/..." to this one's tiles.
            if (request.target.startsWith("/down/")) {
                return test::MakeResponse(302, {}, "text/plain",
                                          m_plain.GetUrl(QString::fromLatin1(request.target.mid(5))).toLatin1());
            }
            if (request.target.startsWith("/up/")) {
                return test::MakeResponse(302, {}, "text/plain", "/tiles" + request.target.mid(3));
            }
            return test::ServeTile(request);
        },
        &Certificates()};
};

TEST_F(SecureNetworkTest, FollowsOnlyRedirectsThatStayEncrypted)
{
    struct Case {
        const char* path;
        bool delivered;
    };
    const std::vector<Case> cases{
        {"/tiles/1/0/1.png", true},
        {"/up/1/0/1.png", true},
        {"/down/tiles/1/0/1.png", false},
    };
    QObject receiver;
    for (const Case& c : cases) {
        // Both doors: a request made from an address, and the tile client's own.
        std::optional<QByteArray> body;
        NetworkManager::GetInstance().GetTile(MakeNetworkRequest(m_secure.GetUrl(c.path)), receiver,
                                              [&](const QByteArray& b) { body = b; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return body.has_value(); }, 10000)) << c.path;
        EXPECT_EQ(body->isEmpty(), !c.delivered) << c.path;

        const QString prefix = QString::fromLatin1(c.path).section(u'/', 0, 1);
        const XyzClient client(m_secure.GetUrl(prefix + "/{z}/{x}/{y}.png"), 256, 256, 0, 19, {}, nullptr);
        std::optional<QImage> tile;
        client.Get(0, 1, 1, receiver, [&](const QImage& image) { tile = image; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return tile.has_value(); }, 10000)) << c.path;
        if (c.delivered) {
            EXPECT_EQ(tile->pixelColor(10, 10), test::TileColor(0, 1, 1)) << c.path;
        } else {
            EXPECT_EQ(*tile, MakeTextImage(256, 256, "Unable to fetch image")) << c.path;
        }
    }
    EXPECT_TRUE(m_plain.GetRequests().empty());
}

}  // namespace
}  // namespace mw::gui
