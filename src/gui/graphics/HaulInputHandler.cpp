/*
 * Runs the mode in which the user drags an arrow from one task to another to create a haul. The
 * constructor highlights the tasks that can send, a press fixes the source and highlights its
 * possible destinations, moves update arrow and tooltip, and the release opens the dialog for the
 * two tasks. FindHaulEnd serves all three mouse steps, and whether m_source is set decides if it
 * looks for a source or a destination. The arrow is a HaulItem that exists from press to release
 * and caches its paths until its ends or the transform change.
 */
#include "gui/graphics/HaulInputHandler.h"

#include <algorithm>
#include <unordered_set>

#include <QGraphicsScene>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include "domain/locations/HaulChecker.h"
#include "domain/locations/Material.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/graphics/HaulPath.h"
#include "gui/graphics/HaulTarget.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "utils/Exception.h"

namespace mw::gui {

HaulTarget::~HaulTarget() = default;

namespace {

/// The problems that make a task no destination of the source; the others (amounts,
/// priorities, blocks, timing) are the dialog's to report.
const std::unordered_set<domain::HaulStatus>& GetExcludingStatuses()
{
    static const std::unordered_set<domain::HaulStatus> statuses{
        domain::HaulStatus::InvalidMassUsage, domain::HaulStatus::NotSuitable, domain::HaulStatus::NoRoute};
    return statuses;
}

// A task without a material can be neither source nor destination, so callers may use the material
// of a task that passed this or CanTake without another null check.
bool CanSend(const domain::Task& task)
{
    const domain::Material* material = task.GetMaterial();
    return material != nullptr && domain::CanBeHaulSource(*material);
}

bool CanTake(const domain::Task& task)
{
    const domain::Material* material = task.GetMaterial();
    return material != nullptr && domain::CanBeHaulDestination(*material);
}

QString Name(const domain::Task& task)
{
    return QString::fromStdString(task.GetName());
}

}  // namespace

HaulInputHandler::HaulInputHandler(GraphicalView& view)
    : InputHandler(view, QStringLiteral("InsertHaul")), m_checker(std::make_unique<domain::HaulChecker>(*GetProject()))
{
    GraphicalView::ObjectPointerSet sources;
    for (domain::Object* object : view.GetSelectableObjects()) {
        if (const auto* task = dynamic_cast<const domain::Task*>(object); task != nullptr && CanSend(*task)) {
            sources.insert(task);
        }
    }
    Highlight(sources);
}

HaulInputHandler::~HaulInputHandler()
{
    // The view may be in its destructor, where painting at once would reach the overrides
    // of a derived view that is gone: all items opaque again, painted later.
    GetView().DimObjects({});
    GetView().update();
    // The tooltip names a haul of this mode only.
    QToolTip::hideText();
}

// An empty set means no emphasis at all: every item is shown normally, instead of all of them
// being dimmed.
void HaulInputHandler::Highlight(const GraphicalView::ObjectPointerSet& objects)
{
    GraphicalView& view = GetView();
    if (!objects.empty()) {
        view.EmphasizeObjects(objects);
    } else {
        view.DimObjects({});
    }
    view.repaint();
}

// One shown task is enough, even if it cannot send; the mode then starts with nothing highlighted.
bool HaulInputHandler::IsAvailable(const GraphicalView& view)
{
    if (!view.HasScene()) {
        return false;
    }
    const std::unordered_set<const domain::Object*> shown = view.GetShownObjects();
    return std::any_of(shown.begin(), shown.end(),
                       [](const domain::Object* object) { return dynamic_cast<const domain::Task*>(object) != nullptr; });
}

// Looks for the task under the pointer, from the topmost item down. Without a source it accepts a
// task that can send, otherwise one that can take. Items that fail this are passed over, but the
// first that fits decides: if its material does not suit the source, the result is empty and
// nothing beneath is tried.
HaulInputHandler::HaulEnd HaulInputHandler::FindHaulEnd(GraphicalView& view, const Event& event,
                                                        const domain::Task* source)
{
    const QList<QGraphicsItem*> items =
        view.GetScene().items(event.scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform());
    for (QGraphicsItem* item : items) {
        const auto* task = dynamic_cast<const domain::Task*>(view.FindObjectOfItem(item));
        if (task == nullptr || (source == nullptr ? !CanSend(*task) : !CanTake(*task))) {
            continue;
        }
        const auto* target = dynamic_cast<const HaulTarget*>(item);
        // An item that implements HaulTarget names the point where the arrow attaches; for others
        // the arrow ends at the pointer.
        const QPointF point = target != nullptr ? target->GetHaulEndPoint() : event.scenePos;
        if (source == nullptr) {
            return {task, point};
        }
        // Both materials are non-null here: the source passed CanSend when it was picked and the
        // task has just passed CanTake.
        const domain::Material& from = *source->GetMaterial();
        const domain::Material& to = *task->GetMaterial();
        bool suitable = false;
        // A facility sends its outputs, not its own material, so one suitable output is enough. A
        // cut is compared directly, and a source of another usage finds no destination.
        if (from.GetMassUsage() == domain::MassUsage::Facility) {
            const std::vector<const domain::Material*> outputs = domain::GetFacilityOutputs(from);
            suitable = std::any_of(outputs.begin(), outputs.end(), [&](const domain::Material* output) {
                return domain::IsSuitable(*output, to, false);
            });
        } else if (from.GetMassUsage() == domain::MassUsage::Cut) {
            suitable = domain::IsSuitable(from, to, false);
        }
        // The point of an empty result carries no meaning; callers test the task first.
        return suitable ? HaulEnd{task, point} : HaulEnd{nullptr, QPointF(0.0, 0.0)};
    }
    return {nullptr, event.scenePos};
}

bool HaulInputHandler::LButtonDown(const Event& event)
{
    GraphicalView& view = GetView();
    const HaulEnd end = FindHaulEnd(view, event, m_source);
    // A press beside any fitting task changes nothing: source, arrow and highlighting stay as they
    // were.
    if (end.task == nullptr) {
        return false;
    }
    m_source = end.task;
    m_sourcePoint = end.point;
    // Destroying an item also takes it out of its scene, so an earlier arrow disappears before the
    // new one is added.
    m_item.reset();
    m_item = std::make_unique<HaulItem>(view);
    view.GetScene().addItem(m_item.get());

    ASSERT_MSG(m_source != nullptr, "m_source");
    // The source is among the targets so that it stays emphasized too; the set is therefore never
    // empty, and with no destination at all the other tasks are still set apart from it.
    GraphicalView::ObjectPointerSet targets{m_source};
    const std::unordered_set<domain::HaulStatus>& excluding = GetExcludingStatuses();
    for (domain::Object* object : view.GetSelectableObjects()) {
        const auto* task = dynamic_cast<const domain::Task*>(object);
        if (task == nullptr || task == m_source) {
            continue;
        }
        const std::vector<domain::HaulStatus> problems =
            m_checker->Check(*m_source, *task, nullptr, true, std::nullopt, false);
        // Only the excluding problems count here. A task whose sole problem is, for example, its
        // amount stays highlighted as a destination.
        if (std::none_of(problems.begin(), problems.end(),
                         [&](domain::HaulStatus status) { return excluding.count(status) != 0; })) {
            targets.insert(task);
        }
    }
    Highlight(targets);
    return true;
}

// Gives an empty text until there is both a source and a task under the pointer, and showing an
// empty text hides the tooltip.
QString HaulInputHandler::MakeToolTipText(const HaulEnd& end) const
{
    if (m_source == nullptr || end.task == nullptr) {
        return QString();
    }
    // Task names come from the project: no markup of theirs may reach the rich text.
    return tr("<p><b>Create haul</b></p><p style='white-space: pre'>%1 &rarr; %2</p>")
        .arg(Name(*m_source).toHtmlEscaped(), Name(*end.task).toHtmlEscaped());
}

bool HaulInputHandler::MouseMove(const Event& event)
{
    const HaulEnd end = FindHaulEnd(GetView(), event, m_source);
    QToolTip::showText(QCursor::pos(), MakeToolTipText(end));
    if (m_item) {
        // Over a fitting destination the arrow snaps to its attachment point, otherwise it follows
        // the pointer.
        m_item->SetEnds(m_sourcePoint, end.task != nullptr ? end.point : event.scenePos);
    }
    return true;
}

bool HaulInputHandler::LButtonUp(const Event& event)
{
    if (m_source == nullptr) {
        return false;
    }
    // The arrow goes first, so it is no longer in the scene while the dialog is open.
    m_item.reset();
    const HaulEnd end = FindHaulEnd(GetView(), event, m_source);
    if (end.task != nullptr) {
        // A refresh while the dialog runs rebuilds the view and deletes this handler.
        const QPointer<HaulInputHandler> alive(this);
        if (GetViewDialogs().addHaulDialog) {
            // Over the main window, which the window system keeps it with.
            MainWindowServices* services = GetMainWindowServices();
            GetViewDialogs().addHaulDialog(m_source, end.task, services != nullptr ? services->GetWindow() : nullptr);
        }
        // Once the handler is deleted no member may be touched, not even to reach the view, so
        // this leaves without scheduling a refresh.
        if (!alive) {
            return false;
        }
    }
    // Reached after a release over no destination as well, so an abandoned drag also ends in a
    // refresh.
    GetView().ScheduleRefresh();
    return false;
}

bool HaulInputHandler::KeyDown(const Event& event)
{
    return event.key != Qt::Key_Escape;
}

std::optional<QCursor> HaulInputHandler::GetCursor() const
{
    return QCursor(Qt::CrossCursor);
}

// --- the arrow ---

HaulItem::HaulItem(GraphicalView& view) : GraphicsItem(view.HasScene() ? &view.GetSceneWidget() : nullptr, nullptr)
{
    SetMargin(2);
}

HaulItem::~HaulItem() = default;

// Takes scene coordinates. The paths are cached, so they must be rebuilt whenever an end moves.
void HaulItem::SetEnds(const QPointF& start, const QPointF& end)
{
    m_start = start;
    m_end = end;
    UpdateGeometry();
}

QPointF HaulItem::GetCenter() const
{
    return (m_start + m_end) * 0.5;
}

// Builds the arrow in device coordinates and maps the parts back, so that dot and head keep their
// size on screen at any zoom. The combined shape must be refilled along with the parts, as the
// item's bounds are taken from it.
void HaulItem::UpdateGeometry(const QTransform& transform)
{
    const HaulPaths paths = MakeHaulPath(transform.map(m_start), transform.map(m_end), std::nullopt);
    const QTransform inverse = transform.inverted();
    m_dotPath = inverse.map(paths.dot);
    m_arrowPath = inverse.map(paths.arrowHead);
    m_linePath = inverse.map(paths.line);
    m_shape = QPainterPath();
    m_shape.addPath(m_linePath);
    m_shape.addPath(m_arrowPath);
    m_shape.addPath(m_dotPath);
}

QRectF HaulItem::GetRect() const
{
    return shape().boundingRect();
}

QPainterPath HaulItem::shape() const
{
    return m_shape;
}

void HaulItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Must be read before the reset below. The paths are mapped by hand and drawn in device
    // coordinates, so the pen's width is not scaled with the view.
    const QTransform transform = painter->transform();
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(transform.map(m_linePath));
    // The line is stroked without a fill, while head and dot are filled without an outline; the
    // dot comes last and lies on top.
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_brush);
    painter->drawPath(transform.map(m_arrowPath));
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawPath(transform.map(m_dotPath));
    painter->restore();
}

}  // namespace mw::gui
