#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/describe/enum.hpp>

#include "date/TimeDuration.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "serialization/Property.h"

namespace mw::domain {

class Material;

/// How the tasks of a material take part in hauling; always derived from its links.
enum class MassUsage : std::int32_t { None = 0, Cut = 1, Fill = 2, Facility = 3 };
BOOST_DESCRIBE_ENUM(MassUsage, None, Cut, Fill, Facility)

/// Hash of a (source, facility) pair of materials.
struct MaterialPairHash {
    std::size_t operator()(const std::pair<Material*, Material*>& pair) const noexcept
    {
        const std::size_t first = std::hash<const void*>{}(pair.first);
        return first ^ (std::hash<const void*>{}(pair.second) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
    }
};

/// A kind of mass that tasks dig, place or process: its unit and unit factors, which
/// materials it may be hauled into (sources and destinations, with coefficients), what a
/// facility refines its sources into, its haul distance limit and its timing links to
/// other materials. Every link is kept on both materials; the operations below hold the
/// two sides equal.
///
/// Properties are public members named as the properties; `material.sources()` reads one.
class Material : public Object {
public:
    /// Refined material -> refining coefficient.
    using RefiningMap = std::unordered_map<Material*, double>;
    /// Source material -> (coefficient, refinings of that source).
    using SourceMap = std::unordered_map<Material*, std::pair<double, RefiningMap>>;
    /// Destination material -> coefficient.
    using DestinationMap = std::unordered_map<Material*, double>;
    using MaterialPair = std::pair<Material*, Material*>;
    /// (source, facility) -> refining coefficient.
    using RefiningSourceMap = std::unordered_map<MaterialPair, double, MaterialPairHash>;
    /// Predecessor material -> delay.
    using PredecessorMap = std::unordered_map<Material*, date::TimeDuration>;
    using SuccessorSet = std::unordered_set<Material*>;
    /// Unit name -> how many of the material's own unit one of it is.
    using UnitConversions = std::map<std::string, double>;

