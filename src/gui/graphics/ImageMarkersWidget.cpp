/*
 * Lets the user pin an image by placing a red and a blue marker on the picture and typing the
 * world coordinates that belong to them. The tool bar's checkable actions hold the mode, which the
 * marker scene widget reads in its mouse handlers. A drag moves only that widget's own copy of a
 * marker; the release stores it in the image in a transaction, and the image's changed signals
 * lead back to Refresh, which rebuilds the scene. Opening another file replaces the image's bytes,
 * and exporting writes them out as they are.
 */
#include "gui/graphics/ImageMarkersWidget.h"

#include <QActionGroup>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/CoordinateEdit.h"
#include "gui/views/DocumentView.h"
#include "gui/graphics/ImageGraphicsItem.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/View.h"
#include "presentation/graphics/Image.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

constexpr double kZoomFactor = 1.3;

// MarkerSceneWidget has no Q_OBJECT, so its own tr would search the base class's context; this
// searches under the outer widget's name.
QString Translate(const char* text)
{
    return QCoreApplication::translate("mw::gui::ImageMarkersWidget", text);
}

/// The picture in its own coordinates with the red and the blue cross-hair; pans, or places
/// the marker of the mode on a left press and drag, and stores it on release.
class MarkerSceneWidget : public SceneWidget {
public:
    MarkerSceneWidget(QGraphicsScene& scene, presentation::Image& image, QAction* pan, QAction* red, QAction* blue,
                      QWidget* parent)
        : SceneWidget(scene, parent),
          m_image(&image),
          m_panAction(pan),
          m_redAction(red),
          m_blueAction(blue),
          m_red(image.imageX1(), image.imageY1()),
          m_blue(image.imageX2(), image.imageY2())
    {
        // Reads the pan action, so the actions must exist and the starting mode must be checked
        // before this widget is built.
        UpdateCursor();
    }

    ~MarkerSceneWidget() override = default;

    QPointF GetRed() const { return m_red; }
    QPointF GetBlue() const { return m_blue; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        SceneWidget::mousePressEvent(event);
        RunBehindBarrier([&] {
            const QPointF position = MapToScene(event->position().toPoint());
            // This test comes first, so the middle button pans in every mode and the user can
            // shift the picture without leaving a marker mode.
            if (event->button() == Qt::MiddleButton ||
                (m_panAction->isChecked() && event->button() == Qt::LeftButton)) {
                m_panning = true;
                m_panAnchor = position;
            } else if (event->button() == Qt::LeftButton) {
                if (m_redAction->isChecked()) {
                    m_red = position;
                    update();
                } else if (m_blueAction->isChecked()) {
                    m_blue = position;
                    update();
                }
            }
            UpdateCursor();
        });
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        SceneWidget::mouseMoveEvent(event);
        RunBehindBarrier([&] {
            const QPointF position = MapToScene(event->position().toPoint());
            if (m_panning) {
                // The anchor stays the scene point that was grabbed: with an anchor x of 100 and
                // the pointer now over 90, Pan receives 10.
                Pan(m_panAnchor - position);
            } else if (!m_panAction->isChecked() && event->buttons() == Qt::LeftButton) {
                // Reached only while the left button alone is held; with a second button down the
                // marker stays where it is.
                if (m_redAction->isChecked()) {
                    m_red = position;
                    update();
                } else if (m_blueAction->isChecked()) {
                    m_blue = position;
                    update();
                }
            }
            UpdateCursor();
        });
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        SceneWidget::mouseReleaseEvent(event);
        RunBehindBarrier([&] {
            // Any release ends panning, but only a left release stores a marker, so a
            // middle-button pan in a marker mode leaves the image unchanged. In pan mode neither
            // marker action is checked and nothing is stored.
            m_panning = false;
            if (event->button() == Qt::LeftButton) {
                if (m_redAction->isChecked()) {
                    // Until now the drag has changed only m_red. Both coordinates go to the image
                    // in one transaction, so the marker is stored as a whole.
                    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
                    m_image->imageX1.Set(m_red.x());
                    m_image->imageY1.Set(m_red.y());
                    transaction.Commit(Translate("Set red marker"));
                } else if (m_blueAction->isChecked()) {
                    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
                    m_image->imageX2.Set(m_blue.x());
                    m_image->imageY2.Set(m_blue.y());
                    transaction.Commit(Translate("Set blue marker"));
                }
            }
            UpdateCursor();
        });
    }

