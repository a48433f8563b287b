/*
 * Builds a box from two corners, which stay at 0 for an object made from its id and are otherwise
 * taken from the caller or another box, stored in the order given without sorting.
 */
#include "presentation/graphics/Rectangle.h"

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

Rectangle::Rectangle(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Rectangle::Rectangle(double firstX, double firstY, double secondX, double secondY, ViewSettings& parent)
    : GraphicsObject(parent), x1{this, firstX}, y1{this, firstY}, x2{this, secondX}, y2{this, secondY}
{
}

Rectangle::Rectangle(const Rectangle& other)
    : GraphicsObject(other), x1{this, other.x1()}, y1{this, other.y1()}, x2{this, other.x2()}, y2{this, other.y2()}
{
}

Rectangle::~Rectangle() = default;

}  // namespace mw::presentation