    /// Factory constructor, for loading.
    Material(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new material under `parent` (the project); the caller announces it.
    explicit Material(Object& parent);
    /// Unit, limit and conversions of `other`; every link of `other` is re-created so that
    /// the copy stands in the same relations; `lastTaskId` starts at 0.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    /// Unlinks every conversion and dependency first, so no material names a destroyed one.
    ~Material() override;

    MW_OBJECT_CLASS(Material, Object, "mw::domain::Material", "aadf33c5-d197-5aa7-bc11-7c913f8beb84", 1)

    void CheckObject() const override;
    /// On validation also repairs non-finite numbers and refuses predecessor cycles
    /// (CIRCULAR_DEPENDENCY), which a crafted file can carry.
    void ManageState(serialization::Memento& memento) override;
    /// True for the project's null material, and for every material while there is none.
    bool IsInvisible() const override;

    // Conversion links. A negative or non-finite coefficient throws NEGATIVE.
    void AddOrUpdateSource(Material& source, double coefficient);
    void AddOrUpdateDestination(Material& destination, double coefficient);
    void AddOrUpdateRefining(Material& source, Material& refined, double coefficient);
    void RemoveSource(Material& source);
    void RemoveDestination(Material& destination);
    void RemoveRefining(Material& source, Material& refined);
    void RemoveRefined(Material& refined);
    void RemoveAllConversions();

    bool HasConversions() const;
    bool HasSource(const Material& source) const;
    bool HasDestination(const Material& destination) const;
    /// The coefficient of `source` among this material's sources; 0 when absent.
    double GetCoeffFrom(const Material& source) const;
    /// The coefficient of this material among `destination`'s sources; 0 when absent.
    double GetCoeffTo(const Material& destination) const;
    /// The refinings kept for `source`; a shared empty map when it is no source.
    const RefiningMap& GetRefinings(const Material& source) const;
    bool IsRefinable(const Material& source, const Material& refined) const;
    double GetRefiningCoeff(const Material& source, const Material& refined) const;
    /// Some source of this material is refined into `refined`.
    bool IsOutput(const Material& refined) const;
    bool IsFacilityOutput(const Material& refined) const { return IsOutput(refined); }
    MassUsage GetMassUsage() const;

    // Dependencies in time.
    /// Makes `predecessor` a predecessor with `delay` (or changes the delay). An invalid
    /// delay fails the internal check; a link that would close a cycle throws
    /// CIRCULAR_DEPENDENCY.
    void SetPredecessor(Material& predecessor, const date::TimeDuration& delay);
    void SetSuccessor(Material& successor, const date::TimeDuration& delay);
    void RemovePredecessor(Material& predecessor);
    void RemoveSuccessor(Material& successor);
    /// `other` is a predecessor, or with `recursive` a predecessor at any depth. Ends on any
    /// link structure, also on a cycle read from a damaged file.
    bool HasPredecessor(const Material& other, bool recursive) const;
    bool HasSuccessor(const Material& other, bool recursive) const;
    /// The delay of predecessor `other`; an invalid duration when it is none.
    date::TimeDuration GetPredecessorDelay(const Material& other) const;
    date::TimeDuration GetSuccessorDelay(const Material& other) const;
    bool HasDependencies() const;

    // Units and limits (custom accessors of the properties).
    void SetUnit(const std::string& unit);
    void SetUnitConversions(const UnitConversions& conversions);
    /// A limit of 0 or less (or not finite) means no limit.
    void SetMaximumHaulDistance(const std::optional<double>& distance);
    Quantity get_maximumHaulDistance_u() const;
    void set_maximumHaulDistance_u(const Quantity& quantity);
    bool is_editable_maximumHaulDistance_u() const;

    // Properties, in registration order.
    ValueProperty<
        std::string, "unit", serialization::DefaultGet,
        serialization::CustomSet<void (Material::*)(const std::string&), &Material::SetUnit>>
        unit{this};
    ReadProxyProperty<
        MassUsage, "massUsage", serialization::CustomGet<MassUsage (Material::*)() const, &Material::GetMassUsage>>
        massUsage{this};
    ReadValueProperty<SourceMap, "sources"> sources{this};
    ReadValueProperty<DestinationMap, "destinations"> destinations{this};
    ReadValueProperty<RefiningSourceMap, "refiningSources"> refiningSources{this};
    ValueProperty<std::int32_t, "lastTaskId"> lastTaskId{this, 0};
    ValueProperty<
        std::optional<double>, "maximumHaulDistance", serialization::DefaultGet,
        serialization::CustomSet<void (Material::*)(const std::optional<double>&), &Material::SetMaximumHaulDistance>>
        maximumHaulDistance{this};
    ValueProperty<
        UnitConversions, "unitConversions", serialization::DefaultGet,
        serialization::CustomSet<void (Material::*)(const UnitConversions&), &Material::SetUnitConversions>>
        unitConversions{this};
    ReadValueProperty<PredecessorMap, "predecessors"> predecessors{this};
    ReadValueProperty<SuccessorSet, "successors"> successors{this};
    ProxyProperty<
        Quantity, "maximumHaulDistance_u",
        serialization::CustomGet<Quantity (Material::*)() const, &Material::get_maximumHaulDistance_u>,
        serialization::CustomSet<void (Material::*)(const Quantity&), &Material::set_maximumHaulDistance_u>,
        serialization::CustomEditable<bool (Material::*)() const, &Material::is_editable_maximumHaulDistance_u>>
        maximumHaulDistance_u{this};

private:
    /// Replaces non-finite numbers read from a file (coefficients become 0, a limit none).
    void RepairRestoredNumbers();
    void AskForNewTimings();
};

/// Mass usage Cut or Facility.
bool CanBeHaulSource(const Material& material);
/// Mass usage Fill or Facility.
bool CanBeHaulDestination(const Material& material);
/// Whether `source` may be hauled to a task of `destination`: `destination` lists it as a
/// source, or (with `viaFacility`, for a facility source) one of its outputs is suitable.
bool IsSuitable(const Material& source, const Material& destination, bool viaFacility);
/// The refined materials of every source of a facility (a material refined from two
/// sources is listed twice); fails the internal check for another mass usage.
std::vector<const Material*> GetFacilityOutputs(const Material& facility);

}  // namespace mw::domain
