/*
 * Forwards painting to another painter while it happens, as if it had been recorded in a picture
 * and played there. A painter opened on the device talks to the device's engine: begin saves the
 * target's state and sets up the scaling, updateState passes on changed settings, the draw calls
 * pass on shapes, images and text, and end restores the target. The engine holds the target by
 * reference, and the device owns the engine, so both the target and the device must outlive the
 * painting.
 */
#include "gui/foundation/PlayThroughDevice.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
#include <QTextLayout>

namespace mw::gui {

namespace {

/// Takes what a picture's engine would record, and makes the target painter's calls that the
/// picture makes when played: the same state in the same order, the shapes that the base
/// engine breaks rectangles and lines into, and texts laid out again in their own font.
class PlayThroughEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating any of them, so gradients, transforms
    // and clips arrive here as they were set and are left to the target.
    PlayThroughEngine(QPainter& target, int dpiX, int dpiY)
        : QPaintEngine(AllFeatures), m_target(target), m_dpiX(dpiX), m_dpiY(dpiY)
    {
    }

    /// As playing starts: the target's transform, scaled from this resolution to the target's.
    bool begin(QPaintDevice*) override
    {
        m_target.save();
        m_world = m_target.transform();
        // The scale is applied before the transform that the target already had. For a picture at
        // 96 dpi and a target at 1200 dpi the factor is 12.5, so x = 10 lands 125 units from the
        // origin of an otherwise untransformed target.
        m_world.scale(qreal(m_target.device()->logicalDpiX()) / qreal(m_dpiX),
                      qreal(m_target.device()->logicalDpiY()) / qreal(m_dpiY));
        m_target.setTransform(m_world);
        return true;
    }

    bool end() override
    {
        m_target.restore();
        return true;
    }

    Type type() const override { return Picture; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only settings flagged as changed are passed on. The target must therefore keep what it
        // was given earlier, and nothing else may change its state between begin and end.
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) {
            m_target.setPen(state.pen());
        }
        if (flags & DirtyBrush) {
            m_target.setBrush(state.brush());
        }
        if (flags & DirtyBrushOrigin) {
            m_target.setBrushOrigin(state.brushOrigin());
        }
        // A played picture keeps the background's colour only.
        if (flags & DirtyBackground) {
            m_target.setBackground(state.backgroundBrush().color());
            m_target.setBackgroundMode(state.backgroundMode());
        }
        if (flags & DirtyFont) {
            m_target.setFont(state.font());
        }
        if (flags & DirtyTransform) {
            // The state holds the painter's whole transform, not a step from the last one, so it
            // replaces the target's. Multiplying by m_world on the right applies the painter's own
            // transform first and the scaling to the target after it. This has to come before the
            // clips below, which the target reads in its current coordinates.
            m_target.setTransform(state.transform() * m_world, false);
        }
        if (flags & DirtyClipEnabled) {
            m_target.setClipping(state.isClipEnabled());
        }
        if (flags & DirtyClipRegion) {
            m_target.setClipRegion(state.clipRegion(), state.clipOperation());
        }
        if (flags & DirtyClipPath) {
            m_target.setClipPath(state.clipPath(), state.clipOperation());
        }
        // A played picture passes on only these two hints.
        if (flags & DirtyHints) {
            // Both hints are set explicitly, on or off, so that one the target had switched on
            // before does not stay on when the painter here has it off.
            const QPainter::RenderHints hints = state.renderHints();
            m_target.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
            m_target.setRenderHint(QPainter::SmoothPixmapTransform, hints.testFlag(QPainter::SmoothPixmapTransform));
        }
        if (flags & DirtyCompositionMode) {
            m_target.setCompositionMode(state.compositionMode());
        }
        if (flags & DirtyOpacity) {
            m_target.setOpacity(state.opacity());
        }
    }

    void drawEllipse(const QRectF& rect) override { m_target.drawEllipse(rect); }
    void drawPath(const QPainterPath& path) override { m_target.drawPath(path); }

    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        polygon.reserve(pointCount);
        for (int i = 0; i < pointCount; ++i) {
            polygon << points[i];
        }
        // The base engine hands over a line as an open polyline of two points. Polylines must stay
        // apart from polygons, which the target would close and fill.
        if (mode == PolylineMode) {
            m_target.drawPolyline(polygon);
        } else {
            m_target.drawPolygon(polygon, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        }
    }
    using QPaintEngine::drawPolygon;

    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        m_target.drawPixmap(rect, pixmap, source);
    }

    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override
    {
        m_target.drawTiledPixmap(rect, pixmap, offset);
    }

    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(rect, image, source, flags);
    }

    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        if (item.text().isEmpty()) {
            // Glyphs without characters go as their outline.
            QPaintEngine::drawTextItem(point, item);
            return;
        }
        QFont font = item.font();
        // QPainter draws these decorations itself, as shapes of their own that reach the engine
        // separately; left in the font they would be painted twice.
        font.setUnderline(false);
        font.setStrikeOut(false);
        font.setOverline(false);
        // One line from the point's top, left to right, laid out in the font as it is: at the
        // picture's resolution, which the target's transform scales.
        QString text = item.text();
        // Each such character becomes one space, so the text keeps its length and a tab cannot
        // jump to a tab stop.
        for (QChar& c : text) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
                c = QLatin1Char(' ');
            }
        }
        const QFontMetrics metrics(font);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            // The width is far beyond any real text, so that the line does not wrap. Only this one
            // line is created, and whatever wrapped past it would not be drawn.
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0.0, 0.0));
        }
        layout.endLayout();
        if (line.isValid()) {
            // The point lies on the baseline, whereas a text line is drawn from its top. With the
            // baseline at y = 100 and an ascent of 12, the line starts at y = 88.
            line.draw(&m_target, QPointF(point.x(), point.y() - metrics.ascent()));
        }
    }

private:
    QPainter& m_target;
    int m_dpiX;
    int m_dpiY;
    QTransform m_world;
};

}  // namespace

PlayThroughDevice::PlayThroughDevice(QPainter& target)
{
    // The empty picture serves only to tell the resolution that a recording would have. Both
    // values must be set before the engine is built, since it copies them.
    const QPicture picture;
    m_dpiX = picture.logicalDpiX();
    m_dpiY = picture.logicalDpiY();
    m_engine = std::make_unique<PlayThroughEngine>(target, m_dpiX, m_dpiY);
}

PlayThroughDevice::~PlayThroughDevice() = default;

QPaintEngine* PlayThroughDevice::paintEngine() const
{
    return m_engine.get();
}

// The size is 0 because the device has no area of its own. The resolution is the picture's, so
// that fonts and measurements come out as they would while recording. The colour count is 2 to the
// power of 24, which matches the depth of 24.
int PlayThroughDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight:
    case PdmWidthMM:
    case PdmHeightMM:
        return 0;
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_dpiY;
    case PdmNumColors:
        return 16777216;
    case PdmDepth:
        return 24;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(1 * QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

}  // namespace mw::gui
