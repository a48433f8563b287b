/*
 * A form for a tile map's server preset and attribution and for the project's coordinate system.
 * Update derives the preset from the map's url, while a preset picked by the user goes through
 * OnPresetChanged to ApplyPreset. Bing Maps settings are written by ConnectBingMaps, after the
 * service's answer has passed its checks. These paths share m_updating: while one of them writes,
 * the signals its changes raise must not start Update or ApplyPreset again. Edits to the model are
 * made inside transactions.
 */
#include "gui/map/TileMapWidget.h"

#include <QBuffer>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/Transaction.h"
#include "gui/map/CoordinateSystemWidget.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/NetworkManager.h"
#include "gui/rendering/XyzClient.h"
#include "gui/services/Help.h"
#include "gui/widgets/ProgressDialog.h"
#include "presentation/graphics/TileMap.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// In milliseconds: a request on which nothing moves for ten seconds is aborted.
constexpr int kTransferLimitMs = 10000;

/// Sets the flag for its life and restores the earlier value, also on an exception.
class UpdatingGuard {
public:
    // The earlier value is read before the flag is set, so a nested guard restores true and the
    // outer one still holds.
    explicit UpdatingGuard(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~UpdatingGuard() { m_flag = m_previous; }
    // A copy would restore the flag a second time, possibly while another guard still needs it.
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

QString GetStringProperty(const presentation::TileMap& map, const char* name)
{
    return QString::fromStdString(map.GetPropertyValue<std::string>(name, std::string()));
}

// Always throws, so the lines after a failed check don't run. ConnectBingMaps relies on this.
void Fail(const QString& message)
{
    MW_THROW(Exception(message));
}

}  // namespace

// Keeps a reference to the tile map, which has to outlive the widget. The controls are filled
// before their signals are connected, so building the form changes nothing in the model.
TileMapWidget::TileMapWidget(presentation::TileMap& tileMap, QWidget* parent) : QWidget(parent), m_tileMap(tileMap)
{
    SetHelpTopic(*this, HelpTopic::ViewsMaps);
    tileMap.url.GetChangedSignal().Connect(*this, ModelCallback(this, [this] { Update(); }));

    auto* layout = new QVBoxLayout(this);
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("tileMapPreset"));
    // Each entry carries its preset as item data, which SelectPreset searches and ApplyPreset
    // reads. The order of the entries must match that of the option pages.
    m_preset->addItem(MakeIcon(QStringLiteral("cog.png")), tr("Custom"), static_cast<int>(TileServerPreset::Custom));
    m_preset->addItem(MakeIcon(QStringLiteral("openstreetmap.png")), QStringLiteral("OpenStreetMap"),
                      static_cast<int>(TileServerPreset::OpenStreetMap));
    m_preset->addItem(MakeIcon(QStringLiteral("bing_maps.png")), QStringLiteral("Bing Maps"),
                      static_cast<int>(TileServerPreset::BingMaps));
    layout->addWidget(m_preset);

