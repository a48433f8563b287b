/*
 * Maintains the links between materials: conversions with coefficients, refinings that hang below
 * a conversion, and predecessors with delays. Both materials store a link as raw pointers, so the
 * methods that add or remove one write this side and the mirror in the other material together.
 * The side that holds `sources` or `predecessors` does the work, and calls from the opposite side
 * are passed on to it. Copying and destroying go through the same methods, which keeps the mirrors
 * in step. After a restore the numbers are repaired and circular predecessors refused, and
 * CheckObject compares the mirrors. The free functions at the end derive from these links what may
 * be hauled where.
 */
#include "domain/locations/Material.h"

#include <algorithm>
#include <cmath>

#include <boost/uuid/uuid_io.hpp>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/project/Project.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

// Zero is accepted. Callers run this before touching a map, so a refused coefficient leaves both
// sides of the link unchanged.
void CheckCoefficient(double coefficient)
{
    // NaN passes "< 0": refused like a negative coefficient.
    if (!std::isfinite(coefficient) || coefficient < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
}

// The maps are keyed by non-const pointers. The cast only lets const methods look a material up;
// the pointer is compared, not written through.
Material* Key(const Material& material)
{
    return const_cast<Material*>(&material);
}

}  // namespace

Material::Material(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Material::Material(Object& parent) : Object(parent) {}

// Plain values are copied, but links are built anew through the normal methods, because each
// partner must also get an entry for the new material. The copy ends up linked to the same
// partners as `other`, with the same coefficients and delays.
Material::Material(const Material& other)
    : Object(other),
      unit{this, other.unit()},
      maximumHaulDistance{this, other.maximumHaulDistance()},
      unitConversions{this, other.unitConversions()}
{
    // Copies of the containers: the operations below change the other materials' sides.
    const SourceMap sourcesOfOther = other.sources();
    for (const auto& [source, entry] : sourcesOfOther) {
        // The link is made first with its own coefficient; AddOrUpdateRefining would otherwise
        // create it with 1.0.
        AddOrUpdateSource(*source, entry.first);
        for (const auto& [refined, coefficient] : entry.second) {
            AddOrUpdateRefining(*source, *refined, coefficient);
        }
    }
    const DestinationMap destinationsOfOther = other.destinations();
    for (const auto& [destination, coefficient] : destinationsOfOther) {
        destination->AddOrUpdateSource(*this, coefficient);
        // The destination holds what it refines out of `other`; the same refinings are repeated
        // with the new material as the source.
        const RefiningMap refinings = destination->GetRefinings(other);
        for (const auto& [refined, refiningCoefficient] : refinings) {
            destination->AddOrUpdateRefining(*this, *refined, refiningCoefficient);
        }
    }
    const RefiningSourceMap refiningSourcesOfOther = other.refiningSources();
    for (const auto& [key, coefficient] : refiningSourcesOfOther) {
        // The key holds the source first and the refining material second, and it is the second
        // that stores the refining.
        key.second->AddOrUpdateRefining(*key.first, *this, coefficient);
    }
    const PredecessorMap predecessorsOfOther = other.predecessors();
    for (const auto& [predecessor, delay] : predecessorsOfOther) {
        SetPredecessor(*predecessor, delay);
    }
    const SuccessorSet successorsOfOther = other.successors();
    for (Material* successor : successorsOfOther) {
        // The delay is stored at the successor, under its entry for `other`.
        successor->SetPredecessor(*this, successor->GetPredecessorDelay(other));
    }
}

// Partners hold raw pointers to this object, so every link has to be taken apart before it goes.
Material::~Material()
{
    // An exception that leaves a destructor ends the program, so a failure is logged instead.
    try {
        RemoveAllConversions();
        // Each call erases the entry it was given, so the first one is fetched afresh every round
        // and no iterator is kept.
        while (!predecessors().empty()) {
            RemovePredecessor(*predecessors().begin()->first);
        }
        while (!successors().empty()) {
            RemoveSuccessor(**successors().begin());
        }
    } catch (const std::exception& error) {
        MW_LOG(utils::Severity::Error) << "Material: unlinking failed: " << error.what();
    }
}

// True for a material outside a project, for a project without a null material, and for the null
// material itself.
bool Material::IsInvisible() const
{
    const Project* project = FindProject();
    if (project == nullptr) {
        return true;
    }
    const Material* nullMaterial = project->nullMaterial.Get();
    return nullMaterial == nullptr || nullMaterial == this;
}

void Material::CheckObject() const
{
    using utils::AreEqual;
    Object::CheckObject();
    for (const auto& [sourcePointer, entry] : sources()) {
        const Material& source = *sourcePointer;
        const double coeff = entry.first;
        ASSERT(HasSource(source));
        ASSERT(source.HasDestination(*this));
        ASSERT(AreEqual(GetCoeffFrom(source), coeff));
        // GetCoeffTo reads the `sources` of its argument, so this looks at this material's own map
        // again. The copy kept by the source is compared when CheckObject runs on the source.
        ASSERT(AreEqual(source.GetCoeffTo(*this), coeff));
        for (const auto& [refinedPointer, refiningCoeff] : entry.second) {
            const Material& refined = *refinedPointer;
            ASSERT(IsRefinable(source, refined));
            ASSERT(AreEqual(GetRefiningCoeff(source, refined), refiningCoeff));
        }
    }
    for (const auto& v : destinations()) {
        const Material* destination = v.first;
        ASSERT(destination);
        ASSERT(HasDestination(*destination));
        ASSERT(destination->HasSource(*this));
        // Here the two stored copies meet: v.second comes from this side, GetCoeffTo from the
        // destination's `sources`.
        ASSERT(AreEqual(v.second, GetCoeffTo(*destination)));
    }
    for (const auto& v : refiningSources()) {
        const Material* source = v.first.first;
        const Material* dest = v.first.second;
        ASSERT(source);
        ASSERT(dest);
        ASSERT(dest->IsRefinable(*source, *this));
        ASSERT(AreEqual(v.second, dest->GetRefiningCoeff(*source, *this)));
    }
    for (const auto& v : predecessors()) {
        ASSERT(v.second.IsValid());
        // GetSuccessorDelay reads the delay back from this material, as delays are stored only
        // here; the mirror itself is tested by the search in the successor set below.
        ASSERT(v.first->GetSuccessorDelay(*this) == v.second);
        const SuccessorSet& ssrs = v.first->successors();
        ASSERT(ssrs.find(const_cast<Material*>(this)) != ssrs.end());
    }
    for (const Material* successor : successors()) {
        // A missing entry yields a default-constructed duration, and the check counts on that
        // being invalid.
        ASSERT(successor->GetPredecessorDelay(*this).IsValid());
    }
}

void Material::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    // The repairs and the cycle check belong to the VALIDATE step alone; other operations end with
    // the base class.
    if (memento.GetOperation() != serialization::Memento::VALIDATE) {
        return;
    }
    RepairRestoredNumbers();
    // Links read from a file bypass SetPredecessor; a cycle among them would make every
    // walk along the links endless, so such a file is refused.
    if (HasPredecessor(*this, true)) {
        MW_LOG(utils::Severity::Error) << "Material \"" << GetName() << "\" (" << boost::uuids::to_string(GetObjectId())
                                       << ") is its own predecessor: the file has circular material dependencies";
        MW_THROW(Exception(ExceptionCode::CIRCULAR_DEPENDENCY));
    }
}

