/*
 * Carries an amount of material from a span of stations on a source task to a span on a
 * destination task, along a route of intersections. The source is the haul's parent, while the
 * destination keeps the haul in a list of its own, so constructors and restoring have to keep both
 * ends in step. GetHaulLocationSpans walks the route and doubles as its consistency check. A split
 * makes new hauls through CreatePart and destroys the old one. RestoreSubjects ties the haul's
 * life to the tasks, materials and intersections it refers to.
 */
#include "domain/locations/Haul.h"

#include <algorithm>
#include <cmath>

#include <boost/container/small_vector.hpp>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/HaulChecks.h"
#include "domain/locations/HaulPartRouter.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSplit.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

// A single NaN or infinity makes the answer false; an empty list gives true.
bool AreFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

/// The constructor's checks, in their fixed order, run before anything is made. Non-finite
/// numbers are refused with the code of the check they would otherwise slip through.
void CheckHaulValues(double sourceStart, double sourceCenter, double sourceEnd, double destinationStart,
                     double destinationCenter, double destinationEnd, double quantity, double distance,
                     const date::Date& startTime, const date::Date& finishTime)
{
    // Quantity, distance and times are judged before the stations, which fixes the error reported
    // when several values are bad.
    CheckHaulQuantityAndTiming(quantity, distance, startTime, finishTime);
    // Both spans need a positive length: 100 to 100 is refused, 100 to 120 passes. The finite test
    // is needed because comparisons with NaN are false, so a NaN station would pass the tests
    // below as well.
    if (!AreFinite({sourceStart, sourceCenter, sourceEnd, destinationStart, destinationCenter, destinationEnd}) ||
        sourceStart >= sourceEnd || destinationStart >= destinationEnd) {
        MW_THROW(Exception(ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION));
    }
    // The centre may lie on either end of its span: 100, 100, 120 is accepted, 100, 99, 120 is
    // not.
    if (sourceStart > sourceCenter || destinationStart > destinationCenter) {
        MW_THROW(Exception(ExceptionCode::CENTER_STATION_SMALLER_THAN_BEGIN_STATION));
    }
    if (sourceCenter > sourceEnd || destinationCenter > destinationEnd) {
        MW_THROW(Exception(ExceptionCode::CENTER_STATION_GREATER_THAN_END_STATION));
    }
}

/// Passes the source through once the values are accepted, so that a refused haul is
/// never made and never becomes a child of the source.
Task& CheckedSource(Task& source, double sourceStart, double sourceCenter, double sourceEnd,
                    double destinationStart, double destinationCenter, double destinationEnd, double quantity,
                    double distance, const date::Date& startTime, const date::Date& finishTime)
{
    CheckHaulValues(sourceStart, sourceCenter, sourceEnd, destinationStart, destinationCenter, destinationEnd,
                    quantity, distance, startTime, finishTime);
    return source;
}

// The factor from source material to destination material. If either is missing it is 0, which
// makes the destination quantity 0 as well.
double GetConversion(const Material* sourceMaterial, const Task& destination)
{
    const Material* destinationMaterial = destination.GetMaterial();
    if (sourceMaterial == nullptr || destinationMaterial == nullptr) {
        return 0.0;
    }
    return sourceMaterial->GetCoeffTo(*destinationMaterial);
}

/// The centre of one piece of a split: the amount-weighted centre while the piece holds
/// material, else its middle; kept inside the piece against rounding.
double GetPieceCenter(double amount, double center, double lower, double upper)
{
    // For a piece from 100 to 140 without material the centre is 120; with material, a computed
    // centre of 140.0001 is pulled back to 140. Without the clamp such a centre would be refused
    // by the constructor.
    if (utils::AreEqual(amount, 0.0) || !std::isfinite(center)) {
        return (lower + upper) / 2.0;
    }
    return std::clamp(center, lower, upper);
}

}  // namespace

// Picks one end of an intersection: true is its from end, false its to end. It returns a
// reference, so an end without a location fails the check instead of giving null.
const Location& GetLocation(const Intersection& intersection, bool side)
{
    const Location* location = side ? intersection.locationFrom() : intersection.locationTo();
    ASSERT_MSG(location != nullptr, "intersection end without location");
    return *location;
}

