/*
 * Builds the mass curve of the filtered tasks: each task becomes density steps along scene x, a
 * sweep sums the steps, and a running total from the start station gives the curve. UpdateScene
 * resets the range, lets AddMassCurve compute and scale the points, and then sets the value axis
 * from the result. The steps of each task stay in m_taskSteps, so that UpdateChanged can recompute
 * changed tasks and keep the scene if their contribution is the same. Pointer events on the scene
 * widget are passed to the curve item for its read-out.
 */
#include "gui/masshaul/MassCurveView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsScene>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <boost/icl/interval_map.hpp>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/masshaul/ChangedTasks.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/graphics/ValueAxis.h"
#include "gui/masshaul/DensityMap.h"
#include "gui/masshaul/MassCurveItem.h"
#include "gui/masshaul/MassHaulCenterLine.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// The half height of the start line, in scene units.
constexpr double kStartLineHalfHeight = 0.3;

/// One stretch of the summed density along x.
struct Piece {
    // SumSteps yields pieces in ascending x, without gaps, each with start < end and within [0,
    // 1].
    double start;
    double end;
    // Signed amount per unit of scene x: multiplied by the width it gives what the piece adds to
    // the curve.
    double density;
};

/// Where the density changes: +value at the start of a segment, -value at its end.
using Steps = std::vector<std::pair<double, double>>;

// Appends without sorting; the order is that of the map's intervals, so equal maps give equal
// steps.
void AddSteps(const DensityMap& map, Steps& steps)
{
    for (const auto& [interval, density] : map) {
        steps.emplace_back(boost::icl::lower(interval), density);
        steps.emplace_back(boost::icl::upper(interval), -density);
    }
}

/// The sum of all added maps over [0, 1), in x order, cut at every segment end. A sweep
/// over the sorted steps: adding thousands of task maps into one interval map one by one
/// splits its segments again and again.
std::vector<Piece> SumSteps(Steps& steps)
{
    // Sorts the caller's vector in place. As an example, the steps (0.2, +5), (0.4, +3), (0.5, -5)
    // and (0.6, -3) give density 0 up to 0.2, then 5 up to 0.4, 8 up to 0.5, 3 up to 0.6 and 0 up
    // to 1.
    std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Piece> pieces;
    double density = 0.0;
    double position = 0.0;
    for (std::size_t i = 0; i < steps.size();) {
        const double x = steps[i].first;
        // The piece left of x is closed with the density before the steps at x are added. Steps at
        // or left of 0 cut no piece but still count in the density, and pieces end at 1 at the
        // latest.
        if (x > position && position < 1.0) {
            pieces.push_back({position, std::min(x, 1.0), density});
            position = std::min(x, 1.0);
        }
        // Takes all steps at the same x together, so that adjoining segments leave no piece of
        // zero width between them.
        for (; i < steps.size() && steps[i].first == x; ++i) {
            density += steps[i].second;
        }
    }
    // Fills up to the right end; without any steps this is one piece of density 0 over the whole
    // axis, and the curve becomes a flat line.
    if (position < 1.0) {
        pieces.push_back({position, 1.0, density});
    }
    return pieces;
}

/// The running total of the pieces' part in [from, to), from 0 at its first piece: a point
/// at both ends of every piece (cut at the bounds), a gap between pieces bridged flat.
std::vector<QPointF> Accumulate(const std::vector<Piece>& pieces, double from, double to)
{
    std::vector<QPointF> points;
    double total = 0.0;
    for (const Piece& piece : pieces) {
        const double start = std::max(piece.start, from);
        const double end = std::min(piece.end, to);
        // Nothing of the piece lies within the bounds. Pieces are in x order, so the first one
        // starting at or beyond the end finishes the loop.
        if (!(start < end)) {
            if (piece.start >= to) {
                break;
            }
            continue;
        }
        // A piece that starts where the last one ended shares its point. The densities 0, 5, 8, 3
        // and 0 of the example in SumSteps, over [0, 1), give the totals 0 at 0.2, 1 at 0.4, 1.8
        // at 0.5, 2.1 at 0.6 and 2.1 at 1.
        if (points.empty() || !utils::AreEqual(points.back().x(), start, 1e-9, 1e-9)) {
            points.emplace_back(start, total);
        }
        total += (end - start) * piece.density;
        points.emplace_back(end, total);
    }
    return points;
}

