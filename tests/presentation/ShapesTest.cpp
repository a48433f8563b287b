/*
 * Checks that the two corners of a shape keep the order in which they were given when the shape is
 * cloned, saved and loaded, once for Rectangle and once for Ellipse.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {
namespace {

// The fixture is a template, so the tests reach inherited members through this->; without it the
// compiler would not look them up in the base class.
template <class Shape>
class ShapesTest : public GraphicsTest {};

using ShapeTypes = ::testing::Types<Rectangle, Ellipse>;
TYPED_TEST_SUITE(ShapesTest, ShapeTypes);

TYPED_TEST(ShapesTest, CornersAreKeptAsDraggedThroughCloneAndRoundTrip)
{
    // Dragged from (10, 20) to (4, 8): stored as given, not normalised.
    TypeParam* shape = this->InTransaction([&] {
        auto* created = new TypeParam(10, 20, 4, 8, this->View());
        created->NotifyCreated();
        return created;
    });
    EXPECT_EQ(this->Layers().back(), shape);
    TypeParam* clone = this->InTransaction([&] { return shape->Clone(); });
    // A clone is inserted directly after its original in the list of graphics objects.
    EXPECT_EQ(this->View().IndexOfGraphicsObject(clone), this->View().IndexOfGraphicsObject(shape) + 1);
    EXPECT_TRUE(shape->IsKindOf(GraphicsObject::GetStaticClassId()));
    EXPECT_FALSE(shape->IsKindOf(Polygon::GetStaticClassId()));

    // The id of the clone, not of the original, so the corner checks cover copying and storing
    // together.
    const auto id = clone->GetObjectId();
    Settings& settings = this->RoundTripSettings();
    auto* restored = dynamic_cast<TypeParam*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->x1(), 10.0);
    EXPECT_EQ(restored->y1(), 20.0);
    EXPECT_EQ(restored->x2(), 4.0);
    EXPECT_EQ(restored->y2(), 8.0);
    EXPECT_EQ(restored->GetClassName(), std::string(TypeParam::GetStaticClassName()));
}

}  // namespace
}  // namespace mw::presentation::test
