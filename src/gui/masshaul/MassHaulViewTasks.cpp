// The task bands of the mass-haul view: each task's amount spread over the stations where
// it lies, stacked material by material on its side of the centre line, and scaled so that
// the highest stack reaches 0.5.

#include <algorithm>
#include <array>
#include <any>
#include <set>
#include <unordered_map>

#include <QGraphicsScene>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Chunk.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/DensityMap.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/properties/ObjectHelpers.h"
#include "presentation/filters/Filter.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

using Interval = DensityMap::interval_type;

/// A number stored on an object or registered as its class's default; none for other values.
std::optional<double> GetNumber(const domain::Object& object, const QString& name)
{
    // The cast from std::any matches the exact stored type and converts nothing, so a number
    // stored as int would be missed by a cast to double alone. Each numeric type is therefore
    // tried in turn, and the callers supply their own default for the rest.
    const std::any value = GetPropertyValue(object, name, nullptr);
    if (const auto* number = std::any_cast<double>(&value)) {
        return *number;
    }
    if (const auto* number = std::any_cast<int>(&value)) {
        return *number;
    }
    if (const auto* number = std::any_cast<long long>(&value)) {
        return static_cast<double>(*number);
    }
    return std::nullopt;
}

/// One band of a rebuild, before scaling.
struct Bar {
    bool pass = false;  ///< false planned, true actual
    bool source = false;  ///< on the side that sends hauls
    // The three maps hold unscaled densities. The common factor is known only once the last band
    // is stacked, so they are kept here and scaled together at the end of AddTasks.
    DensityMap amounts;
    DensityMap hauled;
    DensityMap base;
    const domain::Task* task = nullptr;
};

DensityMap Scale(const DensityMap& map, double factor)
{
    DensityMap scaled;
    for (const auto& [interval, value] : map) {
        scaled.add(std::make_pair(interval, value * factor));
    }
    return scaled;
}

/// What a band keeps of the stack below it: the stack over the band's extent, the end point
/// included (a haul may end on the open end of the band), and 0 beyond, so that it still
/// covers the whole stack. Haul points read the base only where the band has amounts, and
/// a full copy per band would grow with the square of the bands.
DensityMap MakeBandBase(const DensityMap& stack, const DensityMap& amounts)
{
    DensityMap base;
    // Reads the first and last segment, so the amounts must not be empty; AddTasks skips such
    // bands before it gets here.
    const double start = amounts.begin()->first.lower();
    const double end = amounts.rbegin()->first.upper();
    // The range yields whole segments that touch the closed extent. With a stack of [0, 0.4) and
    // [0.4, 1) and a band over [0.2, 0.4), the end point 0.4 brings in the second segment too; a
    // right-open extent would leave it out.
    const auto [first, last] = stack.equal_range(Interval::closed(start, end));
    for (auto it = first; it != last; ++it) {
        base.add(*it);
    }
    // For a stack over [0, 1) and a base that kept [0.4, 0.6), this adds zeros over [0, 0.4) and
    // [0.6, 1).
    if (!stack.empty() && !base.empty()) {
        const double stackStart = stack.begin()->first.lower();
        const double stackEnd = stack.rbegin()->first.upper();
        const double baseStart = base.begin()->first.lower();
        const double baseEnd = base.rbegin()->first.upper();
        if (stackStart < baseStart) {
            base.add(std::make_pair(Interval::right_open(stackStart, baseStart), 0.0));
        }
        if (baseEnd < stackEnd) {
            base.add(std::make_pair(Interval::right_open(baseEnd, stackEnd), 0.0));
        }
    }
    return base;
}

/// The amount of the station density within [from, to).
double GetAmountWithin(const DensityMap& stations, double from, double to)
{
    // Density times length, summed over the overlap: a density of 5 over [10, 30) asked for [20,
    // 50) gives 10 * 5 = 50.
    double amount = 0.0;
    for (const auto& [interval, value] : GetMapPart(stations, Interval::right_open(from, to))) {
        amount += (interval.upper() - interval.lower()) * value;
    }
    return amount;
}