    void paintEvent(QPaintEvent* event) override
    {
        SceneWidget::paintEvent(event);
        QPainter painter(this);
        // Drawn after the scene and in widget pixels, so the cross-hairs lie over the picture,
        // span the whole widget and stay 3 pixels wide at every zoom.
        for (const auto& [marker, color] : {std::pair(m_red, Qt::red), std::pair(m_blue, Qt::blue)}) {
            const QPoint p = MapFromScene(marker);
            painter.setPen(QPen(QBrush(color), 3, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(p.x(), 0, p.x(), height());
            painter.drawLine(0, p.y(), width(), p.y());
        }
        painter.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the rect's size: in a widget
        // 300 pixels wide, a width of 299 puts the right edge on the last pixel, 299.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void UpdateCursor()
    {
        // Each mouse handler ends with this call, because a mode change in the tool bar does not
        // notify the widget; the cursor catches up at the next mouse event.
        setCursor(m_panning ? Qt::ClosedHandCursor : m_panAction->isChecked() ? Qt::OpenHandCursor : Qt::CrossCursor);
    }

    presentation::Image* m_image = nullptr;
    QAction* m_panAction = nullptr;
    QAction* m_redAction = nullptr;
    QAction* m_blueAction = nullptr;
    bool m_panning = false;
    QPointF m_panAnchor{0.0, 0.0};
    QPointF m_red;
    QPointF m_blue;
};

/// A world coordinate row; the value is set inside the dialog's transaction, and an entry
/// without a valid value sets 0.
template <class P>
CoordinateEdit* MakeWorldEdit(DocumentView* view, Qt::Orientation orientation, P& property, QWidget* parent)
{
    auto* edit = new CoordinateEdit(view, orientation, parent);
    // Set before the signal is connected, so that filling in the start value does not write to the
    // property.
    edit->SetValue(property());
    // The property is captured by reference and has to outlive the edit; the connection itself
    // ends with the edit.
    QObject::connect(edit, &CoordinateEdit::ValueChanged, edit, [edit, &property] {
        RunBehindBarrier([&] { property.Set(edit->GetValue().value_or(0.0)); });
    });
    return edit;
}

}  // namespace

ImageMarkersWidget::ImageMarkersWidget(presentation::Image& image, QWidget* parent)
    : QWidget(parent), m_image(image)
{
    // These properties affect the displayed picture or its markers. The world coordinates are not
    // among them, since the picture is shown here in its own coordinates.
    const auto refresh = ModelCallback(this, [this] { Refresh(); });
    image.imageX1.GetChangedSignal().Connect(*this, refresh);
    image.imageY1.GetChangedSignal().Connect(*this, refresh);
    image.imageX2.GetChangedSignal().Connect(*this, refresh);
    image.imageY2.GetChangedSignal().Connect(*this, refresh);
    image.pageNumber.GetChangedSignal().Connect(*this, refresh);
    image.password.GetChangedSignal().Connect(*this, refresh);
    image.invertX.GetChangedSignal().Connect(*this, refresh);
    image.invertY.GetChangedSignal().Connect(*this, refresh);

    auto* layout = new QVBoxLayout(this);
    auto* toolBar = new QToolBar(this);
    layout->addWidget(toolBar);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    QAction* open = toolBar->addAction(MakeIcon(QStringLiteral("folder_page_white.png")), tr("Open..."));
    connect(open, &QAction::triggered, this, [this] { RunBehindBarrier([this] { OnOpen(); }); });
    QAction* exportImage = toolBar->addAction(MakeIcon(QStringLiteral("diskette.png")), tr("Export..."));
    connect(exportImage, &QAction::triggered, this, [this] { RunBehindBarrier([this] { ExportImage(); }); });
    // At most one mode is checked at a time; the mouse handlers rely on this when they test the
    // red action and then the blue one.
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    m_panAction = toolBar->addAction(MakeIcon(QStringLiteral("hand.png")), tr("Pan mode"));
    m_redAction = toolBar->addAction(MakeIcon(QStringLiteral("red_marker.png")), tr("Red marker"));
    m_blueAction = toolBar->addAction(MakeIcon(QStringLiteral("blue_marker.png")), tr("Blue marker"));
    for (QAction* mode : {m_panAction, m_redAction, m_blueAction}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    m_panAction->setChecked(true);
    QAction* zoomIn = toolBar->addAction(MakeIcon(QStringLiteral("zoom_in.png")), tr("Zoom in"));
    QAction* zoomOut = toolBar->addAction(MakeIcon(QStringLiteral("zoom_out.png")), tr("Zoom out"));

    m_scene = new QGraphicsScene(this);
    auto* markers = new MarkerSceneWidget(*m_scene, image, m_panAction, m_redAction, m_blueAction, nullptr);
    m_sceneWidget = new AxisSceneWidget(markers, this);
    markers->SetKeepAspectRatio(true);
    markers->SetBackgroundBrush(QBrush(Qt::gray, Qt::SolidPattern));
    row->addWidget(m_sceneWidget, 1);
    connect(zoomIn, &QAction::triggered, this, [markers] { RunBehindBarrier([&] { markers->Zoom(true, kZoomFactor); }); });
    connect(zoomOut, &QAction::triggered, this,
            [markers] { RunBehindBarrier([&] { markers->Zoom(false, kZoomFactor); }); });

    auto* side = new QVBoxLayout;
    row->addLayout(side);
    auto* redGroup = new QGroupBox(tr("Red marker"), this);
    auto* blueGroup = new QGroupBox(tr("Blue marker"), this);
    side->addWidget(redGroup);
    side->addWidget(blueGroup);
    side->addStretch();
    MainWindowServices* window = GetMainWindowServices();
    // The coordinate edits need a document view. When the active view is of another kind, or there
    // is no main window, both groups stay empty.
    if (auto* view = dynamic_cast<DocumentView*>(window != nullptr ? window->GetActiveView() : nullptr)) {
        auto* redForm = new QFormLayout(redGroup);
        redForm->addRow(tr("X:"), MakeWorldEdit(view, Qt::Horizontal, image.worldX1, redGroup));
        redForm->addRow(tr("Y:"), MakeWorldEdit(view, Qt::Vertical, image.worldY1, redGroup));
        auto* blueForm = new QFormLayout(blueGroup);
        blueForm->addRow(tr("X:"), MakeWorldEdit(view, Qt::Horizontal, image.worldX2, blueGroup));
        blueForm->addRow(tr("Y:"), MakeWorldEdit(view, Qt::Vertical, image.worldY2, blueGroup));
    }
    Refresh();
    m_sceneWidget->setMinimumSize(300, 300);
}

ImageMarkersWidget::~ImageMarkersWidget()
{
    // Cuts the model connections while the widget is still whole, so that no change signal reaches
    // Refresh once its members are gone.
    DisconnectAll();
}

SceneWidget& ImageMarkersWidget::GetMarkerSceneWidget() const
{
    return m_sceneWidget->GetSceneWidget();
}

QPointF ImageMarkersWidget::GetRedMarker() const
{
    // The cast holds because the constructor puts a MarkerSceneWidget into m_sceneWidget. The
    // result is the marker as displayed, which during a drag is ahead of the value stored in the
    // image.
    return static_cast<const MarkerSceneWidget&>(GetMarkerSceneWidget()).GetRed();
}

QPointF ImageMarkersWidget::GetBlueMarker() const
{
    return static_cast<const MarkerSceneWidget&>(GetMarkerSceneWidget()).GetBlue();
}

void ImageMarkersWidget::Refresh()
{
    // The scene owns its items, so this deletes the previous picture and frame. A new picture item
    // is needed because ImageGraphicsItem copies the image's settings only when it is constructed.
    m_scene->clear();
    SceneWidget& markers = GetMarkerSceneWidget();
    auto* item = new ImageGraphicsItem(&m_image, &markers, true, nullptr);
    // A disabled item receives no mouse events, so a press meant for a marker cannot grab the
    // picture.
    item->setEnabled(false);
    auto* frame = new QGraphicsRectItem(item->boundingRect());
    frame->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    frame->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Added before the picture: among items of equal z the later one lies on top, so the white
    // shows through transparent parts of the picture.
    m_scene->addItem(frame);
    m_scene->addItem(item);
    markers.SetHorizontallyFlipped(m_image.invertX());
    markers.SetVerticallyFlipped(m_image.invertY());
    markers.SetSceneRect(item->boundingRect());
    markers.update();
}

void ImageMarkersWidget::OnOpen()
{
    const std::unique_ptr<QFile> file = OpenImage(this);
    const QByteArray bytes = file->readAll();
    // A cancelled dialog yields an unopened file, which reads as empty, so cancelling and choosing
    // an empty file both end here and keep the present picture.
    if (bytes.isEmpty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_image.SetData(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    transaction.Commit(tr("Open image file"));
    // The constructor connects no signal for the image's bytes, so the new picture has to be shown
    // from here.
    Refresh();
}

void ImageMarkersWidget::ExportImage()
{
    const presentation::Image::Data& data = m_image.data();
    // fromRawData does not copy: the array points into the image's own data, which must stay in
    // place until the write at the end.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                                     static_cast<qsizetype>(data.size()));
    QString filter = FormatManager::GetFilter(FormatManager::AllFiles);
    if (bytes.startsWith("%PDF-")) {
        filter = FormatManager::GetFilter(FormatManager::Pdf);
    } else {
        QBuffer buffer;
        // setData has no effect on an open buffer, so it comes before open. The reader then
        // recognises the format by content: PNG bytes give the filter "(*.png)", while
        // unrecognised bytes keep the one for all files.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (const QByteArray format = reader.format(); !format.isEmpty()) {
            filter = QStringLiteral("(*.") + QString::fromLatin1(format) + QLatin1Char(')');
        }
    }
    const QString proposed = GetWorkingDirectory() + QLatin1Char('/') + QString::fromStdString(m_image.name());
    const QString fileName = FileDialog::GetSaveFileName(this, tr("Export image"), proposed, filter);
    if (fileName.isEmpty()) {
        return;
    }
    QFile file(fileName);
    ASSERT_MSG(file.open(QIODevice::WriteOnly), "false");
    file.write(bytes);
}

std::unique_ptr<QFile> ImageMarkersWidget::OpenImage(QWidget* parent)
{
    const QString filters =
        FormatManager::GetFilters({FormatManager::Pdf, FormatManager::Image}, tr("All images"));
    const QString fileName =
        FileDialog::GetOpenFileName(parent, tr("Open Image"), GetWorkingDirectory(), filters);
    if (fileName.isEmpty()) {
        // Cancelling returns an unopened file rather than null, so the caller can read from it
        // without a check and gets no bytes.
        return std::make_unique<QFile>();
    }
    auto file = std::make_unique<QFile>(fileName);
    ASSERT_MSG(file->open(QIODevice::ReadOnly), "false");
    return file;
}

}  // namespace mw::gui
