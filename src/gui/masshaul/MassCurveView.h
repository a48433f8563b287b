#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QPointF>
#include <QString>

#include "gui/graphics/GraphicalView.h"

namespace mw::domain {
class Task;
}
namespace mw::presentation {
class MassCurve;
}

namespace mw::gui {

class LocationAxis;
class MassCurveItem;
class ValueAxis;

/// The mass curve of the road line: along the stations of the laid-out locations the
/// running total of cut minus fill, each material weighted by its coefficient in the
/// project's mass curve definition, against a value axis. With a start location and station
/// the total is counted from there outwards both ways, and a dashed line marks the start.
/// Scene x runs 0..1 along the location axis, y from -1 (top) to 1; an amount v lies at
/// y = -v / the largest absolute amount, so cut totals lie above the centre line.
class MassCurveView : public GraphicalView {
    Q_OBJECT

public:
    /// Registers with the manager, which must outlive the view.
    explicit MassCurveView(DocumentViewManager& manager);
    ~MassCurveView() override;

    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    bool CanSetActiveLocation() const override { return true; }
    bool CanSetActiveFilter() const override { return true; }
    void ShowCursorInfo(const QPointF& scenePoint) override;
    void HideCursorInfo() override;
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;
    void DrawForeground(QPainter& painter, const QRect& rect) override;
    QRectF GetContentsRect() const override;

    /// The smallest and largest cumulative amount of the last rebuild, 0 included in both.
    virtual std::pair<double, double> GetMassRange() const;
    /// Scene y of an amount, and back; both 0 while the curve is flat.
    virtual double ValueToScene(double value) const;
    virtual double SceneToValue(double y) const;
    /// "location: station" for each location at the point's x, joined by ";" (and a line
    /// break when `multiline`).
    virtual QString MakePositionText(const QPointF& point, bool multiline) const;

    /// Held by the axis scene widget; null only during construction.
    LocationAxis* GetLocationAxis() const { return m_locationAxis; }
    ValueAxis* GetValueAxis() const { return m_valueAxis; }
    /// The curve of the last rebuild, owned by the scene; null without a mass curve.
    MassCurveItem* GetCurveItem() const { return m_curveItem; }
    /// Scene x of the start; empty without one or when its location is not on the axis.
    const std::optional<double>& GetStartCoordinate() const { return m_startCoordinate; }
    const QString& GetStartLabel() const { return m_startLabel; }

protected:
    void UpdateScene(QGraphicsScene& scene) override;
    /// Nothing to do when only other views' settings changed, or tasks changed in what the
    /// curve does not count (a rename, a font) and the same tasks still count, or tasks
    /// changed while there is no mass curve to draw; anything else rebuilds.
    bool UpdateChanged(const serialization::DiffStats& changes) override;
    /// Pointer moves over the scene show the curve's read-out first, so that items under the
    /// pointer (the name label) can take it away again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TaskSet = std::unordered_set<const domain::Task*>;
    /// Where a task's weighted density changes along x: +value where a stretch starts,
    /// -value where it ends.
    using Steps = std::vector<std::pair<double, double>>;

    void AddMassCurve(QGraphicsScene& scene);
    TaskSet CollectTasks(const presentation::MassCurve& curve) const;

    LocationAxis* m_locationAxis = nullptr;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_range = 0.0;
    MassCurveItem* m_curveItem = nullptr;
    std::optional<double> m_startCoordinate;
    ValueAxis* m_valueAxis = nullptr;
    QString m_startLabel;
    /// The curve of the last rebuild, and the steps of each task it counted.
    const presentation::MassCurve* m_builtCurve = nullptr;
    std::unordered_map<const domain::Task*, Steps> m_taskSteps;
};

}  // namespace mw::gui
