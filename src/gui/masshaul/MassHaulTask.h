#pragma once

#include <optional>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include "gui/masshaul/DensityMap.h"
#include "gui/masshaul/MassHaulItem.h"

namespace mw::domain {
class Material;
class Task;
}

namespace mw::gui {

class MassHaulView;

/// The band of one task in the mass-haul view: its thickness over scene x stacked on the
/// bands below it, hatched where unhauled (or planned) and solid where hauled (or done).
/// Source material lies mirrored above the centre line; each side keeps 2 pixels off it.
class MassHaulTask : public MassHaulItem {
public:
    /// The maps are in scene units, already scaled by the view; the item takes them over.
    /// Fails the band checks of MakePolygons when the base does not cover the amounts.
    MassHaulTask(MassHaulView& view, const domain::Task& task, DensityMap&& base, DensityMap&& filledAmounts,
                 DensityMap&& amounts);
    ~MassHaulTask() override;

    const domain::Task& GetTask() const { return *m_task; }
    bool IsSourceSide() const { return m_sourceSide; }
    const DensityMap& GetBase() const { return m_base; }
    const DensityMap& GetFilledAmounts() const { return m_filledAmounts; }
    const DensityMap& GetAmounts() const { return m_amounts; }
    const QPainterPath& GetAmountPath() const;
    const QPainterPath& GetFilledPath() const;
    const QString& GetLabel() const { return m_label; }
    const QFont& GetLabelFont() const { return m_labelFont; }
    /// Made on first use: a rebuild makes thousands of bands and few are hovered.
    QString GetToolTip() const;
    /// The band's place and amounts stay.
    void RefreshLook(const MassHaulView& view, bool objectChanged) override;

    QRectF GetSceneRect() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& viewTransform) override;
    bool IsGeometryFixed() const override;
    QRectF GetRect() const override;

    /// Fails "baseY" where the base has no value and "amountsY" when the nearest station with
    /// an amount has none either; (x, 0) when the band holds no amount at all.
    QPointF GetHaulPoint(double x, bool upper) const override;
    bool HasFixedHaulPoint() const override;
    const domain::Location* GetLocation() const override;
    const domain::Object* GetObject() const override;
    double GetHaulOffset() const override;
    QPointF GetHaulEndPoint() const override;

    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void OnGeometryKept(const QTransform& last, const QTransform& transform) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    /// The offset and the mirror of the side.
    QTransform MakeDrawingTransform() const;
    /// The fills as rectangles in device pixels, which the painter fills without the path
    /// rasterizer; for a painter whose transform scales as the view's does.
    void FillInDevice(QPainter& painter, const QTransform& transform) const;
    /// The outline as rectangles in device pixels, for the same painters as FillInDevice
    /// that are aliased and opaque.
    void OutlineInDevice(QPainter& painter, const QTransform& transform) const;
    /// The paths of the last geometry, made when first asked for.
    void MakePaths() const;
    void DrawLabels(QPainter& painter) const;
    void ReadLook(const MassHaulView& view, const domain::Material* material);

    const domain::Task* m_task;
    DensityMap m_base;
    DensityMap m_filledAmounts;
    DensityMap m_amounts;
    std::vector<QRectF> m_amountRects;
    std::vector<QRectF> m_filledRects;
    std::vector<QPolygonF> m_amountPolygons;
    std::vector<QPolygonF> m_filledPolygons;
    bool m_sourceSide = false;
    QPen m_outlinePen;
    QBrush m_patternBrush;
    QBrush m_solidBrush;
    double m_haulOffset = 0.0;
    mutable QPainterPath m_amountPath;
    mutable QPainterPath m_filledPath;
    mutable bool m_pathsMade = false;
    QRectF m_rect;
    mutable std::optional<QString> m_toolTip;
    QString m_label;
    bool m_labelReadsOnlyTask = true;
    QColor m_labelColor;
    QFont m_labelFont;
};

/// The tool tip of a task in the mass-haul view: material, quantities, location, stations
/// and times, names escaped.
QString MakeTaskToolTip(const domain::Task& task);

}  // namespace mw::gui