// Replaces damaged coefficients with 0.0 and keeps the links themselves, so no mirror loses its
// partner. A damaged haul distance becomes no limit, and a damaged unit conversion is removed.
void Material::RepairRestoredNumbers()
{
    // The two sides of a link each hold the coefficient, so a damaged one is noted by both.
    const auto of = [](const char* what, const Material* other) {
        return std::string(what) + " of " + (other != nullptr ? Describe(*other) : std::string("no material"));
    };
    for (auto& [source, entry] : sources.GetMutable()) {
        RepairNumber(*this, of("coefficient", source), entry.first, 0.0, NumberRange::NonNegative);
        for (auto& [refined, coefficient] : entry.second) {
            RepairNumber(*this, of("refining coefficient", refined), coefficient, 0.0, NumberRange::NonNegative);
        }
    }
    for (auto& [destination, coefficient] : destinations.GetMutable()) {
        RepairNumber(*this, of("coefficient", destination), coefficient, 0.0, NumberRange::NonNegative);
    }
    for (auto& [key, coefficient] : refiningSources.GetMutable()) {
        RepairNumber(*this, of("refining coefficient", key.first), coefficient, 0.0, NumberRange::NonNegative);
    }
    RepairNumber(*this, maximumHaulDistance, std::nullopt, NumberRange::Positive);
    for (auto it = unitConversions.GetMutable().begin(); it != unitConversions.GetMutable().end();) {
        if (IsInRange(it->second, NumberRange::Positive)) {
            ++it;
            continue;
        }
        RecordRepair(*this, "invalid unit conversion " + FormatNumber(it->second) + " to \"" + it->first + "\" dropped");
        NotifyChange();
        // erase returns the following entry, so the iterator must not be advanced again; only the
        // branch for valid entries does that.
        it = unitConversions.GetMutable().erase(it);
    }
}

