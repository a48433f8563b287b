#pragma once

#include "presentation/graphics/GraphicsObject.h"

namespace mw::presentation {

/// The ellipse inscribed in the box of two opposite corners as dragged (unnormalised, like
/// the rectangle's).
class Ellipse : public GraphicsObject {
public:
    Ellipse(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list.
    Ellipse(double x1, double y1, double x2, double y2, ViewSettings& parent);
    Ellipse(const Ellipse& other);
    Ellipse& operator=(const Ellipse&) = delete;
    ~Ellipse() override;

    static const char* GetStaticClassName();
    static const serialization::ClassIdType& GetStaticClassId();
    static serialization::VersionType GetStaticClassVersion() { return 1; }

    const char* GetClassName() const override;
    serialization::ClassIdType GetClassId() const override;
    serialization::VersionType GetClassVersion() const override;
    bool IsKindOf(const serialization::ClassIdType& classId) const override;
    Ellipse* Clone() const override;

    domain::ValueProperty<double, "x1"> x1{this, 0.0};
    domain::ValueProperty<double, "y1"> y1{this, 0.0};
    domain::ValueProperty<double, "x2"> x2{this, 0.0};
    domain::ValueProperty<double, "y2"> y2{this, 0.0};
};

}  // namespace mw::presentation
