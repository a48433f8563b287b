#pragma once

#include <optional>
#include <tuple>
#include <vector>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"

namespace mw::presentation {

/// How a road line made of several locations unrolls onto one station axis. A tree of
/// exactly three levels: a root layout (no location, a child of the presentation
/// settings), its main layouts (one per main location, in child order) and their side
/// layouts (one per side location, inserted into the axis at `stationParent` or, with
/// `stackStation` set, drawn beside the main location).
///
/// Main and side layouts live and die with their location.
class LocationLayout : public domain::Object {
public:
    /// Factory constructor, for loading.
    LocationLayout(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new root layout as the last child of `parent` (the presentation settings).
    explicit LocationLayout(domain::Object& parent);
    /// A new main layout (under a root) or side layout (under a main layout) for
    /// `location`; a side layout starts stacked, lined up at the junction stations. Under
    /// a side layout it fails with "Side location of side location is not supported".
    LocationLayout(LocationLayout& parent, const domain::Location& location);
    /// Copies the values and, recursively, every child layout (each copy announced).
    LocationLayout(const LocationLayout& other);
    LocationLayout& operator=(const LocationLayout&) = delete;
    ~LocationLayout() override;

    MW_OBJECT_CLASS(LocationLayout, domain::Object, "mw::presentation::LocationLayout",
                    "2d670875-b177-575f-8a59-0711aa6cd70c", 1)

    void CheckObject() const override;
    /// On validation repairs a scale <= 0 to 1 and destroys child layouts whose location
    /// could not be resolved.
    void ManageState(serialization::Memento& memento) override;
    bool IsPresent(const domain::Object& object) const override;
    /// Main and side layouts are invisible; root layouts are not.
    bool IsInvisible() const override;
    bool ManageChildIndexes() const override;

    /// The parent is not a location layout.
    bool IsRoot() const;
    /// The parent is a root layout.
    bool IsMainLocation() const;

    /// A value <= 0 (1e-9 tolerance) throws NEGATIVE_OR_ZERO.
    void SetScale(double scale);

    /// The child layouts: in child order for a root, else by `stationParent` ascending
    /// (ties in child order).
    std::vector<LocationLayout*> GetSideLayouts() const;
    /// The location of the first of GetSideLayouts, or null.
    const domain::Location* GetFirstSideLocation() const;
    /// The object is this layout's location or is presented by a child layout.
    bool ContainsLocation(const domain::Object* object) const;
    bool ContainsLocation(const domain::Object& object) const { return ContainsLocation(&object); }
    /// Replaces the side layouts of a main layout by one stacked side layout per location
    /// joined to its location by an intersection.
    void GenerateSideLocations();

protected:
    void RestoreSubjects() override;

private:
    /// Destroys the child layouts left without a location by a reference that a file
    /// could not resolve; spans are built only from located layouts.
    void DestroyUnlocatedChildren();

public:
    // Properties, in registration order.
    domain::ReadValueProperty<const domain::Location*, "location"> location{this, nullptr};
    domain::ValueProperty<double, "scale", serialization::DefaultGet,
                          serialization::CustomSet<void (LocationLayout::*)(double), &LocationLayout::SetScale>>
        scale{this, 1.0};
    domain::ValueProperty<double, "stationParent"> stationParent{this, 0.0};
    domain::ValueProperty<std::optional<double>, "stackStation"> stackStation{this};
};

/// One segment of a location axis.
struct LocationSpan {
    /// (location, station at the segment's start, station at its end); the main location's
    /// entry first when the segment has one.
    std::vector<std::tuple<const domain::Location*, double, double>> entries;
    /// Share of the whole axis; the fractions of one result sum to 1.
    double fraction = 0.0;
};

/// The spans of a root layout, its main layouts one after the other.
std::vector<LocationSpan> MakeSpans(const LocationLayout& config);
/// Appends the spans of one main layout, fractions not yet normalised.
void MakeSpansImpl(const LocationLayout& main, std::vector<LocationSpan>& spans);
/// The spans of plain locations laid end to end; the list must not be empty.
std::vector<LocationSpan> MakeSpans(const std::vector<domain::Location*>& locations);
std::vector<LocationSpan> MakeSpans(const std::vector<const domain::Location*>& locations);
/// A layout as above, a plain location as one span, anything else (or null) as none.
std::vector<LocationSpan> MakeSpans(const domain::Object* object);
std::vector<LocationSpan> MakeSpans(const domain::Object& object);

/// A station of a stacked side layout's location on its parent's location.
double ToParentStation(double station, const LocationLayout& layout);
/// A station of the parent's location on a stacked side layout's location.
double ToChildStation(double station, const LocationLayout& layout);

/// The station on `from` at which the shortest route to `to` leaves it; 0 for the same
/// location or when there is no route.
double GetJunctionStation(const domain::Location& from, const domain::Location& to);

}  // namespace mw::presentation