/// The part of the task's station density that its hauls take (or bring): each haul's
/// amount as a share of what the task holds over the haul's stations, at most all of it.
DensityMap MakeHauledStations(const DensityMap& stations, const std::vector<domain::Haul*>& hauls, bool source)
{
    // Shares add up where hauls overlap. With a density of 2 over [0, 100), hauls of 50 and 80
    // that both cover [0, 50) find 100 there and give 0.5 + 0.8 = 1.3, which is cut to 1 below, so
    // all of the density 2 counts as hauled on [0, 50) and none beyond.
    DensityMap fractions;
    for (const domain::Haul* haul : hauls) {
        const double first = source ? haul->sourceStartStation() : haul->destinationStartStation();
        const double second = source ? haul->sourceEndStation() : haul->destinationEndStation();
        // A haul's start station may be greater than its end station, while an interval needs its
        // lower bound first.
        const double from = std::min(first, second);
        const double to = std::max(first, second);
        const double amount = GetAmountWithin(stations, from, to);
        // Skips hauls without length and hauls over stations where the task holds nothing, which
        // would divide by zero below. The negated comparison also skips stations that are not
        // numbers.
        if (!(to > from) || utils::AreEqual(amount, 0.0)) {
            continue;
        }
        const double quantity = source ? haul->quantity() : haul->destinationQuantity();
        fractions += std::make_pair(Interval::right_open(from, to), quantity / amount);
    }
    DensityMap hauled;
    for (const auto& [interval, fraction] : fractions) {
        // The cap is applied to the summed shares, not to each haul, so that the hauled part
        // cannot rise above the band itself.
        const double share = std::min(1.0, fraction);
        if (utils::AreEqual(share, 0.0)) {
            continue;
        }
        for (const auto& [part, value] : GetMapPart(stations, interval)) {
            hauled += std::make_pair(part, value * share);
        }
    }
    return hauled;
}

/// The actual amounts cut to the room that the planned bands of their material leave.
DensityMap ClipToRoom(const DensityMap& amounts, const DensityMap& room)
{
    // Between two neighbouring bounds both maps are constant, so one lookup at the lower bound is
    // enough for the whole piece. Amounts of 3 over [0, 10) in a room of 2 over [0, 4) and 5 over
    // [4, 10) give 2 on [0, 4) and 3 on [4, 10).
    std::set<double> bounds;
    for (const auto& segment : amounts) {
        bounds.insert(segment.first.lower());
        bounds.insert(segment.first.upper());
    }
    for (const auto& segment : room) {
        bounds.insert(segment.first.lower());
        bounds.insert(segment.first.upper());
    }
    DensityMap clipped;
    // The last bound only closes the piece before it, so the loop stops one short of the end.
    for (auto it = bounds.begin(); it != bounds.end() && std::next(it) != bounds.end(); ++it) {
        const double b = *it;
        const auto amount = amounts.find(b);
        const auto space = room.find(b);
        // Where either map has no segment, nothing is kept: amounts without room are dropped, not
        // drawn at full height.
        if (amount == amounts.end() || space == room.end()) {
            continue;
        }
        const double value = std::min(space->second, amount->second);
        if (!utils::AreEqual(value, 0.0)) {
            clipped += std::make_pair(Interval::right_open(b, *std::next(it)), value);
        }
    }
    return clipped;
}

// Picks the side of the centre line for a whole material. Tasks without material go to the
// destination side.
bool CanSend(const domain::Material* material)
{
    return material != nullptr && domain::CanBeHaulSource(*material);
}

}  // namespace

bool MassHaulView::CompareMaterials(const domain::Material* a, const domain::Material* b) const
{
    const auto drawOrder = [this](const domain::Material* material) {
        return material != nullptr
                   ? GetNumber(*material, MakeSettingsKey(QStringLiteral("drawOrder"))).value_or(0.0)
                   : 0.0;
    };
    const double orderA = drawOrder(a);
    const double orderB = drawOrder(b);
    // Compared exactly on purpose of the sort: equality within a tolerance is not transitive, and
    // std::stable_sort needs a consistent order.
    if (orderA != orderB) {
        return orderA < orderB;
    }
    // Tasks without material come first among equals.
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b != nullptr;
    }
    return domain::Object::Less::Compare(a, b);
}

