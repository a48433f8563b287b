#pragma once

#include "domain/core/Object.h"
#include "serialization/Color.h"

namespace mw::presentation {

class ViewSettings;

/// The base of everything a user draws on a graphical view (shapes, images, text boxes,
/// map layers): colours, outline width, opacity, visibility, a lock and a non-owning link.
///
/// A graphics object is a child of a view settings object and stands exactly once in its
/// layer list `graphicsObjects`; the constructors, the destructor and validation after a
/// restore keep that membership. The list does not own the object, the parent does.
class GraphicsObject : public domain::Object {
public:
    /// Factory constructor: defaults, the layer list is left alone.
    GraphicsObject(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// The last child of `parent`, appended on top of its layer list.
    explicit GraphicsObject(ViewSettings& parent);
    /// Under the source's parent, directly above the source in the layer list (at the
    /// bottom when the source is not listed).
    GraphicsObject(const GraphicsObject& other);
    GraphicsObject& operator=(const GraphicsObject&) = delete;
    /// Leaves the layer list while the parent is still a view settings object.
    ~GraphicsObject() override;

    MW_OBJECT_CLASS(GraphicsObject, domain::Object, "mw::presentation::GraphicsObject",
                    "0703bbc9-3d73-4ab3-87eb-68641bd05702", 1)

    /// Only the layer-list rule: a view settings parent that lists this object.
    void CheckObject() const override;
    /// On validation joins the parent's layer list on top when the stored list lacks it.
    void ManageState(serialization::Memento& memento) override;

protected:
    /// Clears `link` when the linked object is destroyed.
    void RestoreSubjects() override;

    /// The parent as a view settings object, or null.
    ViewSettings* GetViewSettings() const;

public:
    domain::ValueProperty<serialization::Color, "color"> color{this, serialization::Color(0xFFFFFFFFu)};
    domain::ValueProperty<serialization::Color, "strokeColor"> strokeColor{this, serialization::Color(0xFF000000u)};
    domain::ValueProperty<const domain::Object*, "link"> link{this, nullptr};
    domain::ValueProperty<double, "opacity"> opacity{this, 1.0};
    domain::ValueProperty<bool, "visible"> visible{this, true};
    domain::ValueProperty<bool, "locked"> locked{this, false};
    domain::ValueProperty<double, "strokeWidth"> strokeWidth{this, 0.0};
};

}  // namespace mw::presentation
