/*
 * Keeps a form and a map's URL in step in both directions: a change of the stored URL refills the
 * fields, and an edit in the form rebuilds the query and stores the URL again. The server's
 * capabilities supply the layers and image formats to choose from, and a copy of them is kept
 * because the bounds of the selected layers are computed from it later. The edits and the button
 * click run behind the exception barrier, and the model's signal comes in through ModelCallback.
 * Both kinds of connection are cut in the destructor before the children go.
 */
#include "gui/map/WmsWidget.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <limits>
#include <set>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/services/Help.h"
#include "gui/widgets/ProgressDialog.h"
#include "presentation/graphics/WmsMap.h"

namespace mw::gui {

namespace {

/// One query item as the map-service client writes them: commas, "/" and ":" kept.
QString MakeQueryItem(const char* key, const QString& value)
{
    // The encoded value is plain ASCII, so the Latin-1 conversion loses nothing. A layer named
    // "roads&rail" becomes "roads%26rail" and stays one value.
    return QLatin1String(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value, "/:,"));
}

}  // namespace

WmsWidget::WmsWidget(presentation::WmsMap& map, QWidget* parent) : QWidget(parent), m_map(map)
{
    // Update uses all four input widgets, so the URL must not change until the code below has
    // created them.
    map.url.GetChangedSignal().Connect(*this, ModelCallback(this, [this] { Update(); }));
    SetHelpTopic(*this, HelpTopic::ViewsMaps);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("URL:"), this));
    m_urlEdit = new QLineEdit(this);
    row->addWidget(m_urlEdit, 1);
    auto* connectButton = new QPushButton(tr("Connect"), this);
    row->addWidget(connectButton);
    layout->addLayout(row);

    auto* layers = new QGroupBox(tr("Layers"), this);
    auto* layersLayout = new QVBoxLayout(layers);
    m_layerList = new ListBuilderWidget(26, layers);
    layersLayout->addWidget(m_layerList);
    layout->addWidget(layers, 1);

    auto* options = new QGroupBox(tr("Options"), this);
    auto* form = new QFormLayout(options);
    m_versionComboBox = new QComboBox(options);
    // Editable so that a value outside the list can be shown: Update fills both boxes with
    // setEditText, which needs an edit field.
    m_versionComboBox->setEditable(true);
    m_versionComboBox->addItems({tr("1.0.0"), tr("1.1.0"), tr("1.1.1"), tr("1.3.0")});
    m_formatComboBox = new QComboBox(options);
    m_formatComboBox->setEditable(true);
    form->addRow(tr("Version:"), m_versionComboBox);
    form->addRow(tr("Format:"), m_formatComboBox);
    layout->addWidget(options);

    const auto apply = [this] { RunBehindBarrier([this] { Apply(); }); };
    connect(m_urlEdit, &QLineEdit::editingFinished, this, apply);
    connect(m_versionComboBox, &QComboBox::currentIndexChanged, this, apply);
    connect(m_formatComboBox, &QComboBox::currentIndexChanged, this, apply);
    // UpdateBounds finds the layers by the names in item.data. Update fills that field too, so the
    // bounds come out the same if storing the URL has refilled the list in between.
    const auto applyAndBound = [this] {
        RunBehindBarrier([this] {
            Apply();
            UpdateBounds();
        });
    };
    connect(m_layerList, &ListBuilderWidget::ItemAdded, this, applyAndBound);
    connect(m_layerList, &ListBuilderWidget::ItemRemoved, this, applyAndBound);
    // The bounds are a union over the selected layers, so a new order leaves them as they are and
    // only the "layers" item has to be rewritten.
    connect(m_layerList, &ListBuilderWidget::OrderChanged, this, apply);
    connect(connectButton, &QPushButton::clicked, this, [this] { RunBehindBarrier([this] { Connect(); }); });
    // Filling the address and the two edit texts from code emits neither editingFinished nor
    // currentIndexChanged, so these three do not write back what was just read.
    Update();
}