/// The steps of a task that the curve counts: cut counts up, fill down, each in proportion
/// to its coefficient.
Steps MakeTaskSteps(const LocationAxis& axis, const domain::Task& task,
                    const presentation::MassCurve::MaterialMap& materials)
{
    // Callers pass tasks that CollectTasks accepted, so the material is not null and belongs to
    // the curve; the assertion relies on that.
    const auto i = materials.find(task.GetMaterial());
    ASSERT(i != materials.end());
    const double coefficient = domain::CanBeHaulSource(*i->first) ? i->second : -i->second;
    Steps steps;
    AddSteps(MakeTaskSceneDensity(axis, task, false, coefficient), steps);
    return steps;
}

}  // namespace

MassCurveView::MassCurveView(DocumentViewManager& manager)
    : GraphicalView(manager, presentation::MassCurveViewSettings::GetStaticClassId(), SceneFeature)
{
    m_locationAxis = new LocationAxis(*this);
    SetHorizontalAxis(m_locationAxis);
    m_valueAxis = new ValueAxis(*this);
    // Larger amounts lie at smaller scene y, as ValueToScene maps them.
    m_valueAxis->SetReversed(true);
    SetVerticalAxis(m_valueAxis);
}

MassCurveView::~MassCurveView()
{
    // Closed here while the object is still a MassCurveView: virtual calls made from the base
    // destructor would no longer reach this class.
    Close();
    m_startLabel.clear();
    m_taskSteps.clear();
}

const presentation::ViewSettings* MassCurveView::GetViewSettings() const
{
    // Null without a project or without settings; callers must check.
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->massCurveViewSettings() : nullptr;
}

presentation::ViewSettings* MassCurveView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->massCurveViewSettings() : nullptr;
}

void MassCurveView::ShowCursorInfo(const QPointF& scenePoint)
{
    // There is no item when no curve is set.
    if (m_curveItem != nullptr) {
        m_curveItem->ShowCursorInfo(scenePoint);
    }
}

void MassCurveView::HideCursorInfo()
{
    if (m_curveItem != nullptr) {
        m_curveItem->HideCursorInfo();
    }
}

QString MassCurveView::MakePositionIndicatorText(const QPointF& scenePoint) const
{
    return MakePositionText(scenePoint, false);
}

QString MassCurveView::MakePositionText(const QPointF& point, bool multiline) const
{
    // One entry for each location the axis shows at this x, so the text is empty where it shows
    // none.
    QStringList parts;
    for (const auto& [location, station] : m_locationAxis->GetStationsAtCoordinate(point.x())) {
        parts << QStringLiteral("%1: %2").arg(QString::fromStdString(location->GetName()),
                                              ToString(station, QLocale(), 0, false));
    }
    return parts.join(multiline ? QStringLiteral(";\n") : QStringLiteral(";"));
}

QRectF MassCurveView::GetContentsRect() const
{
    // The plot covers x from 0 to 1 and y from -1 to 1; the margins of the two axes are added
    // around it.
    const double h = m_locationAxis->GetContentsMargin();
    const double v = m_valueAxis->GetContentsMargin();
    return QRectF(QPointF(-h, -1.0 - v), QPointF(1.0 + h, 1.0 + v));
}

std::pair<double, double> MassCurveView::GetMassRange() const
{
    // Amounts in the curve's unit, before scaling. Both ends start from 0, so the minimum is at
    // most 0 and the maximum at least 0.
    return {m_minimum, m_maximum};
}

double MassCurveView::ValueToScene(double value) const
{
    // With a range of 200, the value 50 lies at y = -0.25, and SceneToValue leads back to 50. A
    // range of 0 has no scale, so each value maps to the zero line.
    return utils::AreEqual(m_range, 0.0) ? 0.0 : utils::MapRange(value, -m_range, m_range, 1.0, -1.0);
}

double MassCurveView::SceneToValue(double y) const
{
    return utils::AreEqual(m_range, 0.0) ? 0.0 : utils::MapRange(y, 1.0, -1.0, -m_range, m_range);
}

void MassCurveView::UpdateScene(QGraphicsScene& scene)
{
    // Reset first because AddMassCurve returns early without a curve, and the axis below must then
    // get a range of 0 and no unit.
    m_minimum = 0.0;
    m_maximum = 0.0;
    m_range = 0.0;
    m_curveItem = nullptr;
    AddMassCurve(scene);
    auto* centerLine = new MassHaulCenterLine(*this);
    // Below items of the default z value 0.
    centerLine->setZValue(-10.0);
    scene.addItem(centerLine);
    // Has to follow AddMassCurve, which sets both the item and the range.
    m_valueAxis->SetUnit(m_curveItem != nullptr ? m_curveItem->GetUnitText() : QString());
    m_valueAxis->SetRange(-m_range, m_range);
    m_valueAxis->UpdateScale();
}

