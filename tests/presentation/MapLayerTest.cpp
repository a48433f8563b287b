/*
 * Map layers, tiled and WMS, are exercised on live view settings, and the free functions that
 * accept, mask and fill map addresses are checked against tables of examples. The fixture creates
 * an object inside one transaction and hands back a reference, so one Undo takes back one
 * creation. Tests count their Undo calls on that basis: adding or merging a transaction shifts
 * what a later Undo reverts. The layer tests compare whole entry lists or property values, while
 * the address tests need no fixture.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "domain/project/Project.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Map.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {
namespace {

using domain::Object;

class MapLayerTest : public GraphicsTest {
protected:
    // Creates a T in its own transaction, with the view passed as the last constructor argument.
    // NotifyCreated runs before the transaction ends, so creation and whatever it triggers form
    // one undo step.
    template <class T, class... A>
    T& Make(ViewSettings& view, A... args)
    {
        return *InTransaction([&] {
            T* object;
            if constexpr (std::is_same_v<T, Image>) {
                // An image takes a data buffer instead of the forwarded arguments. One byte is
                // enough here, since the tests look at the image's place among the entries and not
                // at its pixels.
                const std::uint8_t byte = 0;
                object = new T(&byte, 1, view);
            } else {
                object = new T(args..., view);
            }
            object->NotifyCreated();
            return object;
        });
    }

    // Gives a case its own view, so that entries left by an earlier case cannot shift the expected
    // positions.
    ViewSettings& MakeView()
    {
        return *InTransaction([&] {
            auto* view = new ViewSettings(GetSettings());
            view->NotifyCreated();
            return view;
        });
    }
};

TEST_F(MapLayerTest, NewLayerGoesUnderTheFirstEntryThatIsNoMapAndIsLocked)
{
    enum Entry { MAP, IMAGE, POLYGON };
    struct Case {
        const char* name;
        std::vector<Entry> before;  // above the null entry, bottom first
        // An index into graphicsObjects(), where the null entry holds index 0. With {MAP, POLYGON}
        // the list is null, map, polygon, so the new layer goes in at 2, between map and polygon.
        int expectedPosition;       // of the new layer
    };
    const Case cases[] = {
        {"fresh", {}, 1},
        {"under an image", {IMAGE}, 1},
        {"above older maps", {MAP, POLYGON}, 2},
        {"older map on top stays", {POLYGON, MAP}, 1},  // the map brought to the front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewSettings& view = MakeView();
        for (const Entry entry : c.before) {
            if (entry == MAP) {
                WmsMap& map = Make<WmsMap>(view);
                // A new map slides in below the first entry that is no map, so it has to be raised
                // explicitly. For {POLYGON, MAP} this gives null, polygon, map; the search then
                // stops at the polygon and the next layer lands at 1.
                InTransaction([&] { view.BringToFront(&map); });
            } else if (entry == IMAGE) {
                Make<Image>(view);
            } else {
                Make<Polygon>(view, Polygon::Points{{0, 0}, {1, 0}, {0, 1}});
            }
        }
        // The list is copied before the layer exists, so comparing it with the later list also
        // proves that the other entries kept their order.
        std::vector<Object*> expected = view.graphicsObjects();
        TileMap& layer = Make<TileMap>(view);
        expected.insert(expected.begin() + c.expectedPosition, &layer);
        EXPECT_EQ(view.graphicsObjects(), expected);
        EXPECT_TRUE(layer.locked());
    }
}

TEST_F(MapLayerTest, CloneKeepsTheLockOfItsSourceAndUndoRemovesTheLayerWithItsLock)
{
    WmsMap& layer = Make<WmsMap>(View());
    const auto layersWithLayer = Layers();
    // The edits and the clone share a transaction. The clone must therefore see the values just
    // set, and a single Undo reverts both.
    WmsMap* clone = InTransaction([&] {
        layer.locked.Set(false);
        layer.url.Set("https://maps.example.org/wms?version=1.3.0&format=image/png&layers=a,b");
        layer.tiled.Set(false);
        return layer.Clone();
    });
    // New layers start locked, so an unlocked clone shows that the lock was copied from the source
    // and not set afresh.
    EXPECT_FALSE(clone->locked());
    EXPECT_FALSE(clone->tiled());
    EXPECT_EQ(clone->url(), layer.url());
    EXPECT_EQ(View().IndexOfGraphicsObject(clone), View().IndexOfGraphicsObject(&layer) + 1);
    // The first Undo takes back the edits and the clone, the second the creation of the layer,
    // which leaves the null entry alone in the list.
    Undo();
    Undo();
    EXPECT_EQ(Layers(), std::vector<Object*>{nullptr});
}

TEST_F(MapLayerTest, TileLayerGivesAProjectWithoutCoordinateSystemWebMercator)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // The second row covers a project that already has a system: EPSG:3067 must survive the new
    // tile layer.
    for (const Case& c : {Case{"", "EPSG:3857"}, Case{"EPSG:3067", "EPSG:3067"}}) {
        SCOPED_TRACE(c.before);
        InTransaction([&] { GetProject().coordinateSystem.Set(c.before); });
        // A WMS layer leaves the coordinate system as it is, so the change expected below can come
        // from the tile layer alone.
        Make<WmsMap>(View());
        EXPECT_EQ(GetProject().coordinateSystem(), c.before);
        TileMap& layer = Make<TileMap>(View());
        EXPECT_EQ(GetProject().coordinateSystem(), c.after);
        InTransaction([&] { layer.Clone(); });
        // This takes back the clone, and the system stays. The next Undo takes back the tile layer
        // and must restore the earlier system too, so both have to be written in the same
        // transaction.
        Undo();
        EXPECT_EQ(GetProject().coordinateSystem(), c.after);
        Undo();
        EXPECT_EQ(GetProject().coordinateSystem(), c.before);
    }
}

TEST_F(MapLayerTest, TileLayerDefaultsBoundsPolicyAndSubdomainsRoundTrip)
{
    TileMap& layer = Make<TileMap>(View());
    EXPECT_EQ(layer.tileWidth(), 256);
    EXPECT_EQ(layer.tileHeight(), 256);
    EXPECT_EQ(layer.minZoom(), 0);
    EXPECT_EQ(layer.maxZoom(), 0);
    EXPECT_EQ(layer.westBoundLongitude(), -180.0);
    EXPECT_EQ(layer.northBoundLatitude(), 90.0);
    // The bounds can be edited once customAreaOfUse is set; until then they show their defaults
    // read-only.
    EXPECT_FALSE(layer.westBoundLongitude.IsEditable());
    InTransaction([&] { layer.customAreaOfUse.Set(true); });
    EXPECT_TRUE(layer.westBoundLongitude.IsEditable());
    EXPECT_TRUE(layer.northBoundLatitude.IsEditable());

    const std::vector<std::string> abc{"a", "b", "c"};
    InTransaction([&] {
        layer.subdomains.Set(abc);
        // A minimum above the maximum is stored as given. The two setters do not adjust each
        // other, and the checks after the round trip expect 5 and 2 again.
        layer.minZoom.Set(5);
        layer.maxZoom.Set(2);
    });
    // Setting an equal list records no change, while the same letters in another order do, because
    // the order of subdomains is part of the value.
    EXPECT_FALSE(RecordsChange(layer, [&] { layer.subdomains.Set(abc); }));
    EXPECT_TRUE(RecordsChange(layer, [&] { layer.subdomains.Set({"c", "b", "a"}); }));
    InTransaction([&] { layer.subdomains.Set(abc); });

    // The reopened settings hold other objects, so the layer is found there by its id and not
    // through the old reference.
    const auto id = layer.GetObjectId();
    Settings& settings = RoundTripSettings();
    auto* restored = dynamic_cast<TileMap*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->subdomains(), abc);
    EXPECT_EQ(restored->minZoom(), 5);
    EXPECT_EQ(restored->maxZoom(), 2);
    EXPECT_TRUE(restored->customAreaOfUse());
    EXPECT_TRUE(restored->locked());
}

TEST(MapUrlTest, OnlyHttpAndHttpsAddressesWithAHostAreFetched)
{
    struct Case {
        const char* url;
        bool fetchable;
    };
    const Case cases[] = {
        {"https://tile.example.org/3/4/5.png", true},
        {"http://a.tile.example.org/1/2/3.png?key=abc", true},
        {"HTTPS://Example.org/x", true},
        {"file:///etc/passwd", false},
        {"ftp://example.org/x", false},
        {"https:///etc/passwd", false},
        {"//example.org/x", false},
        {"javascript:alert(1)", false},
        {"qrc:/tiles/1.png", false},
        {"https://example.org/a b", false},
        {"https://exa\nmple.org/", false},
        {"https://example.org/{x}/{y}", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFetchableUrl(c.url), c.fetchable) << c.url;
    }
}

TEST(MapUrlTest, RedactionHidesKeysUserPartAndFragment)
{
    struct Case {
        const char* url;
        const char* redacted;
    };
    // Parameter names stay and their values become ***, even an empty value; a parameter without
    // "=" is masked whole. In the last row k=v turns into k=***, q= into q=***, the separators ;
    // and & are kept, and the fragment becomes #***.
    const Case cases[] = {
        {"https://t.example.org/1/2/3.png?key=abc123&style=x", "https://t.example.org/1/2/3.png?key=***&style=***"},
        {"https://user:pw@host.example/x?token", "https://***@host.example/x?***"},
        {"http://host.example/path", "http://host.example/path"},
        {"https://host.example/a?k=v;q=&#frag", "https://host.example/a?k=***;q=***&#***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RedactUrl(c.url), c.redacted) << c.url;
    }
}

TEST(MapUrlTest, TileTemplatesAreFilled)
{
    EXPECT_EQ(FillTileUrl("https://{s}.tile.example/{z}/{x}/{y}.png", 3, 5, 3, "b"),
              "https://b.tile.example/3/3/5.png");
    // Quadkey of column 3, row 5 at level 3: digits 2, 1, 3.
    EXPECT_EQ(FillTileUrl("https://t.example/tiles/{q}.jpeg", 3, 5, 3, ""), "https://t.example/tiles/213.jpeg");
}

}  // namespace
}  // namespace mw::presentation::test
