#pragma once

#include <vector>

#include "geometry/Point.h"
#include "presentation/graphics/GraphicsObject.h"

namespace mw::presentation {

/// A closed, filled shape given by its corners in drawing order; the last corner joins the
/// first, which is not repeated.
class Polygon : public GraphicsObject {
public:
    using Points = std::vector<geometry::Point>;

    Polygon(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list, with a copy of `points`.
    Polygon(const Points& points, ViewSettings& parent);
    Polygon(const Polygon& other);
    Polygon& operator=(const Polygon&) = delete;
    ~Polygon() override;

    MW_OBJECT_CLASS(Polygon, GraphicsObject, "mw::presentation::Polygon", "eef9c68b-8c08-49d9-b277-5dfba9acb05e", 1)

    // Corner edits: each records a change (no equality test, no log line) and fires the
    // changed signal of `points`. Indexes are checked before anything is recorded.

    void AddPoint(double x, double y);
    /// Inserts before `index`; 0 <= index <= size, else the internal check fails.
    void InsertPoint(int index, double x, double y);
    /// 0 <= index < size, else the internal check fails.
    void SetPoint(int index, double x, double y);
    /// Leaves a polygon of three or fewer corners unchanged; otherwise 0 <= index < size,
    /// else the internal check fails.
    void RemovePoint(int index);

    /// Equal lists (corners within 1e-9 per coordinate) record no change.
    domain::ValueProperty<Points, "points"> points{this};
};

}  // namespace mw::presentation