MassCurveView::TaskSet MassCurveView::CollectTasks(const presentation::MassCurve& curve) const
{
    // UpdateChanged calls this again to see whether the same tasks still count, so each condition
    // for being part of the curve belongs here.
    TaskSet tasks;
    const presentation::Filter* filter = GetFilter();
    if (filter == nullptr) {
        return tasks;
    }
    // Brought up to date before its tasks are read.
    filter->Update(false);
    for (const domain::Task* task : filter->GetTasks()) {
        const domain::Location* location = task->location();
        // A task whose location is not on the axis has no x to be drawn at.
        if (location == nullptr || !m_locationAxis->ContainsLocation(*location)) {
            continue;
        }
        if (curve.onlyMustHaulTasks() && !task->IsMustHaul()) {
            continue;
        }
        const domain::Material* material = task->GetMaterial();
        if (material == nullptr) {
            continue;
        }
        const domain::MassUsage usage = material->GetMassUsage();
        if (usage == domain::MassUsage::Facility || usage == domain::MassUsage::None || !curve.HasMaterial(material)) {
            continue;
        }
        tasks.insert(task);
    }
    return tasks;
}

void MassCurveView::AddMassCurve(QGraphicsScene& scene)
{
    m_curveItem = nullptr;
    m_taskSteps.clear();
    const auto* settings = dynamic_cast<const presentation::MassCurveViewSettings*>(GetViewSettings());
    presentation::MassCurve* curve = settings != nullptr ? settings->GetMassCurve() : nullptr;
    // Remembered even when null, so that UpdateChanged notices when a curve is set, replaced or
    // removed.
    m_builtCurve = curve;
    if (curve == nullptr) {
        return;
    }

    const presentation::MassCurve::MaterialMap materials = curve->materials();
    const TaskSet tasks = CollectTasks(*curve);
    m_taskSteps.reserve(tasks.size());
    // SumSteps sorts its argument, so it gets a joint copy. The steps stored for each task keep
    // the order in which MakeTaskSteps made them, which the comparison in UpdateChanged needs.
    Steps steps;
    for (const domain::Task* task : tasks) {
        const Steps& own = m_taskSteps.emplace(task, MakeTaskSteps(*m_locationAxis, *task, materials)).first->second;
        steps.insert(steps.end(), own.begin(), own.end());
    }
    const std::vector<Piece> sum = SumSteps(steps);

    m_startCoordinate.reset();
    m_startLabel.clear();
    if (const domain::Location* start = curve->groundZeroLocation()) {
        const double station = curve->GetGroundZeroStation();
        m_startCoordinate = m_locationAxis->GetCoordinate(*start, station, false, nullptr, true);
        // A station clamped onto the location's last station belongs to no stretch that
        // starts there, only to the one that ends there.
        if (!m_startCoordinate) {
            m_startCoordinate = m_locationAxis->GetCoordinate(*start, station, true, nullptr, true);
        }
        m_startLabel = tr("Start location: %1, station: %2")
                           .arg(QString::fromStdString(start->GetName()), ToString(station, QLocale(), 0, false));
    }

    // Left of the start the total counts from the start towards the left, so that at x it
    // is the amount between x and the start; right of it the total counts on from 0.
    const double middle = m_startCoordinate.value_or(0.0);
    // Continuing the example with the start at 0.5: the totals 0, 0, 1 and 1.8 at 0, 0.2, 0.4 and
    // 0.5 are turned into 1.8, 1.8, 0.8 and 0. Without a start coordinate the middle is 0, this
    // part is empty and the whole curve counts from the left end.
    std::vector<QPointF> points = Accumulate(sum, 0.0, middle);
    if (!points.empty()) {
        const double total = points.back().y();
        for (QPointF& point : points) {
            point.setY(total - point.y());
        }
    }
    // Starts again at total 0, so both parts meet on the zero line at the start; that x then
    // occurs twice in the points.
    const std::vector<QPointF> right = Accumulate(sum, middle, 1.0);
    points.insert(points.end(), right.begin(), right.end());

    for (const QPointF& point : points) {
        m_minimum = std::min(m_minimum, point.y());
        m_maximum = std::max(m_maximum, point.y());
    }
    // One range for both directions keeps zero in the middle. A minimum of -50 and a maximum of
    // 200 give 200, so 50 is drawn at -0.25 and -50 at 0.25.
    m_range = std::max(-m_minimum, m_maximum);
    for (QPointF& point : points) {
        point.setY(utils::AreEqual(m_range, 0.0) ? 0.0 : -point.y() / m_range);
    }

    // Created after the scaling, because the item copies the points.
    m_curveItem = new MassCurveItem(*this, *curve, points);
    scene.addItem(m_curveItem);
    AddObjectItem(m_curveItem, curve);
    auto* label = new MovableLabelItem(*this, m_curveItem, QString::fromStdString(curve->GetName()), false, curve,
                                       MakeSettingsKey(QStringLiteral("labelPosition")), QStringList(), 0.5);
    scene.addItem(label);
    AddObjectItem(label, curve);
}

