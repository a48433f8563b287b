#pragma once

#include <memory>
#include <vector>

#include <QPainterPath>
#include <QString>
#include <QStringList>

#include "gui/graphics/GraphicsItem.h"

namespace mw::date {
class Calendar;
}
namespace mw::domain {
class Task;
struct Chunk;
}  // namespace mw::domain

namespace mw::gui {

class TimeLocationTaskLine;
class TimeLocationView;

/// The recorded progress of one task in the time-location view, a dotted line over the
/// planned drawing. Selectable, with a tooltip of the actual values. Owned by the scene.
class TimeLocationActualTask : public GraphicsItem {
public:
    /// `chunks` are the task's actual chunks; `calendar` the view's shared copy.
    TimeLocationActualTask(TimeLocationView& view, const domain::Task& task, const std::vector<domain::Chunk>& chunks,
                           std::shared_ptr<const date::Calendar> calendar);
    ~TimeLocationActualTask() override;

    /// "actualStartTime", "actualFinishTime", "material", "actualQuantity_u".
    static QStringList MakeActualToolTipProperties();

    const domain::Task& GetTask() const { return *m_task; }
    const TimeLocationTaskLine& GetLine() const { return *m_line; }
    const QString& GetToolTipText() const { return m_tooltip; }

    QPainterPath GetShape() const override;
    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& transform) override;
    bool KeepsGeometryUnder(const QTransform& last, const QTransform& transform) const override;
    QRectF GetRect() const override;

    QPainterPath shape() const override;
    /// Outside the bounding rectangle without stroking the line's hit-test band.
    bool contains(const QPointF& point) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    const domain::Task* m_task;
    std::unique_ptr<TimeLocationTaskLine> m_line;
    QString m_tooltip;
};

}  // namespace mw::gui
