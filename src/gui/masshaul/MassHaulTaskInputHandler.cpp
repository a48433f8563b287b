/*
 * Turns a press and release in the mass-haul view into a new task. While the pointer moves, a
 * rectangle from MakeItem is stretched by MoveItem; MakeObject then reads only the two points, not
 * that rectangle. Their x values become stations on one location. Equal stations give a non-linear
 * task with just a centre of mass, and different ones a linear task that also gets an amount, a
 * direction and a material. GetSideMaterial supplies the material and may create materials in the
 * project to do so.
 */
#include "gui/masshaul/MassHaulTaskInputHandler.h"

#include <algorithm>
#include <cmath>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/ChooseLocation.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/masshaul/MassHaulView.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

/// The amount of a dragged task when the view shows no amounts to measure it by.
constexpr double kDefaultAmount = 10000.0;

// Scans in the order of the list, from the back when `last` is set, and gives null when no
// material has the usage.
domain::Material* FindMaterial(const std::vector<domain::Material*>& materials, domain::MassUsage usage, bool last)
{
    const auto matches = [usage](const domain::Material* material) { return material->GetMassUsage() == usage; };
    if (last) {
        const auto found = std::find_if(materials.rbegin(), materials.rend(), matches);
        return found != materials.rend() ? *found : nullptr;
    }
    const auto found = std::find_if(materials.begin(), materials.end(), matches);
    return found != materials.end() ? *found : nullptr;
}

/// The first material of the side; without one, a cut and a fill material that make a pair
/// (made where missing, the cut one hauled to the fill one).
domain::Material& GetSideMaterial(domain::Project& project, bool cut)
{
    const std::vector<domain::Material*> materials = project.GetMaterials();
    if (domain::Material* material =
            FindMaterial(materials, cut ? domain::MassUsage::Cut : domain::MassUsage::Fill, false)) {
        return *material;
    }
    // At least one of the two is null here, since the wanted side has just been found empty. The
    // counterpart, if there is one, is the last of its kind in the project.
    domain::Material* cutMaterial = FindMaterial(materials, domain::MassUsage::Cut, true);
    domain::Material* fillMaterial = FindMaterial(materials, domain::MassUsage::Fill, true);
    if (cutMaterial == nullptr) {
        cutMaterial = domain::AnnounceCreated(new domain::Material(project));
        cutMaterial->SetName(MassHaulTaskInputHandler::tr("Cut").toStdString());
    }
    if (fillMaterial == nullptr) {
        fillMaterial = domain::AnnounceCreated(new domain::Material(project));
        fillMaterial->SetName(MassHaulTaskInputHandler::tr("Fill").toStdString());
    }
    cutMaterial->AddOrUpdateDestination(*fillMaterial, 1.0);
    return cut ? *cutMaterial : *fillMaterial;
}

}  // namespace

MassHaulTaskInputHandler::MassHaulTaskInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertTask"),
                            tr("Left click to add non-linear task. Left click and drag to add linear task. Right "
                               "click or Esc to cancel."))
{
}

MassHaulTaskInputHandler::~MassHaulTaskInputHandler() = default;

std::unique_ptr<GraphicsObjectItem> MassHaulTaskInputHandler::MakeItem(SceneWidget& widget, const QPointF& start)
{
    // Starts with no size at the pressed point; MoveItem replaces both corners later.
    return std::make_unique<RectangleGraphicsItem>(QRectF(start, start), &widget, nullptr);
}

void MassHaulTaskInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF& start, const QPointF& current)
{
    if (auto* rectangle = dynamic_cast<RectangleGraphicsItem*>(&item)) {
        // A drag to the left or upwards gives a negative width or height, which is passed on
        // without normalizing.
        rectangle->SetRect(QRectF(start, current));
    }
}

domain::Object* MassHaulTaskInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& start,
                                                     const QPointF& end)
{
    GraphicalView& view = GetView();
    const DrawnLocationRange range = ChooseDrawnLocationRange(view, start.x(), end.x());
    const domain::Location* location = range.location;
    const double pressStation = range.pressStation;
    const double releaseStation = range.releaseStation;
    // The task stores its stations in ascending order, while the pressed and released ones are
    // kept apart because their order sets the direction below.
    const double low = std::min(pressStation, releaseStation);
    const double high = std::max(pressStation, releaseStation);

    domain::Project* project = GetProject();
    ASSERT(project != nullptr);
    auto* mutableLocation = const_cast<domain::Location*>(location);
    // Compared with a tolerance, because both stations are computed from scene coordinates. This
    // branch returns before any material is looked up, so a plain click creates none.
    if (utils::AreEqual(low, high, 1e-9, 1e-9)) {
        auto* task = domain::AnnounceCreated(new domain::Task(*project));
        task->location.Set(mutableLocation);
        task->order.Set(domain::TaskOrder::NON_LINEAR);
        task->centerOfMass.Set(low);
        return task;
    }

    // Mostly above the centre line is cut, the rest fill.
    const bool cut = start.y() + end.y() < 0.0;
    // Scene y is negative above the centre line. A drag from y = -0.5 to 0.2 sums to -0.3 and is
    // cut; a sum of exactly 0 is fill. This call may add materials to the project, so it comes
    // after the click case.
    domain::Material& material = GetSideMaterial(*project, cut);
    const auto* massHaulView = dynamic_cast<const MassHaulView*>(&view);
    double amount = massHaulView != nullptr
                        ? massHaulView->GetAmount(std::abs(start.y() - end.y()), std::abs(start.x() - end.x()))
                        : 0.0;
    // A level drag has no height and so an amount of 0, as has a view of another class. The finite
    // check also catches an infinite or undefined result of the scaling.
    if (utils::AreEqual(amount, 0.0, 1e-9, 1e-9) || !std::isfinite(amount)) {
        amount = kDefaultAmount;
    }
    auto* task = domain::AnnounceCreated(new domain::Task(*project));
    task->location.Set(mutableLocation);
    task->Add(low, high, amount, true);
    // Dragging from station 200 to 100 gives HIGH, from 100 to 200 LOW, though both store the
    // range 100 to 200.
    task->order.Set(pressStation > releaseStation ? domain::TaskOrder::HIGH : domain::TaskOrder::LOW);
    task->material.Set(&material);
    return task;
}

}  // namespace mw::gui