MassHaulView::TaskInputs MassHaulView::MakeTaskInputs(const domain::Task& task,
                                                     std::array<domain::ChunkVector, 2>* chunks) const
{
    TaskInputs inputs;
    inputs.shown = IsObjectShown(task);
    inputs.location = task.location();
    inputs.material = task.GetMaterial();
    inputs.mustHaul = task.IsMustHaul();
    inputs.colour = GetObjectColor(task, 1.0, false).rgba();
    inputs.quantity = task.GetQuantity();
    // A hidden task keeps no centre, chunks or intervals, so changes to those leave its inputs
    // equal. Becoming shown still makes a difference through the flag.
    if (!inputs.shown) {
        return inputs;
    }
    // Only tasks that need not be hauled can get a point marker at their centre, so for the others
    // the centre does not count as an input.
    if (!inputs.mustHaul) {
        inputs.centre = task.GetCenterOfMass();
    }
    std::vector<double>& values = inputs.values;
    for (const bool pass : {false, true}) {
        // Plan mode reads the planned pass, actuals mode the actual one, and the combined mode
        // both. This must agree with the passes that AddTasks draws, since its bands use the
        // chunks read here.
        if ((pass && m_displayMode == presentation::ViewSettings::PLAN) ||
            (!pass && m_displayMode == presentation::ViewSettings::ACTUALS)) {
            continue;
        }
        domain::ChunkVector read = domain::GetTaskChunks(task, pass);
        // The count keeps the flat list unambiguous: without it, three planned chunks and one
        // actual chunk could give the same numbers as two and two.
        values.push_back(static_cast<double>(read.size()));
        for (const domain::Chunk& chunk : read) {
            // A chunk field that starts to influence the bands has to be added here as well, or a
            // change to it would leave the inputs equal.
            values.insert(values.end(), {chunk.amountStart, chunk.amountCenter, chunk.amountEnd, chunk.cellStart,
                                         chunk.cellEnd, chunk.amount, chunk.hauledAmount, chunk.ignored ? 1.0 : 0.0});
        }
        // Moved out only after the values have been copied from it.
        if (chunks != nullptr) {
            (*chunks)[pass ? 1 : 0] = std::move(read);
        }
    }
    const domain::QuantityIntervalMap intervals = task.GetIntervals();
    // In an interval map, iterative_size counts the segments, whereas size measures the extent of
    // the domain.
    values.push_back(static_cast<double>(intervals.iterative_size()));
    for (const auto& [interval, amount] : intervals) {
        values.insert(values.end(), {interval.lower(), interval.upper(), amount});
    }
    return inputs;
}

MassHaulView::HaulsByTask MassHaulView::MapHaulsByTask(bool outgoing) const
{
    HaulsByTask map;
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return map;
    }
    // Goes through the project's tasks, not the filter's, so hauls that the filter leaves out
    // still count towards the hauled part of a band. Tasks without hauls get no entry.
    for (const domain::Task* task : project->GetTasks(true)) {
        HaulList hauls = outgoing ? task->GetOutgoingHauls() : task->incomingHauls();
        if (!hauls.empty()) {
            map.emplace(task, std::move(hauls));
        }
    }
    return map;
}

