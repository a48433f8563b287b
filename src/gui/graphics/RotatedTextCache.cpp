/*
 * Writes rotated text by drawing it once into an image and copying that image on later calls. Draw
 * rounds angle and position into a key, looks the picture up, makes it on a miss and copies it to
 * whole device pixels, where no resampling takes place. Text whose picture the cache refuses is
 * written directly. Callers ask CanDraw first, since the copy stands in for direct writing under
 * the conditions tested there.
 */
#include "gui/graphics/RotatedTextCache.h"

#include <cmath>

#include <QHashFunctions>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

namespace mw::gui {

namespace {

/// Pixels kept clear round the text: antialiasing reaches past the glyphs' boxes.
constexpr int kPad = 3;

/// Enough for every label of a screen full of lines at a few zoom steps.
constexpr qsizetype kProgramBytes = 48 * 1024 * 1024;

QTransform MakePlacement(const QPointF& origin, double angle)
{
    // Qt applies the later call to a point first, so the text turns about its origin: at 90
    // degrees and origin (100, 50) the point (10, 0) lands at (100, 60).
    QTransform placement;
    placement.translate(origin.x(), origin.y());
    placement.rotate(angle);
    return placement;
}

}  // namespace

bool RotatedTextCache::Key::operator==(const Key& other) const
{
    return angle == other.angle && phaseX == other.phaseX && phaseY == other.phaseY && color == other.color &&
           renderHints == other.renderHints && box == other.box && text == other.text && font == other.font;
}

// Must use no field that operator== ignores. A new value that changes the pixels belongs in both,
// or a picture made for another setting would be drawn.
size_t qHash(const RotatedTextCache::Key& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font, key.box.x(), key.box.y(), key.box.width(), key.box.height(),
                      key.color, key.renderHints, key.angle, key.phaseX, key.phaseY);
}

RotatedTextCache& RotatedTextCache::Instance()
{
    static RotatedTextCache cache(kProgramBytes);
    return cache;
}

RotatedTextCache::RotatedTextCache(qsizetype maximumBytes) : m_pictures(maximumBytes) {}

bool RotatedTextCache::CanDraw(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = painter.device();
    return engine != nullptr && device != nullptr && engine->type() == QPaintEngine::Raster &&
           device->devicePixelRatio() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void RotatedTextCache::Draw(QPainter& painter, const QPointF& origin, double angle, const QRectF& box,
                            const QString& text, const QFont& font, const QColor& color)
{
    const QPoint whole(static_cast<int>(std::floor(origin.x())), static_cast<int>(std::floor(origin.y())));
    const Key key{text,
                  font,
                  box,
                  color.rgba(),
                  static_cast<int>(painter.renderHints()),
                  static_cast<int>(std::lround(angle * 1000.0)),
                  static_cast<int>(std::lround((origin.x() - whole.x()) * 4.0)),
                  static_cast<int>(std::lround((origin.y() - whole.y()) * 4.0))};
    // Rounding can give phase 4: an x of 10.9 has the whole part 10 and 3.6 quarters, so the phase
    // is 1.0 and the text starts at 11.
    const QPointF phase(key.phaseX / 4.0, key.phaseY / 4.0);
    Picture* picture = m_pictures.object(key);
    if (picture == nullptr) {
        // The picture's pixels lie on the device's: the glyphs fall on the same pixels as
        // when written straight onto it at the same phase.
        const QRectF bounds = MakePlacement(phase, key.angle / 1000.0).mapRect(box);
        // Makes room for what lies left of and above the origin: a left bound of -12.3 gives 3 +
        // 13 = 16, and with a right bound of 40.2 the width is 16 + 41 + 3 = 60.
        const QPoint offset(kPad - static_cast<int>(std::floor(bounds.left())),
                            kPad - static_cast<int>(std::floor(bounds.top())));
        const QSize size(offset.x() + static_cast<int>(std::ceil(bounds.right())) + kPad,
                         offset.y() + static_cast<int>(std::ceil(bounds.bottom())) + kPad);
        auto made = std::make_unique<Picture>(Picture{QImage(size, QImage::Format_ARGB32_Premultiplied), offset});
        made->image.fill(Qt::transparent);
        QPainter writer(&made->image);
        writer.setRenderHints(painter.renderHints());
        writer.setFont(font);
        writer.setPen(color);
        writer.setTransform(MakePlacement(QPointF(offset) + phase, key.angle / 1000.0));
        writer.drawText(box, Qt::AlignLeft, text);
        writer.end();
        const qsizetype cost = made->image.sizeInBytes();
        picture = made.get();
        // insert takes the picture over even when it returns false and deletes it then, so the
        // writer has to be ended before, and `picture` must not be used in this branch.
        if (!m_pictures.insert(key, made.release(), cost)) {
            // Larger than the whole cache: written straight onto the device.
            painter.save();
            painter.setFont(font);
            painter.setPen(color);
            painter.setTransform(MakePlacement(origin, key.angle / 1000.0));
            painter.drawText(box, Qt::AlignLeft, text);
            painter.restore();
            return;
        }
    }
    painter.save();
    painter.resetTransform();
    // In the image the text's origin lies at offset plus phase, so it comes out at whole plus
    // phase.
    painter.drawImage(whole - picture->offset, picture->image);
    painter.restore();
}

}  // namespace mw::gui