// Uses the same meaning of `side` as GetLocation, so both can be called with the flag of one route
// stop.
double GetStation(const Intersection& intersection, bool side)
{
    return side ? intersection.stationFrom() : intersection.stationTo();
}

// The checks run inside the base class argument, before any member exists. The source is handed on
// as the parent and is not kept in a field of its own.
Haul::Haul(Task& source, double sourceStartStation, double sourceCenterStation, double sourceEndStation,
           Task& destination, double destinationStartStation, double destinationCenterStation,
           double destinationEndStation, double quantity, const Material& sourceMaterial, const Material* refined,
           double distance, const Route& route, const date::Date& startTime, const date::Date& finishTime,
           bool calculated)
    : Object(CheckedSource(source, sourceStartStation, sourceCenterStation, sourceEndStation,
                           destinationStartStation, destinationCenterStation, destinationEndStation, quantity,
                           distance, startTime, finishTime))
{
    this->destination.Assign(&destination);
    this->sourceMaterial.Assign(&sourceMaterial);
    this->refined.Assign(refined);
    this->sourceStartStation.Assign(sourceStartStation);
    this->sourceCenterStation.Assign(sourceCenterStation);
    this->sourceEndStation.Assign(sourceEndStation);
    this->destinationStartStation.Assign(destinationStartStation);
    this->destinationCenterStation.Assign(destinationCenterStation);
    this->destinationEndStation.Assign(destinationEndStation);
    this->quantity.Assign(quantity);
    // Derived here once and then stored: a quantity of 200 with a coefficient of 0.8 gives 160 at
    // the destination.
    destinationQuantity.Assign(quantity * GetConversion(&sourceMaterial, destination));
    this->distance.Assign(distance);
    this->startTime.Assign(startTime);
    this->finishTime.Assign(finishTime);
    this->route.Assign(route);
    this->calculated.Assign(calculated);
    // Comes last, so the destination is given a haul whose fields are all set.
    destination.AddIncomingHaul(this);
}

