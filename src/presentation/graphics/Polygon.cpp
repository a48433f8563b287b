/*
 * Edits the corner list of a closed shape in place. An edit checks its index, calls NotifyChange,
 * alters the list through GetMutable and then emits the changed signal itself. AddPoint is an
 * insertion at the end, and RemovePoint keeps at least three corners.
 */
#include "presentation/graphics/Polygon.h"

#include <cstddef>

#include <boost/numeric/conversion/cast.hpp>

#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

// numeric_cast throws when the size does not fit an int, where a plain cast could yield a wrong
// index.
int ToInt(std::size_t size)
{
    return boost::numeric_cast<int>(size);
}

}  // namespace

Polygon::Polygon(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : GraphicsObject(manager, objectId)
{
}

Polygon::Polygon(const Points& corners, ViewSettings& parent) : GraphicsObject(parent), points{this, corners} {}

Polygon::Polygon(const Polygon& other) : GraphicsObject(other), points{this, other.points()} {}

Polygon::~Polygon() = default;

void Polygon::AddPoint(double x, double y)
{
    InsertPoint(ToInt(points().size()), x, y);
}

void Polygon::InsertPoint(int index, double x, double y)
{
    const Points& p = points();
    ASSERT(index >= 0);
    // An index equal to the size is valid and appends; AddPoint depends on this.
    ASSERT(index <= ToInt(p.size()));
    NotifyChange();
    Points& corners = points.GetMutable();
    corners.insert(corners.begin() + index, geometry::Point{x, y});
    points.GetChangedSignal().Emit();
}

void Polygon::SetPoint(int index, double x, double y)
{
    const Points& p = points();
    ASSERT(index < ToInt(p.size()));
    // A negative index fails the conversion (negative overflow).
    const auto position = boost::numeric_cast<std::size_t>(index);
    NotifyChange();
    points.GetMutable()[position] = geometry::Point{x, y};
    points.GetChangedSignal().Emit();
}

void Polygon::RemovePoint(int index)
{
    const Points& p = points();
    // A bad index is a caller's fault even where a triangle would stay unchanged.
    ASSERT(index >= 0);
    ASSERT(index < ToInt(p.size()));
    NotifyChange();
    // Four corners can shrink to three, but at three the call ends without erasing or emitting the
    // signal.
    if (p.size() <= 3) {
        return;
    }
    Points& corners = points.GetMutable();
    corners.erase(corners.begin() + index);
    points.GetChangedSignal().Emit();
}

}  // namespace mw::presentation
