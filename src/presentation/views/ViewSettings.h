#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/describe/enum.hpp>

#include "domain/core/Object.h"

namespace mw::presentation {

class Filter;
class Settings;

/// What one view remembers in the project: the location it is set to, the filter of the
/// objects it shows and of those it highlights, and its layer list, bottom first, in
/// which the single null entry stands for the view's own content.
///
/// The layer list does not own its entries; graphics objects drawn on the view are the
/// children of the view settings.
class ViewSettings : public domain::Object {
public:
    /// Whether a view shows the plan, the actual progress or both.
    enum DisplayMode : std::int32_t { PLAN = 0, ACTUALS = 1, PLAN_AND_ACTUALS = 2 };
    BOOST_DESCRIBE_NESTED_ENUM(DisplayMode, PLAN, ACTUALS, PLAN_AND_ACTUALS)

    using ObjectVector = std::vector<domain::Object*>;

    ViewSettings(StateManager& manager, const ObjectIdType& objectId);
    /// A new child of `parent` with the list [null], the project's first top-level
    /// location (else the root location) and the presentation settings' default filter.
    explicit ViewSettings(domain::Object& parent);
    /// Same parent, the three references copied, a fresh list [null].
    ViewSettings(const ViewSettings& other);
    ~ViewSettings() override;

    MW_OBJECT_CLASS(ViewSettings, domain::Object, "mw::presentation::ViewSettings",
                    "67315d46-98d6-416d-9a1c-373ee1b49300", 2)

    void CheckObject() const override;
    void ManageState(Memento& memento) override;
    bool IsInvisible() const override;

    // The layer list. All but IsGraphicsObjectChild, IndexOfGraphicsObject and MoveUnder
    // mark the object changed before they check their argument.

    /// Appends the object on top; it must not be listed yet.
    void AddGraphicsObject(Object& object);
    /// Appends the objects on top in the given order, with one change and one changed
    /// signal; none may be listed yet or appear twice.
    void AddGraphicsObjects(const std::vector<Object*>& objects);
    /// Removes every entry equal to the object, which must be listed.
    void RemoveGraphicsObject(Object& object);
    bool IsGraphicsObjectChild(const Object& object) const;
    /// Position from the bottom, -1 when absent.
    int IndexOfGraphicsObject(const Object* object) const;
    void BringToFront(const Object* object);
    void SendToBack(const Object* object);
    void BringForward(const Object* object);
    void SendBackward(const Object* object);
    /// Moves the entry at `from` so that it ends at `to`.
    void MoveGraphicsObject(int from, int to);
    /// Moves the object directly beneath the lowest entry that is an image (when
    /// `underImages`), a location (when `underLocations`), or any other object that is
    /// neither an image, a location nor a map layer; nothing changes when there is none.
    void MoveUnder(const Object& object, bool underImages, bool underLocations);

    /// `activeLocation`, or the project's root location when it is null.
    Object* GetActiveLocation();
    const Object* GetActiveLocation() const;

    /// The presentation settings of the project this object belongs to; null when the
    /// project has none.
    Settings* FindSettings() const;

protected:
    void RestoreSubjects() override;

private:
    // Reached through the properties.
    void SetActiveLocation(Object* location);
    void SetActiveFilter(Filter* filter);

    /// The default location of a new or repaired object.
    Object* GetDefaultLocation() const;
    /// The default filter of the project's presentation settings (internal check when absent).
    Filter* GetDefaultFilter() const;
    /// Moves `object` within the list to the position that `step` gives for its position
    /// and the list's size; the order stays as it is when that is its own.
    using ReorderStep = int (*)(int index, int size);
    void ReorderGraphicsObject(const Object* object, ReorderStep step);
    /// Moves the entry at `from` to `to` (two valid, different positions) and signals it.
    void MoveEntry(int from, int to);
    void OnSubjectDestroyed(const Object* subject);
    /// What RestoreSubjects does for one more subject, without following the others again.
    void FollowSubject(const Object& subject);
    /// True when `subject` is the active location, filter or highlight.
    bool IsReferenced(const Object& subject) const;

    class LayerIndex;
    /// The index of the layer list, built from the list when missing.
    LayerIndex& GetLayerIndex() const;
    /// Drops the index after the list changed in a way it does not follow.
    void DropLayerIndex() const noexcept;
    /// How often each object is listed and where each kind of entry begins, so that the
    /// list operations need not scan the list; null until asked for, and whenever the
    /// list may have changed behind the operations' back (a restore, a reset, a full Set).
    mutable std::unique_ptr<LayerIndex> m_layerIndex;

public:
    /// The layer list, bottom first.
    domain::ValueProperty<ObjectVector, "graphicsObjects"> graphicsObjects;
    domain::ValueProperty<Object*, "activeLocation", serialization::DefaultGet,
                          serialization::CustomSet<void (ViewSettings::*)(Object*), &ViewSettings::SetActiveLocation>>
        activeLocation;
    domain::ValueProperty<Filter*, "activeFilter", serialization::DefaultGet,
                          serialization::CustomSet<void (ViewSettings::*)(Filter*), &ViewSettings::SetActiveFilter>>
        activeFilter;
    /// Null: no highlighting.
    domain::ValueProperty<Filter*, "activeHighlight"> activeHighlight;
};

/// The settings of the project view; nothing of their own.
class ProjectViewSettings : public ViewSettings {
public:
    ProjectViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit ProjectViewSettings(domain::Object& parent);
    ProjectViewSettings(const ProjectViewSettings& other);
    ~ProjectViewSettings() override;

    MW_OBJECT_CLASS(ProjectViewSettings, ViewSettings, "mw::presentation::ProjectViewSettings",
                    "7758ac6c-11bf-4ebc-b011-eab7d6b1ad53", 1)
};

}  // namespace mw::presentation
