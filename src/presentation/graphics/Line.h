#pragma once

#include <cstdint>
#include <vector>

#include <boost/describe/enum.hpp>

#include "geometry/Point.h"
#include "presentation/graphics/GraphicsObject.h"

namespace mw::presentation {

/// A straight segment or arrow between two points of the view, its width changing evenly
/// from one end to the other; each end has a shape of its own. Widths and head sizes are
/// device pixels.
class Line : public GraphicsObject {
public:
    /// The shape of one end; stored as its number.
    enum HeadType : std::int32_t { FLAT = 0, SQUARE = 1, ROUND = 2, ARROW = 3 };
    BOOST_DESCRIBE_NESTED_ENUM(HeadType, FLAT, SQUARE, ROUND, ARROW)

    Line(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// On top of the parent's layer list.
    Line(double x1, double y1, double x2, double y2, ViewSettings& parent);
    Line(const Line& other);
    Line& operator=(const Line&) = delete;
    ~Line() override;

    MW_OBJECT_CLASS(Line, GraphicsObject, "mw::presentation::Line", "b53a7fb3-dea9-45d5-840b-e008f88a842f", 1)

    /// The closed outline of this line between its two end points mapped to the device
    /// (see MakeLineOutline).
    std::vector<geometry::Point> GetOutline(const geometry::Point& deviceStart, const geometry::Point& deviceEnd,
                                            bool hitArea = false) const;

    domain::ValueProperty<double, "x1"> x1{this, 0.0};
    domain::ValueProperty<double, "y1"> y1{this, 0.0};
    domain::ValueProperty<double, "x2"> x2{this, 0.0};
    domain::ValueProperty<double, "y2"> y2{this, 0.0};
    domain::ValueProperty<double, "startWidth"> startWidth{this, 1.0};
    domain::ValueProperty<double, "endWidth"> endWidth{this, 1.0};
    domain::ValueProperty<double, "headLength"> headLength{this, 10.0};
    domain::ValueProperty<double, "headThickness"> headThickness{this, 5.0};
    domain::ValueProperty<HeadType, "startType"> startType{this, FLAT};
    domain::ValueProperty<HeadType, "endType"> endType{this, FLAT};
};

/// How a line is drawn on the device, in pixels.
struct LineShape {
    double startWidth = 1.0;
    double endWidth = 1.0;
    double headLength = 10.0;
    double headThickness = 5.0;
    Line::HeadType startType = Line::FLAT;
    Line::HeadType endType = Line::FLAT;
};

/// Corners of the half circle of a ROUND end, both ends of the arc included.
inline constexpr int kRoundEndPoints = 17;

/// The closed outline of a line from `start` to `end` (device pixels): from the start shape,
/// which faces away from the end, along one side to the end shape and back along the other.
/// For drawing, the widths and the head length are limited to half the length L and the
/// head thickness shrinks with the head length; for the hit area nothing is limited and
/// each end is at least 5 pixels wide. Negative sizes count as 0, a head length of 0 gives
/// no barbs, a type outside the four draws flat; an empty outline when L is 0.
std::vector<geometry::Point> MakeLineOutline(const geometry::Point& start, const geometry::Point& end,
                                             const LineShape& shape, bool hitArea = false);

}  // namespace mw::presentation