void MassCurveView::DrawForeground(QPainter& painter, const QRect& rect)
{
    GraphicalView::DrawForeground(painter, rect);
    painter.save();
    const QTransform& transform = GetSceneWidget().GetTransform();
    if (m_startCoordinate) {
        const double x = *m_startCoordinate;
        // Mapped to device coordinates first, so that the line width, the dashes and the text keep
        // their size at any zoom.
        const QPointF top = transform.map(QPointF(x, -kStartLineHalfHeight));
        const QPointF bottom = transform.map(QPointF(x, kStartLineHalfHeight));
        painter.setPen(QPen(QBrush(QColor(0, 0, 255, 100)), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(top, bottom);
        painter.setPen(QPen(Qt::black));
        // Moves the origin 5 pixels right of the line's top and turns it by 90 degrees, so the
        // text runs downwards beside the line. The restore below undoes both.
        painter.translate(top + QPointF(5.0, 0.0));
        painter.rotate(90.0);
        painter.drawText(QPointF(0.0, 0.0), m_startLabel);
    }
    painter.restore();
}

bool MassCurveView::eventFilter(QObject* watched, QEvent* event)
{
    // HasScene comes first, so the scene widget is not asked for without a scene. The events are
    // watched and still passed on to the base class.
    if (HasScene() && watched == &GetSceneWidget()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Qt calls event filters from its event loop, through which exceptions must not pass.
            RunBehindBarrier([&] { ShowCursorInfo(GetSceneWidget().MapToScene(position)); });
        } else if (event->type() == QEvent::Leave) {
            RunBehindBarrier([&] { HideCursorInfo(); });
        }
    }
    return GraphicalView::eventFilter(watched, event);
}

bool MassCurveView::UpdateChanged(const serialization::DiffStats& changes)
{
    // True means that the scene still fits the data, false that it has to be built again. The
    // cheap checks come first; tasks are recomputed only at the end.
    if (ChangesOnlyOtherViews(changes)) {
        return true;
    }
    const auto* settings = dynamic_cast<const presentation::MassCurveViewSettings*>(GetViewSettings());
    const presentation::MassCurve* curve = settings != nullptr ? settings->GetMassCurve() : nullptr;
    // With the same curve object and no object created or destroyed, the pointers kept as keys in
    // m_taskSteps can still be compared with the current tasks.
    if (!changes.created.empty() || !changes.destroyed.empty() || settings == nullptr || curve != m_builtCurve) {
        return false;
    }
    const auto changedTasks =
        FindChangedTasks(changes, settings, [this](const serialization::ObjectIdType& id) { return FindObject(id); });
    if (!changedTasks) {
        return false;
    }
    if (curve == nullptr) {
        // Without a curve no item reads a task: the axes show locations, the line is fixed.
        return true;
    }
    const std::vector<const domain::Task*>& tasks = *changedTasks;
    // Names made from other objects' fields can move any task in or out of the filter.
    const TaskSet counted = CollectTasks(*curve);
    // Both sides hold distinct tasks, so equal size and each counted task being found mean that
    // the sets are equal.
    if (counted.size() != m_taskSteps.size() ||
        !std::all_of(counted.begin(), counted.end(),
                     [this](const domain::Task* task) { return m_taskSteps.count(task) != 0; })) {
        return false;
    }
    // The curve, its labels and the value axis stay as they are while each task adds the same.
    const presentation::MassCurve::MaterialMap materials = curve->materials();
    // The comparison is exact and works because both sides come from MakeTaskSteps. A renamed task
    // gives equal steps and keeps the scene; a changed amount alters a density and forces a
    // rebuild. A changed task without stored steps is not part of the curve, as the sets were
    // found equal above.
    return std::all_of(tasks.begin(), tasks.end(), [this, &materials](const domain::Task* task) {
        const auto it = m_taskSteps.find(task);
        return it == m_taskSteps.end() || MakeTaskSteps(*m_locationAxis, *task, materials) == it->second;
    });
}

}  // namespace mw::gui
