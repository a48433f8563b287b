#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace mw::gui {

/// Pictures of texts written at an angle on raster devices, kept per text, font, colour,
/// angle and quarter-pixel phase. The raster engine keeps rendered glyphs for a few angles
/// only, so a view with labels at many angles would shape the texts and render their glyphs
/// anew in every frame; from here a label that keeps its angle (a scroll, a zoom that scales
/// both ways) is one copy of pixels. For the GUI thread only.
class RotatedTextCache {
public:
    /// The cache of the program's views.
    static RotatedTextCache& Instance();

    /// `maximumBytes` bounds the pictures kept; the least recently drawn go first.
    explicit RotatedTextCache(qsizetype maximumBytes);

    /// Whether Draw paints what writing the text straight onto the painter's device paints:
    /// a raster device at a pixel ratio of 1, drawn over with the default composition. Other
    /// devices (printers, vector files) take the text as text.
    static bool CanDraw(const QPainter& painter);

    /// Writes `text` into `box` (Qt::AlignLeft) in the font and colour, as QPainter::drawText
    /// does under the world transform that translates to `origin` (in device pixels, on
    /// whole quarter pixels) and then rotates by `angle` degrees (in whole thousandths).
    /// The painter must pass CanDraw; its state is kept.
    void Draw(QPainter& painter, const QPointF& origin, double angle, const QRectF& box, const QString& text,
              const QFont& font, const QColor& color);

    qsizetype GetPictureCount() const { return m_pictures.count(); }
    void Clear() { m_pictures.clear(); }

private:
    struct Key {
        QString text;
        QFont font;
        QRectF box;
        QRgb color;
        int renderHints;
        int angle;
        int phaseX;
        int phaseY;

        bool operator==(const Key& other) const;
    };
    friend size_t qHash(const Key& key, size_t seed);

    /// The text written with its origin at `offset` plus the phase.
    struct Picture {
        QImage image;
        QPoint offset;
    };

    QCache<Key, Picture> m_pictures;
};

}  // namespace mw::gui