// ---- conversion links ----

void Material::AddOrUpdateSource(Material& source, double coefficient)
{
    CheckCoefficient(coefficient);
    NotifyChange();
    SourceMap& map = sources.GetMutable();
    const auto found = map.find(&source);
    if (found != map.end()) {
        // A coefficient equal within the tolerance changes nothing: the mirror is not rewritten
        // and RestoreSubjects is not called.
        if (utils::AreEqual(coefficient, found->second.first, 1e-9, 1e-9)) {
            return;
        }
        NotifyChange();
        // Only the coefficient is replaced; refinings already stored under this source survive the
        // update.
        found->second.first = coefficient;
    } else {
        NotifyChange();
        map.emplace(&source, std::make_pair(coefficient, RefiningMap{}));
    }
    source.NotifyChange();
    NotifyChange();
    // The mirror entry is added or overwritten, so both sides hold the same number afterwards.
    source.destinations.GetMutable()[this] = coefficient;
    RestoreSubjects();
}

void Material::AddOrUpdateDestination(Material& destination, double coefficient)
{
    destination.AddOrUpdateSource(*this, coefficient);
}

// Records that this material makes `refined` out of `source`. If P refines A into B with 0.7, P
// keeps 0.7 under its source A, and B keeps 0.7 in refiningSources under the pair (A, P).
void Material::AddOrUpdateRefining(Material& source, Material& refined, double coefficient)
{
    CheckCoefficient(coefficient);
    NotifyChange();
    if (!HasSource(source)) {
        // A refining lives inside the entry of its source, so a missing link is created first; an
        // existing one keeps its coefficient.
        AddOrUpdateSource(source, 1.0);
    }
    NotifyChange();
    const auto itSource = sources.GetMutable().find(&source);
    ASSERT(itSource != sources().end());
    RefiningMap& refinings = itSource->second.second;
    const auto found = refinings.find(&refined);
    if (found != refinings.end()) {
        if (utils::AreEqual(coefficient, found->second, 1e-9, 1e-9)) {
            return;
        }
        NotifyChange();
        found->second = coefficient;
    } else {
        NotifyChange();
        refinings.emplace(&refined, coefficient);
    }
    refined.NotifyChange();
    NotifyChange();
    refined.refiningSources.GetMutable()[MaterialPair(&source, this)] = coefficient;
    RestoreSubjects();
}