    auto* optionsGroup = new QGroupBox(tr("Options"), this);
    m_options = new QStackedLayout(optionsGroup);
    auto* custom = new QWidget(optionsGroup);
    (new QFormLayout(custom))->addRow(new QLabel(tr("Adjust custom tile server properties on the Properties tab."), custom));
    auto* osm = new QWidget(optionsGroup);
    (new QFormLayout(osm))->addRow(new QLabel(tr("No options available."), osm));
    auto* bing = new QWidget(optionsGroup);
    auto* bingForm = new QFormLayout(bing);
    m_imagerySet = new QComboBox(bing);
    m_imagerySet->addItems({QStringLiteral("Aerial"), QStringLiteral("AerialWithLabelsOnDemand"),
                            QStringLiteral("CanvasDark"), QStringLiteral("CanvasLight"), QStringLiteral("CanvasGray"),
                            QStringLiteral("OrdnanceSurvey"), QStringLiteral("RoadOnDemand")});
    m_mapLayer = new QComboBox(bing);
    m_mapLayer->addItems({QStringLiteral("Basemap"), QStringLiteral("Background"), QStringLiteral("Foreground"),
                          QStringLiteral("TrafficFlow"), QStringLiteral("Buildings")});
    m_apiKey = new QLineEdit(bing);
    m_apiKey->setObjectName(QStringLiteral("bingMapsApiKey"));
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setPlaceholderText(tr("Your API key (not saved)"));
    auto* connectButton = new QPushButton(tr("Connect"), bing);
    connectButton->setObjectName(QStringLiteral("connectBingMaps"));
    bingForm->addRow(tr("Imagery set:"), m_imagerySet);
    bingForm->addRow(tr("Map layer:"), m_mapLayer);
    bingForm->addRow(tr("API key:"), m_apiKey);
    bingForm->addRow(connectButton);
    // Same order as the preset entries, since OnPresetChanged uses the preset's index as the page
    // number.
    for (QWidget* page : {custom, osm, bing}) {
        m_options->addWidget(page);
    }
    layout->addWidget(optionsGroup, 1);

    auto* attributionForm = new QFormLayout;
    m_attribution = new QLineEdit(GetStringProperty(tileMap, "mapAttribution"), this);
    m_attribution->setPlaceholderText(tr("Copyright required by your tile provider"));
    attributionForm->addRow(tr("Attribution:"), m_attribution);
    layout->addLayout(attributionForm);

    auto* projectGroup = new QGroupBox(tr("Project"), this);
    auto* projectForm = new QFormLayout(projectGroup);
    m_coordinateSystem = new QComboBox(projectGroup);
    m_coordinateSystem->setEditable(true);
    // Filled in one go: thousands of items one by one would lay the list out each time.
    QStringList ids;
    for (const auto& [id, info] :
         SortCoordinateSystems(geometry::CoordinateSystemManager::GetInstance().GetCoordinateSystems())) {
        ids << QString::fromStdString(id);
    }
    m_coordinateSystem->addItems(ids);
    const domain::Project* project = GetProject();
    // Shows an empty text when no project is open.
    m_coordinateSystem->setCurrentText(project != nullptr ? QString::fromStdString(project->coordinateSystem())
                                                          : QString());
    projectForm->addRow(tr("Coordinate system:"), m_coordinateSystem);
    layout->addWidget(projectGroup);

    connect(m_preset, &QComboBox::currentIndexChanged, this, [this] { RunBehindBarrier([this] { OnPresetChanged(); }); });
    connect(connectButton, &QPushButton::clicked, this, [this] { RunBehindBarrier([this] { ConnectBingMaps(); }); });
    connect(m_attribution, &QLineEdit::editingFinished, this,
            [this] { RunBehindBarrier([this] { OnAttributionEdited(); }); });
    // A typed code is stored once its editing is finished, not at every keystroke: each
    // partial code would be an undo step and a re-render of every map.
    const auto commitSystem = [this] {
        RunBehindBarrier([this] { OnCoordinateSystemChanged(m_coordinateSystem->currentText()); });
    };
    connect(m_coordinateSystem->lineEdit(), &QLineEdit::editingFinished, this, commitSystem);
    // Choosing from the list and leaving the field can both report the same text;
    // OnCoordinateSystemChanged ignores the repeat.
    connect(m_coordinateSystem, &QComboBox::activated, this, commitSystem);
    // Runs last, when the preset signal is connected: selecting the matching entry then also
    // switches the options page, while the guard in Update keeps ApplyPreset from writing to the
    // map.
    Update();
}

// The url callback captures this widget, so it has to be cut off before the members go.
TileMapWidget::~TileMapWidget()
{
    DisconnectAll();
}

int TileMapWidget::GetOptionsPage() const
{
    return m_options->currentIndex();
}