Haul::Haul(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

// The copy takes the stored destination quantity as it is, without converting again, and enters
// itself in the destination's list just as a new haul does.
Haul::Haul(const Haul& other) : Object(other)
{
    destination.Assign(other.destination());
    sourceMaterial.Assign(other.sourceMaterial());
    refined.Assign(other.refined());
    sourceStartStation.Assign(other.sourceStartStation());
    sourceCenterStation.Assign(other.sourceCenterStation());
    sourceEndStation.Assign(other.sourceEndStation());
    destinationStartStation.Assign(other.destinationStartStation());
    destinationCenterStation.Assign(other.destinationCenterStation());
    destinationEndStation.Assign(other.destinationEndStation());
    quantity.Assign(other.quantity());
    destinationQuantity.Assign(other.destinationQuantity());
    distance.Assign(other.distance());
    startTime.Assign(other.startTime());
    finishTime.Assign(other.finishTime());
    route.Assign(other.route());
    calculated.Assign(other.calculated());
    if (Task* target = destination()) {
        target->AddIncomingHaul(this);
    }
}

Haul::~Haul() = default;

// Checks the links between haul, tasks and route. A route must start at the source's location and
// end at the destination's; the flag of the first and last stop tells which end of the
// intersection to compare. An empty route passes here, and GetHaulLocationSpans is what demands
// that both tasks then share one location.
void Haul::CheckObject() const
{
    Object::CheckObject();
    const Task* sourceTask = GetSource();
    ASSERT_MSG(sourceTask != nullptr, "source()");
    ASSERT_MSG(static_cast<const Object*>(sourceTask) == parent(), "source() == parent()");
    ASSERT_MSG(destination() != nullptr, "destination()");
    ASSERT_MSG(sourceMaterial() != nullptr, "sourceMaterial()");
    const Route& stops = route();
    ASSERT_MSG(stops.empty() ||
                   ((stops.front().second ? stops.front().first->locationFrom()
                                          : stops.front().first->locationTo()) == sourceTask->location() &&
                    (stops.back().second ? stops.back().first->locationFrom() : stops.back().first->locationTo()) ==
                        destination()->location()),
               "route().empty() || ((route().front().second ? route().front().first->locationFrom() : "
               "route().front().first->locationTo() ) == source()->location() && (route().back().second ? "
               "route().back().first->locationFrom() : route().back().first->locationTo()) == "
               "destination()->location())");
    ASSERT(HasFiniteValues());
}

void Haul::FinishRestore(bool wholeDocument)
{
    Object::FinishRestore(wholeDocument);
    // The destination's list is made again from its stored ids at validation; a haul that
    // it does not list (a file edited by hand) is added once all are validated.
    if (Task* target = destination.Get()) {
        EnsureListed(*target, target->incomingHauls, *this, "incoming haul");
    }
}

void Haul::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    switch (memento.GetOperation()) {
    case serialization::Memento::RESTORE:
        // Written by earlier versions; read after the current names so that they win.
        sourceMaterial.Restore(memento, "sourceMaterialType");
        quantity.Restore(memento, "amount");
        destinationQuantity.Restore(memento, "destinationAmount");
        break;
    case serialization::Memento::VALIDATE: {
        // An older form stores the material as an id. The object found must be a Material; an
        // unknown id or an object of another class leaves the haul with a null material. This step
        // has to precede the repair below, which converts with the source material.
        serialization::Memento::UuidType legacyId{};
        if (memento.Get("sourceQuantityType", legacyId)) {
            const serialization::ObjectManager* objects = memento.GetObjectManager();
            const serialization::StateObject* object = objects != nullptr ? objects->GetObject(legacyId) : nullptr;
            NotifyChange();
            sourceMaterial.Assign(dynamic_cast<const Material*>(object));
        }
        // The destination quantity is derived: a damaged one is made again from the quantity.
        // Other non-finite numbers cannot be repaired; the location spans refuse them, so the
        // destination drops the haul when it is validated.
        if (!std::isfinite(destinationQuantity()) && std::isfinite(quantity()) && destination() != nullptr) {
            // Needs a finite quantity and a destination, as the conversion reads both; otherwise
            // the damaged number stays and the check below refuses it.
            RepairNumber(*this, destinationQuantity, quantity() * GetConversion(sourceMaterial(), *destination()),
                         NumberRange::Finite);
        }
        // The destination checks the route of each haul it lists; one it does not list (a
        // damaged list) is added back after validation, so the haul checks its own here.
        // An intersection that was not restored (of a class this version does not know, or
        // not in the file) leaves a hole in the route.
        try {
            // Called for its checks alone, so the spans are discarded. A failed check arrives as
            // an exception, and its text becomes the reason given for dropping the haul.
            static_cast<void>(GetHaulLocationSpans());
        } catch (const std::exception& exception) {
            // Noted as the destination's check notes it.
            const std::string what =
                destination() != nullptr ? Describe(*destination()) + ": incoming haul" : DescribeStored();
            // The description above has to be made first, since it still reads destination().
            ReleaseRestoredLinks();
            GetManager().GetObjectManager().DropAfterRestore(*this, what + " removed: " + exception.what());
        }
        break;
    }
    default:
        break;
    }
}

bool Haul::IsCopyable() const
{
    return false;
}

// Adds the destination to what the base class names. A null destination is left out, so the set
// gains no null entry from here.
Haul::ObjectSet Haul::GetDependencies() const
{
    ObjectSet dependencies = Object::GetDependencies();
    if (const Task* target = destination()) {
        dependencies.insert(target);
    }
    return dependencies;
}

// The source is read from the parent, so the two cannot drift apart; the answer depends on the
// parent being a task.
Task* Haul::GetSource() const
{
    return AsTask(parent());
}

// Taken from the destination task at each call, so it follows that task's present material; null
// without a destination.
const Material* Haul::GetDestinationMaterial() const
{
    const Task* target = destination();
    return target != nullptr ? target->GetMaterial() : nullptr;
}

