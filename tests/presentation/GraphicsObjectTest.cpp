/*
 * Checks how graphics objects enter, move within and leave the layer list of the project view, and
 * how their properties and links survive undo and a settings round trip. Objects are built inside
 * InTransaction(), then Layers() is compared with the whole expected order, bottom first. The list
 * also holds a null entry, which counts as a position. Raw pointers serve only while the object
 * lives; after a destroy with undo, or a round trip, the tests compare object ids instead.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "presentation/graphics/GraphicsObject.h"
#include "presentation/graphics/Rectangle.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {
namespace {

using GraphicsObjectTest = GraphicsTest;
using domain::Object;

TEST_F(GraphicsObjectTest, NewObjectsJoinTheLayerListOnTopWithTheirDefaults)
{
    // The null entry is there before any object is made, so the first new object lands at position
    // 1, not 0.
    EXPECT_EQ(Layers(), std::vector<Object*>{nullptr});
    auto* first = InTransaction([&] {
        auto* object = new GraphicsObject(View());
        object->NotifyCreated();
        return object;
    });
    auto* second = InTransaction([&] {
        auto* object = new Rectangle(1, 2, 3, 4, View());
        object->NotifyCreated();
        return object;
    });
    EXPECT_EQ(Layers(), (std::vector<Object*>{nullptr, first, second}));
    EXPECT_EQ(first->parent(), &View());
    EXPECT_EQ(first->color().GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(first->strokeColor().GetValue(), 0xFF000000u);
    EXPECT_EQ(first->link(), nullptr);
    EXPECT_EQ(first->opacity(), 1.0);
    EXPECT_TRUE(first->visible());
    EXPECT_FALSE(first->locked());
    EXPECT_EQ(first->strokeWidth(), 0.0);
    EXPECT_NO_THROW(first->CheckObject());
    EXPECT_NO_THROW(second->CheckObject());
}

TEST_F(GraphicsObjectTest, CloneLiesDirectlyAboveItsSource)
{
    // Layer list [null, A, B, C]; the clone of the entry at k lands at k + 1.
    std::vector<GraphicsObject*> objects;
    InTransaction([&] {
        for (int i = 0; i < 3; ++i) {
            objects.push_back(new GraphicsObject(View()));
            objects.back()->NotifyCreated();
        }
    });
    struct Case {
        int source;  // index into objects
        int expectedPosition;
    };
    // An index i in objects is position i + 1 in the list, because null comes first, so the clone
    // belongs at i + 2. Source 0 is A and gives [null, A, clone, B, C]; source 2 is C, the top
    // entry, and its clone becomes the new end.
    for (const Case& c : {Case{0, 2}, Case{2, 4}}) {
        SCOPED_TRACE(c.source);
        GraphicsObject& source = *objects[static_cast<std::size_t>(c.source)];
        const std::vector<Object*> before = Layers();
        // The values differ from the defaults (1.0, false, null), so a clone that copied nothing
        // would fail below. Setting them and cloning share one transaction, which lets the single
        // Undo() bring back the list for the next case.
        GraphicsObject* clone = InTransaction([&] {
            source.opacity.Set(0.25);
            source.locked.Set(true);
            source.link.Set(&GetProject());
            return source.Clone();
        });
        std::vector<Object*> expected = before;
        // For the top entry the position is 4, equal to the size of the copied list, so this
        // inserts at end(), the last valid place.
        expected.insert(expected.begin() + c.expectedPosition, clone);
        EXPECT_EQ(Layers(), expected);
        EXPECT_NE(clone->GetObjectId(), source.GetObjectId());
        EXPECT_EQ(clone->parent(), &View());
        EXPECT_EQ(clone->opacity(), 0.25);
        EXPECT_TRUE(clone->locked());
        EXPECT_EQ(clone->link(), &GetProject());
        Undo();
        EXPECT_EQ(Layers(), before);
    }
}

TEST_F(GraphicsObjectTest, DestroyingRemovesExactlyItsEntry)
{
    std::vector<GraphicsObject*> objects;
    InTransaction([&] {
        for (int i = 0; i < 3; ++i) {
            objects.push_back(new GraphicsObject(View()));
            objects.back()->NotifyCreated();
        }
    });
    // Destroying frees the object; undo brings back a new one with the same id.
    const auto destroyedId = objects[1]->GetObjectId();
    InTransaction([&] { objects[1]->Destroy(); });
    EXPECT_EQ(Layers(), (std::vector<Object*>{nullptr, objects[0], objects[2]}));
    Undo();
    const std::vector<Object*> layers = Layers();
    // Must stop the test on failure, because the lines below index up to layers[3].
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[1], objects[0]);
    EXPECT_EQ(layers[3], objects[2]);
    ASSERT_NE(layers[2], nullptr);
    EXPECT_EQ(layers[2]->GetObjectId(), destroyedId);
}

TEST_F(GraphicsObjectTest, LinkIsClearedInTheDestroyingTransactionAndUndoRestoresIt)
{
    GraphicsObject* object = nullptr;
    domain::Location* location = nullptr;
    std::tie(object, location) = InTransaction([&] {
        auto* target = new domain::Location(GetProject());
        target->NotifyCreated();
        auto* graphics = new GraphicsObject(View());
        graphics->NotifyCreated();
        graphics->link.Set(target);
        return std::pair(graphics, target);
    });
    const auto locationId = location->GetObjectId();
    // Only the location is destroyed, yet the graphics object must count as changed.
    // RecordsChange() looks before it commits, so clearing the link in a later transaction would
    // fail here.
    EXPECT_TRUE(RecordsChange(*object, [&] { location->Destroy(); }));
    EXPECT_EQ(object->link(), nullptr);
    Undo();
    // The location was destroyed in between, so the restored link is matched by the id saved
    // earlier and not by the old pointer.
    ASSERT_NE(object->link(), nullptr);
    EXPECT_EQ(object->link()->GetObjectId(), locationId);
}

TEST_F(GraphicsObjectTest, ValidationPutsAnUnlistedChildOnTop)
{
    auto [a, b] = InTransaction([&] {
        auto* first = new GraphicsObject(View());
        first->NotifyCreated();
        auto* second = new GraphicsObject(View());
        second->NotifyCreated();
        // A list that lost the first object, as a damaged file would carry it.
        View().graphicsObjects.Set({second, nullptr});
        return std::pair(first, second);
    });
    // A try block instead of EXPECT_THROW, because the message is examined too. The searched text
    // is an expression, spacing included, so a message that spells the condition differently fails
    // the test.
    try {
        a->CheckObject();
        ADD_FAILURE() << "an unlisted object passed its check";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("dynamic_cast<ViewSettings*>(parent())->IsGraphicsObjectChild(*this)"),
                  std::string::npos);
    }
    const auto aId = a->GetObjectId();
    const auto bId = b->GetObjectId();
    Settings& settings = RoundTripSettings();
    ViewSettings& view = *settings.projectViewSettings();
    // The stored list was [b, null]. The entries it had keep their order, with null still in the
    // middle, and the missing a is appended, giving [b, null, a].
    const std::vector<Object*> layers = view.graphicsObjects();
    ASSERT_EQ(layers.size(), 3u);
    ASSERT_NE(layers[0], nullptr);
    EXPECT_EQ(layers[0]->GetObjectId(), bId);
    EXPECT_EQ(layers[1], nullptr);
    ASSERT_NE(layers[2], nullptr);
    EXPECT_EQ(layers[2]->GetObjectId(), aId);
    // The same check that threw for this object before the round trip has to pass now.
    EXPECT_NO_THROW(dynamic_cast<GraphicsObject&>(*layers[2]).CheckObject());
}

TEST_F(GraphicsObjectTest, PropertiesRoundTripUnclamped)
{
    const auto id = InTransaction([&] {
        auto* object = new GraphicsObject(View());
        object->NotifyCreated();
        // An opacity above 1 and a negative stroke width must come back as they were set; limiting
        // them in the setter or on loading would break this test.
        object->opacity.Set(1.5);
        object->strokeWidth.Set(-1.0);
        object->visible.Set(false);
        object->color.Set(serialization::Color(0x80112233u));
        return object->GetObjectId();
    });
    Settings& settings = RoundTripSettings();
    auto* restored =
        dynamic_cast<GraphicsObject*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    // Exact comparison works for these doubles because 1.5 and -1.0 have exact binary forms.
    EXPECT_EQ(restored->opacity(), 1.5);
    EXPECT_EQ(restored->strokeWidth(), -1.0);
    EXPECT_FALSE(restored->visible());
    EXPECT_EQ(restored->color().GetValue(), 0x80112233u);
}

}  // namespace
}  // namespace mw::presentation::test