// An unknown preset leaves the selection alone. Selecting the current entry again raises no
// signal, so the page and the model stay untouched.
void TileMapWidget::SelectPreset(TileServerPreset preset)
{
    const int index = m_preset->findData(static_cast<int>(preset), Qt::UserRole, Qt::MatchExactly);
    if (index >= 0) {
        m_preset->setCurrentIndex(index);
    }
}

void TileMapWidget::Update()
{
    // The url change comes from this widget's own writing, whose controls are already set.
    if (m_updating) {
        return;
    }
    // Selecting a preset below calls OnPresetChanged in turn. With the flag set it still switches
    // the page, but ApplyPreset returns at once, so showing a map never makes an undo step.
    const UpdatingGuard guard(m_updating);
    const QString url = QString::fromStdString(m_tileMap.url());
    if (IsOpenStreetMapTileUrl(url)) {
        SelectPreset(TileServerPreset::OpenStreetMap);
        return;
    }
    // Braces aren't allowed in a host name, so a url with {s} in its host wouldn't parse. Each
    // one-letter placeholder becomes an x, and only this copy is changed.
    static const QRegularExpression placeholder(QStringLiteral("\\{[a-z]\\}"));
    QString parsable = url;
    parsable.replace(placeholder, QStringLiteral("x"));
    const QString host = QUrl(parsable, QUrl::TolerantMode).host(QUrl::FullyDecoded);
    // The leading dot demands a real subdomain; a host that merely ends in the same letters
    // doesn't match.
    if (host.endsWith(QLatin1Char('.') + GetBingMapsTileDomain())) {
        const int imagery = m_imagerySet->findText(GetStringProperty(m_tileMap, "bingMapsImagerySet"), Qt::MatchExactly);
        // A stored value that isn't in the list keeps the current choice; index -1 would empty the
        // box.
        if (imagery >= 0) {
            m_imagerySet->setCurrentIndex(imagery);
        }
        const int layer = m_mapLayer->findText(GetStringProperty(m_tileMap, "bingMapsMapLayer"), Qt::MatchExactly);
        if (layer >= 0) {
            m_mapLayer->setCurrentIndex(layer);
        }
        SelectPreset(TileServerPreset::BingMaps);
        return;
    }
    SelectPreset(TileServerPreset::Custom);
}

// Switches the page on each change, also when Update made it; whether the model is written is
// decided in ApplyPreset.
void TileMapWidget::OnPresetChanged()
{
    m_options->setCurrentIndex(m_preset->currentIndex());
    ApplyPreset();
}

// Only OpenStreetMap has fixed values to write. Custom keeps the map's current settings, and Bing
// Maps waits for ConnectBingMaps, which needs a key and the service's answer.
void TileMapWidget::ApplyPreset()
{
    if (m_updating) {
        return;
    }
    // Declared before the transaction and so destroyed after it: the flag still holds while the
    // transaction ends. ConnectBingMaps keeps the same order.
    const UpdatingGuard guard(m_updating);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (m_preset->currentData(Qt::UserRole).toInt() == static_cast<int>(TileServerPreset::OpenStreetMap)) {
        m_tileMap.name.Set("OpenStreetMap");
        m_tileMap.SetProperty("mapAttribution", std::string());
        m_tileMap.SetProperty("mapAttributionLogo", std::string());
        m_attribution->clear();
        m_tileMap.url.Set((QStringLiteral("https://") + GetOpenStreetMapHost() + QStringLiteral("/{z}/{x}/{y}.png"))
                              .toStdString());
        // This url has no {s} placeholder, so subdomains left from another server are removed.
        m_tileMap.subdomains.Set(std::vector<std::string>());
        m_tileMap.minZoom.Set(0);
        m_tileMap.maxZoom.Set(19);
        m_tileMap.tileWidth.Set(256);
        m_tileMap.tileHeight.Set(256);
    }
    transaction.Commit(tr("Change tile server preset"));
}

