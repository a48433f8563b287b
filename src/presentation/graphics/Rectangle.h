#pragma once

#include "presentation/graphics/GraphicsObject.h"

namespace mw::presentation {

/// An axis-parallel box given by two opposite corners as dragged (x1 may exceed x2, y1 may
/// exceed y2); the views draw the normalised box.
class Rectangle : public GraphicsObject {
public:
    Rectangle(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list.
    Rectangle(double x1, double y1, double x2, double y2, ViewSettings& parent);
    Rectangle(const Rectangle& other);
    Rectangle& operator=(const Rectangle&) = delete;
    ~Rectangle() override;

    MW_OBJECT_CLASS(Rectangle, GraphicsObject, "mw::presentation::Rectangle", "c793fef3-1483-403d-8280-bc58d5a1a9b7", 1)

    domain::ValueProperty<double, "x1"> x1{this, 0.0};
    domain::ValueProperty<double, "y1"> y1{this, 0.0};
    domain::ValueProperty<double, "x2"> x2{this, 0.0};
    domain::ValueProperty<double, "y2"> y2{this, 0.0};
};

}  // namespace mw::presentation