bool Haul::IsManual() const
{
    return !calculated();
}

// Covers the six stations, both quantities and the distance; the times are not part of it.
bool Haul::HasFiniteValues() const
{
    return AreFinite({sourceStartStation(), sourceCenterStation(), sourceEndStation(), destinationStartStation(),
                      destinationCenterStation(), destinationEndStation(), quantity(), destinationQuantity(),
                      distance()});
}

// Lists the stretches travelled as location, entry station and exit station. Each crossing takes
// two stops in the route: the end where the haul leaves, then the end where it arrives. Example:
// the source centre is at 50 on A, an intersection joins A at 120 to B at 10, and the destination
// centre is at 80 on B. The route (X, true), (X, false) gives (A, 50, 120) and (B, 10, 80). An
// exit may be smaller than its entry, as travel can run against the stations.
Haul::LocationSpans Haul::GetHaulLocationSpans() const
{
    ASSERT_MSG(HasFiniteValues(), "the haul holds numbers that are not finite");
    const Task* sourceTask = GetSource();
    ASSERT_MSG(sourceTask != nullptr, "source()");
    ASSERT_MSG(destination() != nullptr, "destination()");

    LocationSpans result;
    // The exit of 0 is only a filler: the next stop overwrites it, or the destination centre does
    // after the loop.
    result.emplace_back(sourceTask->location(), sourceCenterStation(), 0.0);
    const Route& stops = route();
    for (auto i = stops.begin(); i != stops.end(); ++i) {
        const Intersection* is = i->first;
        ASSERT_MSG(is != nullptr, "the route names an intersection that is missing");
        // The stop must leave from the location the haul is on, otherwise the route has a gap.
        ASSERT_MSG(&GetLocation(*is, i->second) == std::get<0>(result.back()),
                   "&GetLocation(*is, i->second) == std::get<0>(result.back())");
        std::get<2>(result.back()) = GetStation(*is, i->second);
        // Moves on to the second stop of the pair. It must exist and name the same intersection,
        // so a route with an odd number of stops fails here.
        ++i;
        ASSERT_MSG(i != stops.end() && i->first == is, "i->first == is");
        result.emplace_back(&GetLocation(*is, i->second), GetStation(*is, i->second), 0.0);
    }
    // For an empty route this compares the source's location with the destination's directly.
    ASSERT_MSG(std::get<0>(result.back()) == destination()->location(),
               "std::get<0>(result.back()) == destination()->location()");
    std::get<2>(result.back()) = destinationCenterStation();
    return result;
}

// Joins the location names in travel order. It inherits the checks of GetHaulLocationSpans, so an
// inconsistent route fails instead of giving a partial text.
std::string Haul::GetRouteString() const
{
    std::string text;
    for (const LocationSpan& span : GetHaulLocationSpans()) {
        if (!text.empty()) {
            text += " \u2192 ";
        }
        const Location* location = std::get<0>(span);
        // A null location gets past the route checks only when the route is empty and neither task
        // has a location; the text is then empty.
        if (location != nullptr) {
            text += location->GetName();
        }
    }
    return text;
}

// Shared by the stations and the distance: a length has no material, and its unit is found through
// this haul.
Quantity Haul::MakeLengthQuantity(double value) const
{
    return Quantity(value, nullptr, LengthUnit{this}());
}

Quantity Haul::get_sourceStartStation_u() const
{
    return MakeLengthQuantity(sourceStartStation());
}

Quantity Haul::get_sourceCenterStation_u() const
{
    return MakeLengthQuantity(sourceCenterStation());
}

Quantity Haul::get_sourceEndStation_u() const
{
    return MakeLengthQuantity(sourceEndStation());
}

Quantity Haul::get_destinationStartStation_u() const
{
    return MakeLengthQuantity(destinationStartStation());
}

Quantity Haul::get_destinationCenterStation_u() const
{
    return MakeLengthQuantity(destinationCenterStation());
}

Quantity Haul::get_destinationEndStation_u() const
{
    return MakeLengthQuantity(destinationEndStation());
}

