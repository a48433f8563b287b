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

    MW_OBJECT_CLASS(Ellipse, GraphicsObject, "mw::presentation::Ellipse", "d6263e30-49d4-4103-b269-c93732e67db7", 1)

    domain::ValueProperty<double, "x1"> x1{this, 0.0};
    domain::ValueProperty<double, "y1"> y1{this, 0.0};
    domain::ValueProperty<double, "x2"> x2{this, 0.0};
    domain::ValueProperty<double, "y2"> y2{this, 0.0};
};

}  // namespace mw::presentation
