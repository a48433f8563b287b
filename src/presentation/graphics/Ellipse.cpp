/*
 * Builds ellipses whose two corner points are stored exactly as given, with no sorting or
 * checking, while every constructor leaves the parent and the place in the layer list to the
 * GraphicsObject base.
 */
#include "presentation/graphics/Ellipse.h"

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

Ellipse::Ellipse(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Ellipse::Ellipse(double firstX, double firstY, double secondX, double secondY, ViewSettings& parent)
    : GraphicsObject(parent), x1{this, firstX}, y1{this, firstY}, x2{this, secondX}, y2{this, secondY}
{
}

Ellipse::Ellipse(const Ellipse& other)
    : GraphicsObject(other), x1{this, other.x1()}, y1{this, other.y1()}, x2{this, other.x2()}, y2{this, other.y2()}
{
}

Ellipse::~Ellipse() = default;

}  // namespace mw::presentation