WmsWidget::~WmsWidget()
{
    // The map outlives the page, so its URL signal has to let go of this receiver first.
    DisconnectAll();
    // Destroying the children takes the focus from the address box, which then reports its
    // editing finished: nothing may reach this half-destroyed widget any more.
    for (const QObject* child : std::initializer_list<const QObject*>{m_urlEdit, m_versionComboBox, m_formatComboBox,
                                                                      m_layerList}) {
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

void WmsWidget::Update()
{
    // The address box shows the URL without its query; three items of the query go to the other
    // fields. Keys are matched in lower case as Apply writes them, and a missing item leaves its
    // field empty.
    const QUrl url(QString::fromStdString(m_map.url()));
    m_urlEdit->setText(url.adjusted(QUrl::RemoveQuery).toString());
    const QUrlQuery query(url);
    m_versionComboBox->setEditText(query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded));
    m_formatComboBox->setEditText(query.queryItemValue(QStringLiteral("format"), QUrl::FullyDecoded));
    const QString layers = query.queryItemValue(QStringLiteral("layers"), QUrl::FullyDecoded);
    std::vector<ListBuilderWidget::Item> selected;
    // Splitting an empty string with KeepEmptyParts yields one empty entry, so without this check
    // a URL with no layers would show a nameless one.
    if (!layers.isEmpty()) {
        for (const QString& name : layers.split(u',', Qt::KeepEmptyParts)) {
            ListBuilderWidget::Item item;
            // The URL carries names only, so the name also serves as the visible text here,
            // whereas items built by AddLayerItem show the title.
            item.text = name;
            item.data = name;
            selected.push_back(item);
        }
    }
    m_layerList->SetSelectedItems(selected);
}

void WmsWidget::Apply()
{
    // A query typed into the address box does not survive: setQuery below replaces it with the one
    // built from the fields.
    QUrl url(m_urlEdit->text().trimmed());
    QStringList names;
    for (const ListBuilderWidget::Item& item : m_layerList->GetSelectedItems()) {
        names << item.data.toString();
    }
    // Built item by item: a stored name can neither end its item nor add one of its own.
    url.setQuery(MakeQueryItem("version", m_versionComboBox->currentText()) + u'&' +
                     MakeQueryItem("format", m_formatComboBox->currentText()) + u'&' +
                     MakeQueryItem("layers", names.join(u',')),
                 QUrl::StrictMode);
    m_map.url.Set(url.toString(QUrl::FullyEncoded).toStdString());
}

void WmsWidget::Connect()
{
    ProgressDialog dialog(tr("Connecting..."), this);
    // A failure ends the wait and is the one message of the click.
    std::exception_ptr failure;
    // The callbacks only record the outcome and end the dialog through accept or reject; they
    // refer to locals of this method.
    dialog.RunWithTimeout([&](ProgressDialog& progress) {
        const WmsClient client(m_urlEdit->text().trimmed(), nullptr);
        client.GetCapabilities(
            progress,
            [this, &progress](const WmsClient::Capabilities& capabilities) {
                SetCapabilities(capabilities);
                progress.accept();
            },
            [&failure, &progress](std::exception_ptr error) {
                failure = std::move(error);
                progress.reject();
            });
    });
    // Thrown only after the dialog's run has ended, so that the exception leaves through the
    // barrier around the click.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void WmsWidget::SetCapabilities(const WmsClient::Capabilities& capabilities)
{
    std::vector<ListBuilderWidget::Item> available;
    for (const WmsClient::Layer& layer : capabilities.layers) {
        AddLayerItem(available, layer);
    }
    m_layerList->SetAvailableItems(available);
    m_versionComboBox->setCurrentText(capabilities.version);
    // The first format added to the emptied box becomes current, and that index change runs Apply,
    // which stores the version set above as well.
    m_formatComboBox->clear();
    for (const QString& format : capabilities.formats) {
        if (!format.startsWith(QLatin1String("image/"))) {
            continue;
        }
        m_formatComboBox->addItem(format);
        // PNG is preferred wherever it stands, otherwise the first image format stays current.
        // With "text/xml", "image/jpeg", "image/png" the first is skipped, JPEG gets index 0, and
        // PNG is then selected at index 1.
        if (format == QLatin1String("image/png")) {
            m_formatComboBox->setCurrentIndex(m_formatComboBox->count() - 1);
        }
    }
    // An own copy, since UpdateBounds needs the layer tree at later changes of the selection, long
    // after this call.
    m_capabilities = std::make_unique<WmsClient::Capabilities>(capabilities);
}

// Appends the layer and, recursively, its sublayers. The children must be complete before the
// final push_back, which copies the item.
void WmsWidget::AddLayerItem(std::vector<ListBuilderWidget::Item>& parent, const WmsClient::Layer& layer) const
{
    const QRectF& box = layer.boundingBox;
    // Server texts are escaped: the tooltip is rich text.
    QString toolTip =
        tr("<p style='white-space: pre'><b>Title:</b> %1<br><b>Name:</b> %2<br><b>Abstract:</b> %3<br><b>Keywords:</b> "
           "%4<br><b>Bounding Box:</b> %5 %6 %7 %8<br><b>CRS:</b> %9</p>")
            .arg(layer.title.toHtmlEscaped(), layer.name.toHtmlEscaped(), layer.abstract.toHtmlEscaped(),
                 layer.keywords.join(QStringLiteral(", ")).toHtmlEscaped(), QString::number(box.left()),
                 QString::number(box.top()), QString::number(box.right()), QString::number(box.bottom()),
                 layer.crs.join(QStringLiteral(", ")).toHtmlEscaped());
    const domain::Project* project = GetProject();
    const QString coordinateSystem =
        project != nullptr ? QString::fromStdString(project->coordinateSystem()) : QString();
    // Without a project or a coordinate system no layer fits, so each gets the warning. It is only
    // a mark: the layer is still listed. Case is ignored, so "epsg:4326" matches "EPSG:4326".
    const bool fits = !coordinateSystem.isEmpty() && layer.crs.contains(coordinateSystem, Qt::CaseInsensitive);
    ListBuilderWidget::Item item;
    if (!fits) {
        item.icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
        toolTip += QStringLiteral("<p><img src='%1'/> %2</p>")
                       .arg(ToDataUrl(item.icon.pixmap(16, 16)),
                            tr("Layer is incompatible with project coordinate system."));
    }
    item.text = layer.title;
    // The name, not the title, identifies a layer in Apply and UpdateBounds.
    item.data = layer.name;
    item.toolTip = toolTip;
    for (const WmsClient::Layer& child : layer.layers) {
        AddLayerItem(item.children, child);
    }
    parent.push_back(item);
}

void WmsWidget::UpdateBounds()
{
    // Before the first answer from a server the bounds already stored in the map stay untouched.
    if (!m_capabilities) {
        return;
    }
    std::set<QString> names;
    for (const ListBuilderWidget::Item& item : m_layerList->GetSelectedItems()) {
        names.insert(item.data.toString());
    }
    bool any = false;
    // Starting from the opposite extremes lets the first box found set all four values.
    double west = std::numeric_limits<double>::max();
    double east = std::numeric_limits<double>::lowest();
    double south = std::numeric_limits<double>::max();
    double north = std::numeric_limits<double>::lowest();
    const std::function<void(const WmsClient::Layer&)> collect = [&](const WmsClient::Layer& layer) {
        const QRectF& box = layer.boundingBox;
        // A box without width and height counts as no box; taking it in would stretch the bounds
        // to a single point. A box with just one zero extent still counts.
        if (names.count(layer.name) != 0 && !(box.width() == 0.0 && box.height() == 0.0)) {
            any = true;
            west = std::min(west, box.left());
            east = std::max(east, box.right());
            // Either edge may hold the larger latitude, so both are compared. Boxes of 40 to 50
            // and 45 to 55 give south 40 and north 55.
            south = std::min({south, box.top(), box.bottom()});
            north = std::max({north, box.top(), box.bottom()});
        }
        for (const WmsClient::Layer& child : layer.layers) {
            collect(child);
        }
    };
    for (const WmsClient::Layer& layer : m_capabilities->layers) {
        collect(layer);
    }
    if (!any) {
        // With no usable box the starting extremes must not reach the map, so all four bounds
        // become zero.
        west = east = south = north = 0.0;
    }
    m_map.westBoundLongitude.Set(west);
    m_map.northBoundLatitude.Set(north);
    m_map.eastBoundLongitude.Set(east);
    m_map.southBoundLatitude.Set(south);
}

}  // namespace mw::gui