// Measured in the unit of the source material, while the destination quantity uses the
// destination's material; the two numbers may therefore differ in unit as well as in size.
Quantity Haul::get_quantity_u() const
{
    return Quantity(quantity(), sourceMaterial(), MaterialUnit{sourceMaterial()}());
}

Quantity Haul::get_destinationQuantity_u() const
{
    const Material* material = GetDestinationMaterial();
    return Quantity(destinationQuantity(), material, MaterialUnit{material}());
}

Quantity Haul::get_distance_u() const
{
    return MakeLengthQuantity(distance());
}

// Uses a router made for this call alone. A caller that splits several hauls can pass one router
// to the other overload.
void Haul::SplitAtStation(double station, bool atSource, Task& part)
{
    HaulPartRouter router(part.GetProject());
    SplitAtStation(station, atSource, part, router);
}

// Divides the haul at a station on one of its sides: `part` takes what lies from the station
// upward, the present task keeps what lies below. The tasks' intervals must already be divided
// when this is called, because the lower amount is read from the present task and the upper one
// from `part`. Unless the station lies at or beyond the end, this haul is destroyed, so a caller
// must not use it afterwards.
void Haul::SplitAtStation(double station, bool atSource, Task& part, HaulPartRouter& router)
{
    ASSERT(std::isfinite(station));
    Task* sourceTask = GetSource();
    Task* destinationTask = destination();
    ASSERT_MSG(sourceTask != nullptr, "source()");
    ASSERT_MSG(destinationTask != nullptr, "destination()");
    Task& sideTask = atSource ? *sourceTask : *destinationTask;
    const double start = atSource ? sourceStartStation() : destinationStartStation();
    const double center = atSource ? sourceCenterStation() : destinationCenterStation();
    const double end = atSource ? sourceEndStation() : destinationEndStation();

    // A piece on the split side with its stations; the other side keeps its own.
    auto makePiece = [&](double pieceStart, double pieceCenter, double pieceEnd, double fraction, Task& task) {
        if (atSource) {
            CreatePart(pieceStart, pieceCenter, pieceEnd, destinationStartStation(), destinationCenterStation(),
                       destinationEndStation(), fraction, task, *destinationTask, router);
        } else {
            CreatePart(sourceStartStation(), sourceCenterStation(), sourceEndStation(), pieceStart, pieceCenter,
                       pieceEnd, fraction, *sourceTask, task, router);
        }
    };

    // Nothing lies above the station: the haul stays as it is, with its present task.
    if (utils::IsGreaterOrEqual(station, end)) {
        return;
    }
    // Everything lies above the station. The haul is made again whole under `part`, with the
    // fraction 1 and its old centre.
    if (utils::IsLessOrEqual(station, start)) {
        makePiece(start, center, end, 1.0, part);
        Destroy();
        return;
    }

    // The intervals are open on the right, so material that starts exactly at the station counts
    // for the upper piece alone and not twice.
    const QuantityIntervalMap below = sideTask.GetIntervals() & QuantityInterval::right_open(start, station);
    const QuantityIntervalMap above = part.GetIntervals() & QuantityInterval::right_open(station, end);
    const auto [belowAmount, belowCenter] = GetAmountAndCenter(below);
    const auto [aboveAmount, aboveCenter] = GetAmountAndCenter(above);
    // Amounts of 30 below and 10 above give a share of 0.75, so a quantity of 200 becomes 150 and
    // 50. Where neither task holds material, the length decides: 100 to 200 split at 125 gives
    // 0.25. The test also avoids dividing by zero.
    const double share = utils::AreEqual(belowAmount + aboveAmount, 0.0)
                             ? utils::InverseLerp(start, end, station)
                             : belowAmount / (belowAmount + aboveAmount);
    // Each centre is worked out within its own piece, so both pieces satisfy the constructor's
    // order of start, centre and end.
    const double lowerCenter = GetPieceCenter(belowAmount, belowCenter, start, station);
    const double upperCenter = GetPieceCenter(aboveAmount, aboveCenter, station, end);

    // A piece that would carry nothing would be refused by the constructor and abort the
    // whole split: the whole haul goes to the piece that holds the material instead.
    const bool lowerEmpty = utils::IsLessOrEqual(quantity() * share, 0.0);
    const bool upperEmpty = utils::IsLessOrEqual(quantity() * (1.0 - share), 0.0);
    if (lowerEmpty || upperEmpty) {
        // One share is practically 0 here and the other practically 1, so comparing with one half
        // finds the piece that holds the material. That piece gets the full quantity but only its
        // own stretch of stations.
        if (share >= 0.5) {
            makePiece(start, lowerCenter, station, 1.0, sideTask);
        } else {
            makePiece(station, upperCenter, end, 1.0, part);
        }
    } else {
        // The two fractions add up to 1, so the pieces together carry the quantity of the whole.
        makePiece(start, lowerCenter, station, share, sideTask);
        makePiece(station, upperCenter, end, 1.0 - share, part);
    }
    // Has to follow the pieces, since CreatePart reads quantity, materials, route and times from
    // this haul.
    Destroy();
}

