/*
 * Runs the tile map options page against a document and a local HTTPS server that plays the Bing
 * Maps metadata service. The fixture creates a tile map in the document, points the host setting
 * at the server and makes the server's certificate authority known to Qt; Open() then shows the
 * page while a transaction is open. The tests either change the map and read the page, or operate
 * the page and read the map. What the server answers is set with SetMetadata() before connecting.
 * The SSL default and the stored host would outlast a test, so the destructor undoes both.
 */
#include <mutex>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/map/TileMapWidget.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "rendering/LoopbackServer.h"
#include "rendering/TestCertificates.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

// The certificates are made on the first call and shared by the tests of this process. The server
// gets a pointer to them, which stays valid because a function-local static outlives the fixtures.
const test::TestCertificates& Certificates()
{
    static const test::TestCertificates certificates = test::MakeTestCertificates();
    return certificates;
}

// The API key typed by the Bing tests, kept in one place so that requests, map properties and the
// page's field can be searched for the same text.
constexpr const char* kKey = "Secret-Key_123";

class TileMapWidgetTest : public test::GuiTest {
protected:
    // The member initialisers have already started m_server when this body runs, so its address
    // can be used here. The authority is added to a copy of the default configuration, which
    // leaves m_previous unchanged for the destructor.
    TileMapWidgetTest() : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = m_previous;
        configuration.addCaCertificates(QSslCertificate::fromData(Certificates().authority, QSsl::Pem));
        QSslConfiguration::setDefaultConfiguration(configuration);
        QSettings().setValue(QStringLiteral("Map/bingMapsRestHost"), m_server.GetUrl(QString()).mid(8));
        InTransaction([&] {
            auto* view = new presentation::ViewSettings(*GetSettings());
            view->NotifyCreated();
            m_map = new presentation::TileMap(*view);
            m_map->NotifyCreated();
        });
    }

    ~TileMapWidgetTest() override
    {
        // The page goes before the transaction it was opened under, the reverse of Open(). Both go
        // before the settings and the SSL default are put back, so the page never lives under the
        // restored values.
        m_page.reset();
        m_transaction.reset();
        QSettings().remove(QStringLiteral("Map/bingMapsRestHost"));
        QSslConfiguration::setDefaultConfiguration(m_previous);
    }

    void Open()
    {
        // The transaction must exist before the page and stay open while the page is used, because
        // the page writes to the map as its controls change.
        m_transaction =
            std::make_unique<Transaction>(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
        m_page = std::make_unique<TileMapWidget>(*m_map, nullptr);
        m_page->resize(520, 460);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Reads the TileServerPreset stored as the entry's data, not its row, so the order of the
    // entries in the combo box does not matter.
    int Preset() const { return m_page->GetPresetComboBox()->currentData().toInt(); }

    // Sets the body for the following metadata requests. The lock is the one the server's handler
    // takes, so a reply is never built from a half-assigned value.
    void SetMetadata(const QByteArray& json)
    {
        const std::lock_guard lock(m_mutex);
        m_metadata = json;
    }

    static QByteArray MakeMetadata(const QString& imageUrl, int zoomMin, int zoomMax, int status,
                                   const QString& logo = {})
    {
        // The image address goes in last, by replace() instead of arg(), because it may hold
        // percent sequences. An address with "%2D" inserted earlier would offer "%2" as a place
        // marker, and the logo would land in the middle of the address.
        return QStringLiteral(R"({"statusCode": %1, "copyright": "(c) A", "brandLogoUri": "%2",
            "resourceSets": [{"resources": [{"imageUrl": "@IMAGE@", "imageWidth": 256, "imageHeight": 256,
              "zoomMin": %3, "zoomMax": %4, "imageUrlSubdomains": ["t0", "t1"],
              "imageryProviders": [{"attribution": "(c) A"}, {"attribution": ""}, {"attribution": "(c) B"}]}]}]})")
            .arg(status)
            .arg(logo)
            .arg(zoomMin)
            .arg(zoomMax)
            .replace(QStringLiteral("@IMAGE@"), imageUrl)
            .toUtf8();
    }

    QSslConfiguration m_previous;
    std::mutex m_mutex;
    QByteArray m_metadata;
    // The handler uses m_mutex and m_metadata, so the server is declared after them and destroyed
    // before them. Targets that start with "/logo" get a small PNG; any other target gets the
    // current metadata with HTTP status 200, even when the JSON itself reports an error.
    test::LoopbackServer m_server{[this](const test::HttpRequest& request) {
                                      if (request.target.startsWith("/logo")) {
                                          return test::MakeResponse(200, test::MakePng(Qt::blue, 8, 8), "image/png");
                                      }
                                      const std::lock_guard lock(m_mutex);
                                      return test::MakeResponse(200, m_metadata, "application/json");
                                  },
                                  &Certificates()};
    presentation::TileMap* m_map = nullptr;
    std::unique_ptr<Transaction> m_transaction;
    std::unique_ptr<TileMapWidget> m_page;
};