void Material::RemoveSource(Material& source)
{
    NotifyChange();
    SourceMap& map = sources.GetMutable();
    const auto found = map.find(&source);
    if (found == map.end()) {
        return;
    }
    // The mirrors in the refined materials go first, because the entry erased below is the only
    // list of them on this side.
    for (const auto& [refined, coefficient] : found->second.second) {
        refined->NotifyChange();
        NotifyChange();
        refined->refiningSources.GetMutable().erase(MaterialPair(&source, this));
    }
    NotifyChange();
    map.erase(found);
    source.NotifyChange();
    NotifyChange();
    source.destinations.GetMutable().erase(this);
    RestoreSubjects();
}

void Material::RemoveDestination(Material& destination)
{
    destination.RemoveSource(*this);
}

// The link to `source` stays even when its last refining goes. GetMassUsage can then change from
// Facility to Fill.
void Material::RemoveRefining(Material& source, Material& refined)
{
    NotifyChange();
    SourceMap& map = sources.GetMutable();
    const auto found = map.find(&source);
    if (found == map.end()) {
        return;
    }
    RefiningMap& refinings = found->second.second;
    const auto refining = refinings.find(&refined);
    if (refining == refinings.end()) {
        return;
    }
    NotifyChange();
    refinings.erase(refining);
    refined.NotifyChange();
    NotifyChange();
    refined.refiningSources.GetMutable().erase(MaterialPair(&source, this));
    RestoreSubjects();
}

void Material::RemoveRefined(Material& refined)
{
    NotifyChange();
    bool erased = false;
    for (auto& [source, entry] : sources.GetMutable()) {
        // A count of 0 means this source was not refined into `refined`, so there is no mirror to
        // erase.
        if (entry.second.erase(&refined) == 0) {
            continue;
        }
        erased = true;
        refined.NotifyChange();
        NotifyChange();
        refined.refiningSources.GetMutable().erase(MaterialPair(source, this));
    }
    // The subjects are restored once after the loop, and only if at least one refining was
    // removed.
    if (erased) {
        NotifyChange();
        RestoreSubjects();
    }
}

void Material::RemoveAllConversions()
{
    while (!sources().empty()) {
        RemoveSource(*sources().begin()->first);
    }
    // The direct erasures below only matter for a side that a damaged file left without
    // its mirror: the loops must end whatever the other material holds.
    while (!destinations().empty()) {
        Material* destination = destinations().begin()->first;
        destination->RemoveSource(*this);
        NotifyChange();
        destinations.GetMutable().erase(destination);
    }
    while (!refiningSources().empty()) {
        // The key is copied because RemoveRefining erases the entry that holds it, and it is still
        // needed for the direct erasure.
        const MaterialPair key = refiningSources().begin()->first;
        key.second->RemoveRefining(*key.first, *this);
        NotifyChange();
        refiningSources.GetMutable().erase(key);
    }
}

// refiningSources counts too: a material may exist only as the product of a refining. Its own
// refinings need no test, since they sit inside `sources`.
bool Material::HasConversions() const
{
    return !sources().empty() || !destinations().empty() || !refiningSources().empty();
}

bool Material::HasSource(const Material& source) const
{
    return sources().count(Key(source)) != 0;
}

bool Material::HasDestination(const Material& destination) const
{
    return destinations().count(Key(destination)) != 0;
}

// 0.0 stands both for no link and for a link with coefficient zero; HasSource tells them apart.
double Material::GetCoeffFrom(const Material& source) const
{
    const auto found = sources().find(Key(source));
    return found == sources().end() ? 0.0 : found->second.first;
}

double Material::GetCoeffTo(const Material& destination) const
{
    return destination.GetCoeffFrom(*this);
}

// The static empty map allows a reference to be returned for an unknown source. A reference to a
// stored map lasts only until that source is removed.
const Material::RefiningMap& Material::GetRefinings(const Material& source) const
{
    static const RefiningMap empty;
    const auto found = sources().find(Key(source));
    return found == sources().end() ? empty : found->second.second;
}

bool Material::IsRefinable(const Material& source, const Material& refined) const
{
    return GetRefinings(source).count(Key(refined)) != 0;
}