// Loads one address behind a progress dialog and returns its body. Callers have to treat an empty
// result as a failure.
QByteArray TileMapWidget::Fetch(const QUrl& url)
{
    QNetworkRequest request(url);
    // Past answers are ignored, so a connection attempt shows the service's present state.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The metadata address contains the API key, so the reply is kept out of the cache along with
    // it.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed only within the same scheme, host and port, which keeps the request
    // from being passed on to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kTransferLimitMs);
    QByteArray result;
    ProgressDialog dialog(tr("Connecting..."), this);
    // A time-out throws "Timed out" from here; failures give an empty body, which the checks
    // report without the address and its key.
    dialog.RunWithTimeout([&](ProgressDialog& progress) {
        NetworkManager::GetInstance().GetTile(request, progress, [&result, &progress](const QByteArray& body) {
            result = body;
            // Closes the dialog, which ends its run; the body has been stored just before.
            progress.accept();
        });
    });
    return result;
}

// Everything is fetched and checked before the transaction starts, so a failure at any check
// leaves the map as it was and the key in its field for another try.
void TileMapWidget::ConnectBingMaps()
{
    // Spaces picked up when pasting would make the key invalid and would also defeat the search
    // for it in the tile url.
    const QString key = m_apiKey->text().trimmed();
    if (key.isEmpty()) {
        Fail(tr("Enter your Bing Maps API key to connect."));
    }
    QUrl metadata(QStringLiteral("https://") + GetBingMapsRestHost() + QStringLiteral("/REST/v1/Imagery/Metadata/") +
                      m_imagerySet->currentText(),
                  QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("output"), QStringLiteral("json"));
    query.addQueryItem(QStringLiteral("include"), QStringLiteral("ImageryProviders"));
    query.addQueryItem(QStringLiteral("uriScheme"), QStringLiteral("https"));
    // Encoded beforehand because QUrlQuery reads percent sequences as already encoded, and a
    // character such as & would otherwise end the value early.
    query.addQueryItem(QStringLiteral("ml"), QString::fromLatin1(QUrl::toPercentEncoding(m_mapLayer->currentText())));
    query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    metadata.setQuery(query);

    const QJsonObject root = QJsonDocument::fromJson(Fetch(metadata)).object();
    // An empty or malformed answer gives an empty object, and each missing step in this chain
    // gives an empty value in turn. No step needs its own check; the test below catches them all.
    const QJsonObject resource =
        root.value(QLatin1String("resourceSets")).toArray().at(0).toObject().value(QLatin1String("resources")).toArray().at(0).toObject();
    const QString imageUrl = resource.value(QLatin1String("imageUrl")).toString();
    const int width = resource.value(QLatin1String("imageWidth")).toInt(0);
    const int height = resource.value(QLatin1String("imageHeight")).toInt(0);
    const int zoomMin = resource.value(QLatin1String("zoomMin")).toInt(0);
    const int zoomMax = resource.value(QLatin1String("zoomMax")).toInt(0);
    // Rejects incomplete answers, where missing numbers have become 0, and zoom ranges outside 0
    // to 30. A range of 1 to 21 passes; 5 to 3 does not.
    if (root.value(QLatin1String("statusCode")).toInt(0) != 200 || imageUrl.isEmpty() || width < 1 || height < 1 ||
        zoomMax > 30 || zoomMin < 0 || zoomMin > zoomMax) {
        Fail(tr("Bing Maps did not return valid imagery metadata. Check your API access."));
    }
    QString tiles = imageUrl;
    // The service's placeholder names are shortened to one letter in braces, the form that Update
    // also recognises when it reads the url back.
    tiles.replace(QLatin1String("{subdomain}"), QLatin1String("{s}"));
    tiles.replace(QLatin1String("{quadkey}"), QLatin1String("{q}"));
    tiles.replace(QLatin1String("{culture}"), QLatin1String("en-US"));
    if (tiles.startsWith(QLatin1String("http://"))) {
        tiles.replace(0, 7, QStringLiteral("https://"));
    }
    // The tile url is stored in the map, so one that contains the key is refused. It is decoded
    // first, so that a percent-encoded key is found too.
    if (!tiles.startsWith(QLatin1String("https://")) ||
        QUrl::fromPercentEncoding(tiles.toUtf8()).contains(key, Qt::CaseSensitive)) {
        Fail(tr("Bing Maps did not return a usable tile URL without the API key."));
    }
    std::vector<std::string> subdomains;
    for (const QJsonValue& subdomain : resource.value(QLatin1String("imageUrlSubdomains")).toArray()) {
        subdomains.push_back(subdomain.toString().toStdString());
    }
    QStringList attributions{root.value(QLatin1String("copyright")).toString()};
    for (const QJsonValue& provider : resource.value(QLatin1String("imageryProviders")).toArray()) {
        attributions << provider.toObject().value(QLatin1String("attribution")).toString();
    }
    attributions.removeAll(QString());
    attributions.removeDuplicates();
    QString logo;
    QUrl logoUrl(root.value(QLatin1String("brandLogoUri")).toString());
    // The logo is optional: without an address it stays empty and the connection goes on.
    if (!logoUrl.isEmpty()) {
        if (logoUrl.scheme() == QLatin1String("http")) {
            logoUrl.setScheme(QStringLiteral("https"));
        }
        // Any scheme other than http or https, including none, is refused before a request is
        // made.
        if (logoUrl.scheme() != QLatin1String("https")) {
            Fail(tr("Bing Maps returned an invalid attribution logo."));
        }
        // Decoding proves that the answer really is an image; an empty body from a failed request
        // ends here as well.
        const QImage image = QImage::fromData(Fetch(logoUrl));
        if (image.isNull()) {
            Fail(tr("Bing Maps did not return a valid attribution logo."));
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Written as PNG whatever format arrived, so it matches the type named in the data
        // address. The logo is then held in the property itself and needs no later download.
        image.save(&buffer, "PNG");
        logo = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }

    // The network work is over by now. From here on, the url signal must not make Update react to
    // a half-written map.
    const UpdatingGuard guard(m_updating);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const QString attribution = attributions.join(QStringLiteral("; "));
    m_tileMap.name.Set("Bing Maps");
    m_tileMap.SetProperty("bingMapsImagerySet", m_imagerySet->currentText().toStdString());
    m_tileMap.SetProperty("bingMapsMapLayer", m_mapLayer->currentText().toStdString());
    m_tileMap.SetProperty("mapAttributionLogo", logo.toStdString());
    m_tileMap.SetProperty("mapAttribution", attribution.toStdString());
    m_tileMap.subdomains.Set(subdomains);
    m_tileMap.minZoom.Set(zoomMin);
    m_tileMap.maxZoom.Set(zoomMax);
    m_tileMap.tileWidth.Set(width);
    m_tileMap.tileHeight.Set(height);
    m_tileMap.url.Set(tiles.toStdString());
    // Setting the text from code doesn't raise editingFinished, so this makes no second
    // transaction through OnAttributionEdited.
    m_attribution->setText(attribution);
    // The key has served its purpose, and none of the properties set above contains it.
    m_apiKey->clear();
    transaction.Commit(tr("Change tile server preset"));
}

// Stores the text as typed; an emptied field stores an empty attribution.
void TileMapWidget::OnAttributionEdited()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_tileMap.SetProperty("mapAttribution", m_attribution->text().toStdString());
    transaction.Commit(tr("Change map attribution"));
}

void TileMapWidget::OnCoordinateSystemChanged(const QString& text)
{
    domain::Project* project = GetProject();
    // Leaving the field ends its editing even when nothing was typed, so an unchanged code must
    // not become an undo step. Without a project there is nothing to store.
    if (project == nullptr || project->coordinateSystem() == text.toStdString()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    project->coordinateSystem.Set(text.toStdString());
    transaction.Commit(tr("Coordinate system changed"));
}

}  // namespace mw::gui