// Makes one piece with the given share of the quantity and the whole haul's materials, times and
// calculated flag. The destination quantity is not scaled: the constructor converts it again for
// the destination task given.
Haul& Haul::CreatePart(double sourceStart, double sourceCenter, double sourceEnd, double destinationStart,
                       double destinationCenter, double destinationEnd, double fraction, Task& sourceTask,
                       Task& destinationTask, HaulPartRouter& router) const
{
    ASSERT_MSG(sourceMaterial() != nullptr, "sourceMaterial()");
    // The part runs between its own centres, so it is measured anew, as a new haul is.
    const Router::Result measured = router.Find(sourceTask, sourceCenter, destinationTask, destinationCenter,
                                                sourceMaterial(), startTime());
    // If the router finds no way, the piece keeps the distance and route of the whole. The
    // constructor makes the piece a child of the source task and enters it in the destination's
    // list.
    auto* piece = new Haul(sourceTask, sourceStart, sourceCenter, sourceEnd, destinationTask, destinationStart,
                           destinationCenter, destinationEnd, quantity() * fraction, *sourceMaterial(), refined(),
                           measured ? measured->first : distance(), measured ? measured->second : route(),
                           startTime(), finishTime(), calculated());
    // The views' marks of the haul (shown, locked, colour) stay with its parts.
    CopyViewMarks(*this, *piece);
    // Announced after the marks are copied, so whoever hears of the new piece finds them already
    // set.
    AnnounceCreated(piece);
    return *piece;
}

