/*
 * Provides a scene with hand-placed haul ends, and a small project to haul in, for tests of
 * mass-haul arcs and grouping. A test creates hauls, lists ends and hauls on the view and then
 * calls Show, which refreshes the scene. The refresh turns each listed end into an item, registers
 * it under its object and side, and builds the arcs through a lookup into that registry. Ends,
 * hauls and options must therefore be set before Show, and items and arcs read after it.
 */
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Intersection.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulArcs.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/masshaul/MassHaulItem.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui::test {

/// A haul end of the test view: a bar takes hauls at any x on its top or bottom edge, a
/// marker (intersection or task box) at its centre.
class TestHaulEnd : public MassHaulItem {
public:
    enum Kind { Bar, IntersectionMarker, TaskMarker };

    // The object is held by reference and the location by plain pointer, so both must outlive the
    // item. The location may be null, as it is for an intersection marker that belongs to no
    // single line.
    TestHaulEnd(GraphicalView& view, const domain::Object& object, const domain::Location* location, const QRectF& rect,
                Kind kind)
        : MassHaulItem(&view.GetSceneWidget(), nullptr), m_object(object), m_location(location), m_rect(rect),
          m_kind(kind)
    {
    }

    QPointF GetHaulPoint(double x, bool upper) const override
    {
        // A marker ignores both arguments, so all its hauls meet in one point. On a bar, upper
        // selects the edge with the smaller y, because y grows downwards in the scene.
        if (m_kind != Bar) {
            return m_rect.center();
        }
        return QPointF(x, upper ? m_rect.top() : m_rect.bottom());
    }
    bool HasFixedHaulPoint() const override { return m_kind != Bar; }
    const domain::Location* GetLocation() const override { return m_location; }
    const domain::Object* GetObject() const override { return &m_object; }
    bool IsIntersection() const override { return m_kind == IntersectionMarker; }
    bool IsTaskRect() const override { return m_kind == TaskMarker; }
    QPointF GetHaulEndPoint() const override { return m_rect.center(); }
    using GraphicsItem::UpdateGeometry;
    // Does nothing because the rectangle is given in scene coordinates and stays as constructed.
    // The using declaration above keeps the other overloads visible, which this override would
    // otherwise hide.
    void UpdateGeometry(const QTransform&) override {}
    QRectF GetRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(m_rect, m_kind == Bar ? QColor(200, 170, 120) : QColor(120, 120, 200));
    }

private:
    const domain::Object& m_object;
    const domain::Location* m_location;
    QRectF m_rect;
    Kind m_kind;
};

/// A scene view on a location axis whose content is the listed haul ends and the arcs of
/// the listed hauls, built as the mass-haul view builds them.
class HaulArcsView : public TestGraphicalView {
public:
    // Describes one item to create at the next refresh. The source flag says which side of a haul
    // the item serves and is part of its key, so one object can be listed twice, once for each
    // side.
    struct End {
        const domain::Object* object;
        bool source;
        const domain::Location* location;
        QRectF rect;
        TestHaulEnd::Kind kind;
    };

    HaulArcsView() : TestGraphicalView(SceneFeature)
    {
        // The axis is set at construction because Axis() dereferences the result of its cast and
        // UpdateScene calls it on each refresh.
        SetHorizontalAxis(new LocationAxis(*this));
    }

    QRectF GetContentsRect() const override { return QRectF(-0.01, -1.0, 1.02, 2.0); }

    // Ends, hauls and options are input that the test fills in; items and arcs are results which
    // UpdateScene replaces.
    std::vector<End> ends;
    HaulVector hauls;
    HaulGroupingOptions options;
    // Keyed by object and source flag. Listing the same pair twice leaves both items in the scene,
    // but the later one takes over the key and is the one hauls attach to.
    std::map<std::pair<const domain::Object*, bool>, TestHaulEnd*> items;
    HaulItemVector arcs;

    const LocationAxis& Axis() const { return *dynamic_cast<const LocationAxis*>(GetHorizontalAxis()); }

protected:
    void UpdateScene(QGraphicsScene& scene) override
    {
        // Cleared first, so that lookups can reach only items created in this update and not
        // pointers from an earlier one.
        items.clear();
        for (const End& end : ends) {
            auto* item = new TestHaulEnd(*this, *end.object, end.location, end.rect, end.kind);
            // The scene takes ownership of the item here; the map keeps a plain pointer for
            // lookups.
            scene.addItem(item);
            AddObjectItem(item, end.object);
            items[{end.object, end.source}] = item;
        }
        HaulEndLookup lookup;
        lookup.axis = &Axis();
        // Returns null for an end that is not in the view, which is how the arc code learns to
        // look elsewhere or leave the haul out.
        lookup.findItem = [this](const domain::Object& object, bool source) -> const MassHaulItem* {
            const auto found = items.find({&object, source});
            return found != items.end() ? found->second : nullptr;
        };
        // Runs after the loop because the lookup can find only ends that are already registered.
        arcs = AddHaulArcs(*this, hauls, options, lookup);
    }
};