// Works in two steps: bands are first stacked with raw densities, material by material, and become
// items only when the highest stack is known. Markers are merely collected in the specials for the
// caller to place.
void MassHaulView::AddTasks(QGraphicsScene& scene, SpecialVector& specials)
{
    const HaulsByTask outgoingHauls = MapHaulsByTask(true);
    const HaulsByTask incomingHauls = MapHaulsByTask(false);
    DensityMap sourceBase;
    // A zero density gives the first band of each side a base to stand on; MakeBandBase and the
    // assertion below count on one.
    sourceBase += std::make_pair(Interval::right_open(0.0, 1.0), 0.0);
    DensityMap destinationBase = sourceBase;

    std::unordered_map<const domain::Material*, std::vector<const domain::Task*>> tasksByMaterial;
    std::unordered_map<const domain::Task*, std::array<domain::ChunkVector, 2>> chunksByTask;
    std::vector<const domain::Material*> materials;
    if (const presentation::Filter* filter = GetFilter()) {
        filter->Update(false);
        // The set's order would stack the bands of a material differently from run to run.
        std::vector<const domain::Task*> tasks(filter->GetTasks().begin(), filter->GetTasks().end());
        std::sort(tasks.begin(), tasks.end(), domain::Object::Less::Compare);
        // Emplacing keeps an entry that is already there, so the map has to be empty when a
        // rebuild gets here, or old inputs would survive.
        m_taskInputs.reserve(tasks.size());
        for (const domain::Task* task : tasks) {
            // The bands below draw from the chunks read for the task's inputs.
            m_taskInputs.emplace(task, MakeTaskInputs(*task, &chunksByTask[task]));
            // Hidden tasks have their inputs recorded above but get no band or marker.
            if (!IsObjectShown(*task)) {
                continue;
            }
            const domain::Material* material = task->GetMaterial();
            // The first task of a material also lists the material, with null as a key like any
            // other. Tasks keep their sorted order within it.
            auto [it, added] = tasksByMaterial.try_emplace(material);
            if (added) {
                materials.push_back(material);
            }
            it->second.push_back(task);
        }
    }
    std::stable_sort(materials.begin(), materials.end(),
                     [this](const domain::Material* a, const domain::Material* b) { return CompareMaterials(a, b); });

    const bool plan = m_displayMode == presentation::ViewSettings::PLAN;
    const bool both = m_displayMode == presentation::ViewSettings::PLAN_AND_ACTUALS;
    // Planned comes before actual: in the combined mode the actual bands are cut to the planned
    // stack, which must be complete by then.
    std::vector<bool> passes;
    if (m_displayMode != presentation::ViewSettings::ACTUALS) {
        passes.push_back(false);
    }
    if (m_displayMode != presentation::ViewSettings::PLAN) {
        passes.push_back(true);
    }

    std::vector<Bar> bars;
    for (const domain::Material* material : materials) {
        const bool source = CanSend(material);
        DensityMap& materialStack = source ? sourceBase : destinationBase;
        // Copied before the planned bands of this material are added, so it marks the level where
        // they begin.
        DensityMap actualStack = materialStack;
        double scale = 1.0;
        if (material != nullptr) {
            scale = GetNumber(*material, MakeSettingsKey(QStringLiteral("scale"))).value_or(1.0);
            // A zero or negative scale would flatten the bands or turn them over, so it counts as
            // 1.
            if (utils::IsLessOrEqual(scale, 0.0)) {
                scale = 1.0;
            }
        }
        // Tasks of a material with a mass usage get a band only if they must be hauled. The others
        // get a point marker at their centre of mass on both edges, in plan mode and if they have
        // intervals.
        const bool needsNoBar =
            material != nullptr && material->GetMassUsage() != domain::MassUsage::None;
        for (const bool pass : passes) {
            // The actual bands of both modes start again at the material's own base.
            DensityMap& base = pass && both ? actualStack : materialStack;
            for (const domain::Task* task : tasksByMaterial[material]) {
                // Dereferenced unchecked: this relies on IsObjectShown having turned away tasks
                // without a location on the axis.
                const domain::Location& location = *task->location();
                if (!task->IsMustHaul() && needsNoBar) {
                    if (plan && domain::HasIntervals(*task)) {
                        if (const std::optional<double> centre = task->GetCenterOfMass()) {
                            AddSpecial(*task, location, *centre, *centre, true, specials);
                            AddSpecial(*task, location, *centre, *centre, false, specials);
                        }
                    }
                    continue;
                }
                const domain::ChunkVector& segments = chunksByTask[task][pass ? 1 : 0];
                if (segments.empty()) {
                    continue;
                }
                double total = 0.0;
                for (const domain::Chunk& segment : segments) {
                    total += segment.amount;
                }
                // Without a total there is no band to draw. In plan mode the task is still marked,
                // over each of its intervals and on both edges.
                if (utils::AreEqual(total, 0.0)) {
                    if (plan) {
                        for (const auto& [interval, amount] : task->GetIntervals()) {
                            AddSpecial(*task, location, interval.lower(), interval.upper(), true, specials);
                            AddSpecial(*task, location, interval.lower(), interval.upper(), false, specials);
                        }
                    }
                    continue;
                }
                const DensityMap stations = MakeDensityMap(segments);
                DensityMap amountsInScene = MakeSceneDensityMap(*m_locationAxis, location, stations, scale);
                if (pass && both && !amountsInScene.empty()) {
                    // The room is the planned stack less the actual bands already placed. With a
                    // planned level of 5 and an actual level of 3, a band of 4 is cut to 2. A
                    // material without planned bands leaves no room, so its actual amounts are not
                    // drawn in this mode.
                    const Interval extent = Interval::right_open(amountsInScene.begin()->first.lower(),
                                                                 amountsInScene.rbegin()->first.upper());
                    DensityMap room = GetMapPart(materialStack, extent);
                    room -= GetMapPart(base, extent);
                    amountsInScene = ClipToRoom(amountsInScene, room);
                }
                if (amountsInScene.empty()) {
                    continue;
                }
                DensityMap hauled;
                // Outside plan mode hauls are not consulted: actual bands count as hauled in full,
                // planned ones not at all.
                if (!plan) {
                    if (pass) {
                        hauled = amountsInScene;
                    }
                } else {
                    const HaulsByTask& haulsByTask = source ? outgoingHauls : incomingHauls;
                    const auto found = haulsByTask.find(task);
                    double hauledAmount = 0.0;
                    if (found != haulsByTask.end()) {
                        for (const domain::Haul* haul : found->second) {
                            hauledAmount += source ? haul->quantity() : haul->destinationQuantity();
                        }
                    }
                    const double quantity = task->GetQuantity().value_or(0.0);
                    // Hauls of 60 and 40 cover a quantity of 100 and fill the band, wherever their
                    // stations lie; 60 alone goes station by station below. A missing quantity
                    // counts as 0, so such a band is filled even without hauls.
                    if (utils::IsGreaterOrEqual(hauledAmount, quantity)) {
                        hauled = amountsInScene;
                    } else if (found != haulsByTask.end()) {
                        // Shares are worked out in stations, where hauls are defined, and then
                        // converted with the same location and scale as the amounts so that both
                        // line up.
                        hauled = MakeSceneDensityMap(*m_locationAxis, location,
                                                     MakeHauledStations(stations, found->second, source), scale);
                    }
                }
                ASSERT(!base.empty());
                ASSERT(!amountsInScene.empty());
                // The base is taken before the band is added to the stack; in the other order the
                // band would stand on top of itself.
                Bar bar{pass, source, amountsInScene, std::move(hauled), MakeBandBase(base, amountsInScene), task};
                base += amountsInScene;
                bars.push_back(std::move(bar));
            }
        }
    }

    // The actual stacks of the combined mode need no look here, since their bands were cut to stay
    // within the planned ones.
    const double maximum = std::max(GetMaximumValue(sourceBase), GetMaximumValue(destinationBase));
    m_amountScale = 2.0 * maximum;
    // With a maximum of 40 the factor is 0.0125, which puts the highest stack at 0.5, and the
    // amount scale is 80, the density at height 1. Both sides share the factor, so heights compare
    // across the line. Without bars it is 0 instead of a division by zero.
    const double factor = utils::AreEqual(maximum, 0.0) ? 0.0 : 0.5 / maximum;
    for (Bar& bar : bars) {
        auto* item = new MassHaulTask(*this, *bar.task, Scale(bar.base, factor), Scale(bar.hauled, factor),
                                      Scale(bar.amounts, factor));
        // The scene owns the item from here on, so the pointer registered for GetItem is valid
        // only while the scene keeps it.
        scene.addItem(item);
        AddObjectItem(item, bar.task);
        SetItem(bar.task, bar.source, item);
    }
}

}  // namespace mw::gui