double Material::GetRefiningCoeff(const Material& source, const Material& refined) const
{
    const RefiningMap& refinings = GetRefinings(source);
    const auto found = refinings.find(Key(refined));
    return found == refinings.end() ? 0.0 : found->second;
}

bool Material::IsOutput(const Material& refined) const
{
    return std::any_of(sources().begin(), sources().end(),
                       [&refined](const auto& entry) { return entry.second.second.count(Key(refined)) != 0; });
}

// The role follows from the links alone. Only destinations means Cut; only sources means Fill, or
// Facility as soon as one source has a refining. Links on both sides, or none, give None.
MassUsage Material::GetMassUsage() const
{
    const bool hasSources = !sources().empty();
    const bool hasDestinations = !destinations().empty();
    if (!hasSources) {
        return hasDestinations ? MassUsage::Cut : MassUsage::None;
    }
    if (hasDestinations) {
        return MassUsage::None;
    }
    const bool refines = std::any_of(sources().begin(), sources().end(),
                                     [](const auto& entry) { return !entry.second.second.empty(); });
    return refines ? MassUsage::Facility : MassUsage::Fill;
}

// ---- dependencies in time ----

void Material::SetPredecessor(Material& predecessor, const date::TimeDuration& delay)
{
    ASSERT_MSG(delay.IsValid(), "Delay must be valid");
    // Tested before anything is written. If A precedes B and B precedes C, making C a predecessor
    // of A is refused, because C already reaches A through B.
    if (&predecessor == this || predecessor.HasPredecessor(*this, true)) {
        MW_THROW(Exception(ExceptionCode::CIRCULAR_DEPENDENCY));
    }
    NotifyChange();
    // For an existing predecessor this only replaces the delay; the insertion into the successor
    // set below then has no effect.
    predecessors.GetMutable()[&predecessor] = delay;
    predecessor.NotifyChange();
    NotifyChange();
    predecessor.successors.GetMutable().insert(this);
    // Comes last so that new timings are computed with both sides of the link in place.
    AskForNewTimings();
}

void Material::SetSuccessor(Material& successor, const date::TimeDuration& delay)
{
    successor.SetPredecessor(*this, delay);
}

// An unknown predecessor erases nothing, but new timings are still requested.
void Material::RemovePredecessor(Material& predecessor)
{
    NotifyChange();
    predecessors.GetMutable().erase(&predecessor);
    predecessor.NotifyChange();
    NotifyChange();
    predecessor.successors.GetMutable().erase(this);
    AskForNewTimings();
}

void Material::RemoveSuccessor(Material& successor)
{
    successor.RemovePredecessor(*this);
}

// Without `recursive` only direct predecessors count. Otherwise the links are followed back depth
// first until `other` turns up or no unvisited material is left.
bool Material::HasPredecessor(const Material& other, bool recursive) const
{
    if (!recursive) {
        return predecessors().count(Key(other)) != 0;
    }
    // Iterative, with a visited set: ends also on links that a damaged file made circular.
    std::vector<const Material*> open{this};
    std::unordered_set<const Material*> seen{this};
    while (!open.empty()) {
        const Material* material = open.back();
        open.pop_back();
        for (const auto& entry : material->predecessors()) {
            // Compared before the visited set is consulted. This lets HasPredecessor(*this, true)
            // find a way back to the start, although the start is already in `seen`.
            if (entry.first == &other) {
                return true;
            }
            // insert reports whether the material is new, so each one is expanded at most once,
            // even if several paths lead to it.
            if (seen.insert(entry.first).second) {
                open.push_back(entry.first);
            }
        }
    }
    return false;
}

bool Material::HasSuccessor(const Material& other, bool recursive) const
{
    return other.HasPredecessor(*this, recursive);
}

date::TimeDuration Material::GetPredecessorDelay(const Material& other) const
{
    const auto found = predecessors().find(Key(other));
    return found == predecessors().end() ? date::TimeDuration() : found->second;
}