// The page is opened once and then has to follow each change of the address. OpenStreetMap is
// recognised with http or https and with or without the {s} subdomain; an unknown host counts as
// Custom.
TEST_F(TileMapWidgetTest, PresetFollowsTheAddress)
{
    struct Case {
        const char* url;
        TileServerPreset preset;
    };
    const Case cases[] = {
        {"", TileServerPreset::Custom},
        {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", TileServerPreset::OpenStreetMap},
        {"http://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png", TileServerPreset::OpenStreetMap},
        {"https://ecn.{s}.tiles.virtualearth.net/tiles/r{q}.jpeg?g=1", TileServerPreset::BingMaps},
        {"https://tiles.example.org/{z}/{x}/{y}.png", TileServerPreset::Custom},
    };
    // Stored before Open(), so the page meets them when it is built. The first is an imagery set
    // the page offers; the second is no known layer, and the page is expected to show "Basemap"
    // for it.
    InTransaction([&] {
        m_map->SetProperty("bingMapsImagerySet", std::string("CanvasDark"));
        m_map->SetProperty("bingMapsMapLayer", std::string("NotALayer"));
    });
    Open();
    for (const Case& c : cases) {
        InTransaction([&] { m_map->url.Set(c.url); });
        EXPECT_EQ(Preset(), static_cast<int>(c.preset)) << c.url;
        // The options page and the preset list share their numbering: row n of the combo box goes
        // with page n.
        EXPECT_EQ(m_page->GetOptionsPage(), m_page->GetPresetComboBox()->currentIndex()) << c.url;
        // Showing a preset writes nothing.
        EXPECT_EQ(m_map->url(), c.url);
    }
    EXPECT_EQ(m_page->GetImagerySetComboBox()->currentText(), QStringLiteral("CanvasDark"));
    EXPECT_EQ(m_page->GetMapLayerComboBox()->currentText(), QStringLiteral("Basemap"));
}

// Starts from a foreign server with its own attribution, so that values left over from it would
// show after the preset is chosen.
TEST_F(TileMapWidgetTest, OpenStreetMapPresetWritesItsServerAndCustomNothing)
{
    InTransaction([&] {
        m_map->url.Set("https://tiles.example.org/{z}/{x}/{y}.png");
        m_map->SetProperty("mapAttribution", std::string("Example"));
    });
    Open();
    QComboBox& presets = *m_page->GetPresetComboBox();
    // Looks the row up by its data and selects it; the change signal runs synchronously, so the
    // map can be checked on the next line.
    presets.setCurrentIndex(presets.findData(static_cast<int>(TileServerPreset::OpenStreetMap)));
    EXPECT_EQ(m_map->url(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_EQ(m_map->name(), "OpenStreetMap");
    EXPECT_EQ(m_map->maxZoom(), 19);
    EXPECT_EQ(m_map->tileWidth(), 256);
    EXPECT_TRUE(m_map->subdomains().empty());
    EXPECT_EQ(m_map->GetPropertyValue<std::string>("mapAttribution", "x"), "");
    EXPECT_TRUE(m_page->GetAttributionEdit()->text().isEmpty());

    // Custom has no server of its own to write, so the address from the preset before it stays as
    // a starting point.
    presets.setCurrentIndex(presets.findData(static_cast<int>(TileServerPreset::Custom)));
    EXPECT_EQ(m_map->url(), "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

TEST_F(TileMapWidgetTest, BingMapsConnectStoresTheConvertedTemplateAndNeverTheKey)
{
    // The template uses the service's own placeholders and plain http. Connecting must turn
    // {subdomain} into {s}, {quadkey} into {q}, {culture} into en-US and the scheme into https.
    // The logo address leads back to the local server.
    SetMetadata(MakeMetadata(QStringLiteral("http://ecn.{subdomain}.tiles.virtualearth.net/tiles/r{quadkey}.jpeg?g=1&mkt={culture}"),
                             1, 21, 200, m_server.GetUrl(QStringLiteral("/logo.png"))));
    Open();
    QComboBox& presets = *m_page->GetPresetComboBox();
    presets.setCurrentIndex(presets.findData(static_cast<int>(TileServerPreset::BingMaps)));
    m_page->GetImagerySetComboBox()->setCurrentText(QStringLiteral("Aerial"));
    // The blanks around the key must be trimmed: the request is later searched for "key=" followed
    // directly by the key.
    m_page->GetApiKeyEdit()->setText(QStringLiteral("  ") + QLatin1String(kKey) + QStringLiteral(" "));
    m_page->ConnectBingMaps();
    EXPECT_EQ(m_map->url(), "https://ecn.{s}.tiles.virtualearth.net/tiles/r{q}.jpeg?g=1&mkt=en-US");
    EXPECT_EQ(m_map->subdomains(), (std::vector<std::string>{"t0", "t1"}));
    EXPECT_EQ(m_map->minZoom(), 1);
    EXPECT_EQ(m_map->maxZoom(), 21);
    EXPECT_EQ(m_map->name(), "Bing Maps");
    EXPECT_EQ(m_map->GetPropertyValue<std::string>("mapAttribution", ""), "(c) A; (c) B");
    // rfind() with position 0 tests for a prefix. The logo is stored as its own image data, so the
    // map does not depend on the logo's address afterwards.
    EXPECT_EQ(m_map->GetPropertyValue<std::string>("mapAttributionLogo", "").rfind("data:image/png;base64,", 0), 0U);
    EXPECT_EQ(m_map->GetPropertyValue<std::string>("bingMapsImagerySet", ""), "Aerial");
    EXPECT_TRUE(m_page->GetApiKeyEdit()->text().isEmpty());
    EXPECT_EQ(Preset(), static_cast<int>(TileServerPreset::BingMaps));
    // The key went to the service only.
    bool sent = false;
    for (const test::HttpRequest& request : m_server.GetRequests()) {
        sent = sent || request.target.contains(QByteArray("key=") + kKey);
    }
    EXPECT_TRUE(sent);
    // Goes through the map's whole property list instead of a few known names, so a key stored
    // under an unexpected property is found too.
    for (const auto& [name, property] : m_map->GetProperties()) {
        EXPECT_EQ(m_map->GetPropertyValue<std::string>(name, "").find(kKey), std::string::npos) << name;
    }
}

TEST_F(TileMapWidgetTest, BingMapsConnectRefusesWhatItCannotUse)
{
    const QString tiles = QStringLiteral("https://ecn.{subdomain}.tiles.virtualearth.net/tiles/r{quadkey}.jpeg");
    const QString invalid = QStringLiteral("Bing Maps did not return valid imagery metadata. Check your API access.");
    struct Case {
        QByteArray metadata;
        QString message;
    };
    // In order: a highest zoom of 31, a negative lowest zoom, a range turned round (10 to 5), a
    // status of 401 inside an HTTP 200 reply, a body that is no JSON, a template that carries the
    // key with its hyphen percent-encoded, and a logo address that is not http or https.
    const Case cases[] = {
        {MakeMetadata(tiles, 0, 31, 200), invalid},
        {MakeMetadata(tiles, -1, 20, 200), invalid},
        {MakeMetadata(tiles, 10, 5, 200), invalid},
        {MakeMetadata(tiles, 0, 20, 401), invalid},
        {"not json", invalid},
        {MakeMetadata(tiles + QStringLiteral("?k=Secret%2DKey_123"), 0, 20, 200),
         QStringLiteral("Bing Maps did not return a usable tile URL without the API key.")},
        {MakeMetadata(tiles, 0, 20, 200, QStringLiteral("ftp://127.0.0.1/logo.png")),
         QStringLiteral("Bing Maps returned an invalid attribution logo.")},
    };
    Open();
    const std::string before = m_map->url();
    for (const Case& c : cases) {
        SetMetadata(c.metadata);
        m_page->GetApiKeyEdit()->setText(QLatin1String(kKey));
        try {
            m_page->ConnectBingMaps();
            ADD_FAILURE() << c.metadata.toStdString();
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetMessage(), c.message) << c.metadata.toStdString();
        }
        // A refused connect leaves the address as it was and keeps the typed key, so the user can
        // try again without typing it anew.
        EXPECT_EQ(m_map->url(), before);
        EXPECT_EQ(m_page->GetApiKeyEdit()->text(), QLatin1String(kKey));
    }
    // The cases above have filled the request log. It is emptied so that the last check proves a
    // blank key is refused before anything is sent.
    m_server.ClearRequests();
    m_page->GetApiKeyEdit()->setText(QStringLiteral("   "));
    EXPECT_THROW(m_page->ConnectBingMaps(), Exception);
    EXPECT_TRUE(m_server.GetRequests().empty());
}

TEST_F(TileMapWidgetTest, TypedCoordinateSystemIsStoredWhenEditingFinishes)
{
    Open();
    QComboBox& systems = *m_page->GetCoordinateSystemComboBox();
    systems.lineEdit()->clear();
    QTest::keyClicks(systems.lineEdit(), QStringLiteral("EPSG:3067"));
    // Typing alone must not reach the project; otherwise each partial code, such as "EPSG:3",
    // would be stored on the way.
    EXPECT_EQ(Project().coordinateSystem(), "EPSG:3857");
    // Emitted by hand in place of Enter or a change of focus, which makes the step independent of
    // window activation.
    Q_EMIT systems.lineEdit()->editingFinished();
    EXPECT_EQ(Project().coordinateSystem(), "EPSG:3067");
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Coordinate system changed"));
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QComboBox& presets = *m_page->GetPresetComboBox();
        presets.setCurrentIndex(presets.findData(static_cast<int>(TileServerPreset::BingMaps)));
        m_page->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/tilemap.png"));
    }
}

}  // namespace
}  // namespace mw::gui
