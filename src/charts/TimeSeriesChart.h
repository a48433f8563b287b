#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QGraphicsWidget>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>

namespace mw::charts {

class TimeSeries;
class TimeSeriesCursor;

/// The scene item on which time series share one unit square: x is the calendar coordinate
/// (0 at 2000-01-01, 1 at 2099-12-31 23:59:59), and every series is scaled vertically so
/// that the largest vertical extent of them all fills the square, value 0 on its bottom edge.
/// Owns its series and a hover cursor. Built anew by a view on every rebuild and handed to
/// the scene; never emptied or refilled.
///
/// On raster devices the chart draws the curves of its series itself, into one picture that
/// it keeps for later paints at the same scale: a scroll or a repaint of a highlight blits
/// the picture instead of drawing a hundred curves again. The series then draw only their
/// highlight marks, on top of all curves.
class TimeSeriesChart : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit TimeSeriesChart(QGraphicsItem* parent = nullptr, Qt::WindowFlags flags = {});
    ~TimeSeriesChart() override;

    /// Takes ownership; the series becomes a child item, laid out at the next paint.
    void AddSeries(std::unique_ptr<TimeSeries> series);
    /// The series in the order they were added, owned by the chart.
    const std::vector<TimeSeries*>& GetSeries() const { return m_series; }

    void SetCursorMode(int mode);
    int GetCursorMode() const;
    TimeSeriesCursor& GetCursor() const { return *m_cursor; }

    void SetXFormatter(std::function<QString(double)> formatter) { m_xFormatter = std::move(formatter); }
    /// The formatter's text for x, or x with six significant digits without one.
    QString FormatX(double x) const;

    /// Lays the series out first when one was added since the last pass.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool IsLaidOut() const { return m_valid; }

    /// Whether the chart draws its series' curves from its kept picture for this painter:
    /// raster engines only, so that printers and pictures get the curves as paths.
    static bool KeepsPicture(const QPainter& painter);
    /// Drops the kept picture; the next paint draws the curves again. The series call this
    /// when their looks change.
    void ForgetPicture();

Q_SIGNALS:
    /// The vertical extent that fills the square (1 when the series are flat), after every
    /// layout pass.
    void MaxVerticalChanged(double extent);

private:
    /// The drawn curves of the series over a device area, kept for later paints.
    struct Picture {
        QImage image;
        /// The device area the image covers, at `transform`.
        QRect rect;
        QTransform transform;
        qreal ratio = 0.0;
        bool valid = false;
    };

    void Layout();
    /// Draws the curves from the kept picture, drawing the picture anew first unless it
    /// covers the painter's area at the same scale.
    void PaintPicture(QPainter& painter);
    /// Draws the picture of the device area `area` and, for scrolling, of as much again on
    /// each side, within the chart's own device area `bounds`.
    void DrawPicture(const QTransform& world, const QRectF& area, const QRectF& bounds, qreal ratio);

    /// Owned through the item tree, as child items.
    std::vector<TimeSeries*> m_series;
    bool m_valid = false;
    std::function<QString(double)> m_xFormatter;
    TimeSeriesCursor* m_cursor = nullptr;
    Picture m_picture;
};

}  // namespace mw::charts