/// A road of stations 0 to 1000 and a side road, with a cut material (m3) that fills a
/// fill material, a rock material in tonnes, and a view of the hauls between their tasks.
class HaulArcsTest : public GuiTest {
protected:
    HaulArcsTest()
    {
        SetProjectSetting("decimalPlaces", 0);
        InTransaction([&] {
            Project().lengthUnit.Set("m");
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            earth = &domain::test::Create<domain::Material>(Project());
            earth->SetName("Earth");
            earth->SetUnit("m3");
            sand = &domain::test::Create<domain::Material>(Project());
            sand->SetName("Sand");
            sand->SetUnit("m3");
            fillMaterial = &domain::test::Create<domain::Material>(Project());
            fillMaterial->SetName("Fill");
            fillMaterial->SetUnit("m3");
            earth->AddOrUpdateDestination(*fillMaterial, 1.0);
            sand->AddOrUpdateDestination(*fillMaterial, 1.0);
            rock = &domain::test::Create<domain::Material>(Project());
            rock->SetName("Rock");
            rock->SetUnit("t");
            rock->AddOrUpdateDestination(*fillMaterial, 1.0);
            // The cut covers stations 0..600 and the fill 400..1000. They share 400..600, so hauls
            // between them can run towards higher or lower stations, for example from 550 to 450.
            cut = &domain::test::Create<domain::Task>(*Project().rootTask(), earth, road, 0.0, 600.0, 6000.0);
            cut->SetName("Cut");
            fill = &domain::test::Create<domain::Task>(*Project().rootTask(), fillMaterial, road, 400.0, 1000.0, 6000.0);
            fill->SetName("Fill");
        });
        view.resize(800, 400);
        view.show();
        // The window has to be exposed before a test works with it. This is an EXPECT because
        // fatal GoogleTest assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    /// A haul from the cut to the fill around the two centre stations.
    domain::Haul& NewHaul(double sourceCenter, double destinationCenter, double quantity, double distance,
                          bool calculated = false, const domain::Material* material = nullptr,
                          const domain::Route& route = {}, domain::Task* source = nullptr,
                          domain::Task* destination = nullptr)
    {
        domain::Haul* haul = nullptr;
        InTransaction([&] {
            // Each end reaches 5 stations to either side of its centre, so a centre of 100 gives
            // 95..105. A null source, destination or material falls back to the cut, the fill and
            // the earth.
            haul = &domain::test::Create<domain::Haul>(
                source != nullptr ? *source : *cut, sourceCenter - 5.0, sourceCenter, sourceCenter + 5.0,
                destination != nullptr ? *destination : *fill, destinationCenter - 5.0, destinationCenter,
                destinationCenter + 5.0, quantity, material != nullptr ? *material : *earth, nullptr, distance, route,
                date::Date(), date::Date(), calculated);
        });
        return *haul;
    }

    /// An intersection from the road at the station to the start of a side road.
    domain::Intersection& NewIntersection(double station)
    {
        domain::Intersection* intersection = nullptr;
        InTransaction([&] {
            // The side road is created on the first call and shared by later ones. A test that has
            // already set `side` keeps its own line, and the intersection then starts at station 0
            // of that line.
            if (side == nullptr) {
                side = &domain::test::CreateStraightLocation(Project(), "Side", {0.0, 0.0, 2000.0},
                                                             {100.0, 100.0, 2000.0});
            }
            intersection = &domain::test::Create<domain::Intersection>(*road, station, *side, 0.0, 10.0, false);
        });
        return *intersection;
    }

    // Dereferences the coordinate without a check, so the station must be one that the axis shows.
    double X(double station) const { return *view.Axis().GetCoordinate(*road, station, false, nullptr, true); }

    /// The cut as a bar above the line and the fill as a bar below it.
    void AddBars()
    {
        // The x ranges match the task stations divided by the road's 1000, so 0..600 becomes
        // 0..0.6. The bars meet at y = 0, the cut on the negative side.
        view.ends.push_back({cut, true, road, QRectF(0.0, -0.4, 0.6, 0.4), TestHaulEnd::Bar});
        view.ends.push_back({fill, false, road, QRectF(0.4, 0.0, 0.6, 0.4), TestHaulEnd::Bar});
    }

    void Show()
    {
        // The refresh creates the items from the current lists. The view rectangle set afterwards
        // matches GetContentsRect and lies well within the maximum rectangle.
        view.Refresh();
        view.GetSceneWidget().SetMaximumRect(QRectF(-1.0, -2.0, 3.0, 4.0));
        view.GetSceneWidget().SetViewRect(QRectF(-0.01, -1.0, 1.02, 2.0));
    }

    SceneWidget& Scene() { return view.GetSceneWidget(); }

    domain::Location* road = nullptr;
    // Stays null until NewIntersection or a test creates the side road.
    domain::Location* side = nullptr;
    domain::Material* earth = nullptr;
    domain::Material* sand = nullptr;
    domain::Material* fillMaterial = nullptr;
    domain::Material* rock = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    HaulArcsView view;
};

}  // namespace mw::gui::test
