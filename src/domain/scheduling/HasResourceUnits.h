#pragma once

#include <unordered_map>
#include <unordered_set>

namespace mw::domain {

class Resource;
class HaulResource;

/// Resource to units: the members of a resource group, or the resources a task uses.
using ResourceUnitsMap = std::unordered_map<const Resource*, double>;
/// The haul resources that go with a task or a resource.
using HaulResourceSet = std::unordered_set<const HaulResource*>;

/// What a task and a resource group share: resources named with units, and haul
/// resources. No data; the free functions below do the walking for both sides.
class HasResourceUnits {
public:
    virtual ~HasResourceUnits() = default;

    /// The units of `resource` among the own entries; 0 when it is not there.
    virtual double GetResourceUnits(const Resource* resource) const = 0;
    /// The own entries, with `recursive` also those of every member group at any depth.
    virtual ResourceUnitsMap GetResourceUnitsMap(bool recursive) const = 0;
    /// Sets or (for units within 1e-9 of zero) removes one entry.
    virtual void SetResourceUnits(const Resource* resource, double units) = 0;
    virtual bool HasResource(const Resource* resource, bool recursive) const = 0;
    virtual HaulResourceSet GetHaulResources(bool recursive) const = 0;
    virtual void AddHaulResource(const HaulResource* haulResource) = 0;
    virtual void RemoveHaulResource(const HaulResource* haulResource) = 0;
    virtual bool HasHaulResource(const HaulResource* haulResource, bool recursive) const = 0;

protected:
    HasResourceUnits() = default;
    HasResourceUnits(const HasResourceUnits&) = default;
    HasResourceUnits& operator=(const HasResourceUnits&) = default;
};

/// A copy of `units`; with `recursive` every member's recursive map is assigned over it
/// (units are not multiplied through the levels; a deeper entry replaces a higher one).
ResourceUnitsMap ExpandResourceUnits(const ResourceUnitsMap& units, bool recursive);
/// `resource` is a key of `units`, or (with `recursive`) some member group contains it.
bool HasResource(const ResourceUnitsMap& units, const Resource* resource, bool recursive);
/// `haulResource` is in `haulResources`, or (with `recursive`) some member of `units` has it.
bool HasHaulResource(const ResourceUnitsMap& units, const HaulResourceSet& haulResources,
                     const HaulResource* haulResource, bool recursive);
/// `haulResources`, with `recursive` joined by the haul resources of every member at any depth.
HaulResourceSet CollectHaulResources(const ResourceUnitsMap& units, const HaulResourceSet& haulResources,
                                     bool recursive);

}  // namespace mw::domain
