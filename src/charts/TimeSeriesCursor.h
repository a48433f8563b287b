#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QGraphicsItem>
#include <QString>
#include <QTransform>

class QCollator;

namespace mw::charts {

class TimeSeriesChart;
class ToolTip;

/// The hover cursor of a time-series chart (its parent widget): a dashed cross-hair through
/// the pointer, a mark on the series point nearest to it and a tooltip with the date and the
/// series' values there.
class TimeSeriesCursor : public QGraphicsItem {
public:
    enum CursorMode {
        Nearest = 0,    ///< the row of the nearest series only
        All = 1,        ///< a row for every series, the nearest in bold
        CrossOnly = 2,  ///< the cross-hair only
    };
    /// The distance in device pixels within which the nearest point counts as near.
    static constexpr double kNearRadius = 30.0;

    explicit TimeSeriesCursor(QGraphicsItem* parent);
    ~TimeSeriesCursor() override;

    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    void SetColor(const QColor& color) { m_color = color; }
    const QColor& GetColor() const { return m_color; }
    bool IsActive() const { return m_active; }
    const QPointF& GetPosition() const { return m_position; }
    ToolTip& GetToolTip() const { return *m_toolTip; }
    /// Forgets the swatches, which follow the series' pens and brushes.
    void ClearSwatches() { m_swatches.clear(); }

    /// Three times the chart's rectangle about its centre, so that hover events also arrive in a
    /// band around the chart.
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    const TimeSeriesChart* GetChart() const;
    /// The Base64 PNG of each series' 16 x 16 swatch, made once per layout of the chart.
    const std::vector<QString>& GetSwatches(const TimeSeriesChart& chart);

    QPointF m_position;
    bool m_active = false;
    QColor m_color;
    QTransform m_transform;
    int m_mode = Nearest;
    ToolTip* m_toolTip = nullptr;
    std::vector<QString> m_swatches;
    std::unique_ptr<QCollator> m_collator;
};

}  // namespace mw::charts