date::TimeDuration Material::GetSuccessorDelay(const Material& other) const
{
    return other.GetPredecessorDelay(*this);
}

bool Material::HasDependencies() const
{
    return !predecessors().empty() || !successors().empty();
}

void Material::AskForNewTimings()
{
    // Not while the project itself goes: its materials unlink as it is torn down.
    const Project* project = FindProject();
    // A material outside a project has no timings to update, so nothing happens then either.
    if (project != nullptr && !project->IsDestroying()) {
        const_cast<Project*>(project)->UpdateTimings(false);
    }
}

// ---- units and limits ----

void Material::SetUnit(const std::string& newUnit)
{
    NotifyChange();
    // A unit needs no conversion to itself, so the entry for the new unit goes; the other factors
    // are kept as they are.
    unitConversions.GetMutable().erase(newUnit);
    unit.Assign(newUnit);
}

void Material::SetUnitConversions(const UnitConversions& conversions)
{
    // Works on a copy so that the entries for the empty name and for the material's own unit can
    // be dropped, the same rule SetUnit keeps.
    UnitConversions stored = conversions;
    stored.erase(std::string());
    stored.erase(unit());
    NotifyChange();
    unitConversions.Assign(stored);
}

void Material::SetMaximumHaulDistance(const std::optional<double>& distance)
{
    NotifyChange();
    // A limit that is not a positive finite length means no limit.
    if (distance && (!std::isfinite(*distance) || *distance <= 0.0)) {
        maximumHaulDistance.Assign(std::nullopt);
    } else {
        maximumHaulDistance.Assign(distance);
    }
}

Quantity Material::get_maximumHaulDistance_u() const
{
    const std::optional<double>& limit = maximumHaulDistance();
    return limit ? Quantity(*limit, LengthUnit{this}()) : Quantity();
}

void Material::set_maximumHaulDistance_u(const Quantity& quantity)
{
    // Brought to the unit the getter reports, so that the stored plain number has one meaning. A
    // quantity that cannot be converted clears the limit.
    const Quantity converted = quantity.ConvertTo(LengthUnit{this}(), nullptr);
    if (converted.IsValid()) {
        maximumHaulDistance.Set(converted.GetValue());
    } else {
        maximumHaulDistance.Set(std::nullopt);
    }
}

bool Material::is_editable_maximumHaulDistance_u() const
{
    return true;
}

// ---- free functions ----

bool CanBeHaulSource(const Material& material)
{
    // A facility both takes in and gives out material, so it qualifies here as well as in
    // CanBeHaulDestination.
    const MassUsage usage = material.GetMassUsage();
    return usage == MassUsage::Cut || usage == MassUsage::Facility;
}

bool CanBeHaulDestination(const Material& material)
{
    const MassUsage usage = material.GetMassUsage();
    return usage == MassUsage::Fill || usage == MassUsage::Facility;
}

// A direct link is enough. With `viaFacility` a facility as source also suits when one of its
// outputs is a source of the destination: if P refines A into B, and D has B as a source, P is
// suitable for D.
bool IsSuitable(const Material& source, const Material& destination, bool viaFacility)
{
    if (destination.HasSource(source)) {
        return true;
    }
    if (viaFacility && source.GetMassUsage() == MassUsage::Facility) {
        for (const Material* output : GetFacilityOutputs(source)) {
            // Passing false ends the search after one facility, so the recursion goes no deeper
            // than one level.
            if (IsSuitable(*output, destination, false)) {
                return true;
            }
        }
    }
    return false;
}

// Only valid for a facility, which IsSuitable checks before calling. A material refined from two
// sources appears twice in the result.
std::vector<const Material*> GetFacilityOutputs(const Material& material)
{
    ASSERT(material.massUsage() == MassUsage::Facility);
    std::vector<const Material*> outputs;
    for (const auto& [source, entry] : material.sources()) {
        for (const auto& [refined, coefficient] : entry.second) {
            outputs.push_back(refined);
        }
    }
    return outputs;
}

}  // namespace mw::domain