// The number of vehicles needed to carry the quantity within the haul's working time. 0 means the
// resource cannot do this haul; otherwise the answer is at least 1. Example: distance 3000 at
// speed 10 with 300 s extra makes a cycle of 900 s. With capacity 20 and 28800 s of work, one
// vehicle moves 640, so a quantity of 1000 needs 1.56, rounded up to 2.
double Haul::GetHaulResourceUnits(const HaulResource& resource) const
{
    if (!startTime().IsValid() || !finishTime().IsValid()) {
        return 0.0;
    }
    const Material* material = sourceMaterial();
    if (material == nullptr || !resource.HasCapacity(material)) {
        return 0.0;
    }
    // Without a maximum the distance is not limited; a distance equal to the maximum is still
    // accepted.
    if (resource.maxDistance() && distance() > *resource.maxDistance()) {
        return 0.0;
    }
    const Task* sourceTask = GetSource();
    const Task* destinationTask = destination();
    if (sourceTask == nullptr || destinationTask == nullptr) {
        return 0.0;
    }
    // A task without a location sets no condition, so it does not rule the resource out.
    auto isSuitable = [&resource](const Location* location) {
        return location == nullptr || resource.IsSuitable(*location);
    };
    if (!isSuitable(sourceTask->location()) || !isSuitable(destinationTask->location())) {
        return 0.0;
    }
    // Both ends of every intersection on the way must suit the resource, not just the two tasks'
    // locations.
    for (const auto& [intersection, side] : route()) {
        if (!isSuitable(intersection->locationFrom()) || !isSuitable(intersection->locationTo())) {
            return 0.0;
        }
    }

    const double capacity = resource.GetCapacity(material);
    const double speed = resource.speed();
    // Written as negations so that NaN is refused too. Speed matters only when there is a distance
    // to travel.
    if (!(capacity > 0.0) || (distance() > 0.0 && !(speed > 0.0))) {
        return 0.0;
    }
    // The source task's calendar alone decides what counts as working time.
    const Calendar* calendar = sourceTask->calendar();
    ASSERT_MSG(calendar != nullptr, "calendar()");
    const date::TimeDuration work = calendar->GetWorkDuration(startTime(), finishTime());
    const long long workSeconds = work.IsValid() ? work.GetTotalSeconds() : 0;
    // With no working time in the span there is no rate to divide by, so one vehicle is the
    // answer.
    if (workSeconds <= 0) {
        return 1.0;
    }
    // Counts the way twice, there and back. The cycle is in seconds, so the speed must be distance
    // per second.
    const double travel = distance() > 0.0 ? 2.0 * distance() / speed : 0.0;
    const double cycle = static_cast<double>(resource.extraDuration().GetTotalSeconds()) + travel;
    // An instant cycle (no distance, no extra time) still takes one vehicle: a haul with
    // material never needs none.
    if (!(cycle > 0.0)) {
        return 1.0;
    }
    const double rate = capacity / cycle;
    const double units = quantity() / (static_cast<double>(workSeconds) * rate);
    // Keeps rounding noise from adding a vehicle: 3.0000000001 counts as 3 where ceil alone would
    // give 4, while 3.2 still becomes 4.
    const double rounded = std::round(units);
    const double result = utils::AreEqual(units, rounded) ? rounded : std::ceil(units);
    return std::max(1.0, result);
}

// Makes the haul disappear with whatever it depends on: either task, either material or an
// intersection of its route. It also connects to location changes, so it relies on the fields and
// the parent being in place.
void Haul::RestoreSubjects()
{
    Object::RestoreSubjects();

    // A haul follows a handful of objects: a scan finds the repeats without a hash set.
    boost::container::small_vector<const serialization::StateObject*, 8> followed;
    // Registers each object once and skips null. Repeats are normal: source and destination may be
    // one task, `refined` may equal the source material, and the route names each intersection
    // twice.
    auto follow = [this, &followed](const serialization::StateObject* subject) {
        if (subject != nullptr && std::find(followed.begin(), followed.end(), subject) == followed.end()) {
            followed.push_back(subject);
            WhenDestroyedSelfDestruct(*subject);
        }
    };
    Task* sourceTask = GetSource();
    Task* destinationTask = destination();
    follow(sourceTask);
    follow(destinationTask);
    follow(sourceMaterial());
    follow(refined());
    // Kept apart from the followed objects because intersections need further connections below,
    // again one set for each.
    std::vector<const Intersection*> intersections;
    for (const auto& stop : route()) {
        if (stop.first != nullptr &&
            std::find(intersections.begin(), intersections.end(), stop.first) == intersections.end()) {
            intersections.push_back(stop.first);
        }
        follow(stop.first);
    }

    // A moved task or intersection end makes the route meaningless.
    if (sourceTask != nullptr) {
        sourceTask->location.GetChangedSignal().Connect(*this, &Haul::Destroy);
    }
    // A haul within one task would otherwise connect Destroy twice to the same signal.
    if (destinationTask != nullptr && destinationTask != sourceTask) {
        destinationTask->location.GetChangedSignal().Connect(*this, &Haul::Destroy);
    }
    for (const Intersection* intersection : intersections) {
        // A change of the intersection's parent ends the haul just as a change of either of its
        // locations does.
        intersection->parent.GetChangedSignal().Connect(*this, &Haul::Destroy);
        intersection->locationFrom.GetChangedSignal().Connect(*this, &Haul::Destroy);
        intersection->locationTo.GetChangedSignal().Connect(*this, &Haul::Destroy);
    }
}

}  // namespace mw::domain
