/*
 * Checks how property values become text for the user interface and how edited text becomes values
 * again. Accessors are looked up by property name in PropertyManager; a value goes into a getter
 * as std::any, the text or option item goes back through a setter, and the stored value is then
 * read with its real type. The fixtures create their objects and write properties inside
 * transactions, while getters are called outside them. Much of the checking concerns what happens
 * to input that is blank, unknown, unreadable or of the wrong type.
 */
#include <any>
#include <map>
#include <string>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "geometry/Point.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/ObjectHelpers.h"
#include "presentation/charts/MaterialCoefficients.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

class CatalogueAccessorTest : public test::GuiTest {
protected:
    // Makes a task directly below the root task in a transaction of its own. NotifyCreated runs
    // before the name is set, as in the other helpers here, and the fixture does not delete the
    // object.
    domain::Task& MakeTask(const char* name)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = new domain::Task(*Project().rootTask(), nullptr, nullptr);
            task->NotifyCreated();
            task->SetProperty("name", std::string(name));
        });
        return *task;
    }
    domain::Material& MakeMaterial(const char* name)
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = new domain::Material(Project());
            material->NotifyCreated();
            material->SetProperty("name", std::string(name));
        });
        return *material;
    }
    // The name must be one the manager knows, because the result is dereferenced. The name is
    // added to the failure message, since one test may look up several.
    static const PropertyManager::PropertyData& Data(const char* name)
    {
        const auto* data = PropertyManager::GetInstance().FindPropertyText(QString::fromLatin1(name));
        EXPECT_NE(data, nullptr) << name;
        return *data;
    }
};

TEST_F(CatalogueAccessorTest, CoefficientListsFollowTheNaturalOrderOfTheMaterials)
{
    domain::Material& ten = MakeMaterial("Clay 10");
    domain::Material& nine = MakeMaterial("clay 9");
    const domain::Material::DestinationMap destinations{{&ten, 2.0}, {&nine, 0.125}};
    const auto& data = Data("destinations");
    ASSERT_TRUE(data.textListGetter);
    // A plain character comparison would put "Clay 10" first, as capital C sorts before small c
    // and 1 before 9. The expected order ignores letter case and compares 9 and 10 as numbers.
    EXPECT_EQ(data.textListGetter(nullptr, std::any(destinations)),
              (QStringList{QStringLiteral("clay 9: 0.125"), QStringLiteral("Clay 10: 2")}));
    // A value of another type shows nothing.
    EXPECT_TRUE(data.textListGetter(nullptr, std::any(3.0)).isEmpty());
    EXPECT_TRUE(data.textListGetter(nullptr, std::any()).isEmpty());

    // Listed as ten, nine, so the expected result cannot come from keeping the input order.
    const domain::Task::MaterialList materials{&ten, &nine};
    EXPECT_EQ(Data("predecessorMaterials").textListGetter(nullptr, std::any(materials)),
              (QStringList{QStringLiteral("clay 9"), QStringLiteral("Clay 10")}));
}

TEST_F(CatalogueAccessorTest, DependencyListsNameTheTaskAtTheOtherEnd)
{
    domain::Task& cut = MakeTask("Cut");
    domain::Task& fill = MakeTask("Fill");
    domain::Task& topsoil = MakeTask("Topsoil");
    InTransaction([&] {
        (new domain::Dependency(cut, fill, domain::DependencyType::FinishStart, date::Hours(0.0), true, false))
            ->NotifyCreated();
        (new domain::Dependency(cut, topsoil, domain::DependencyType::StartStart, date::Hours(0.0), true, false))
            ->NotifyCreated();
    });
    // The task goes in as the owner as well as supplying the value: a dependency has two ends, and
    // the getter needs to know which one to leave out.
    const auto lines = [](const char* name, const domain::Task& task) {
        return Data(name).textListGetter(&task, task.GetPropertyValue(name));
    };
    QStringList successors = lines("successors", cut);
    // The order of the successors is not part of what is checked, so it is fixed here before
    // comparing.
    successors.sort();
    EXPECT_EQ(successors, (QStringList{QStringLiteral("Fill"), QStringLiteral("Topsoil")}));
    EXPECT_EQ(lines("predecessors", fill), QStringList{QStringLiteral("Cut")});
    EXPECT_EQ(lines("predecessors", topsoil), QStringList{QStringLiteral("Cut")});
    EXPECT_TRUE(lines("successors", fill).isEmpty());
}

TEST_F(CatalogueAccessorTest, ImageDataShowsItsSize)
{
    const auto& data = Data("data");
    ASSERT_TRUE(data.textListGetter);
    // The expected text comes from ToDataSizeString, so this checks that the byte count is what
    // gets formatted, not how a size is worded.
    EXPECT_EQ(data.textListGetter(nullptr, std::any(std::vector<unsigned char>(1536))),
              QStringList{ToDataSizeString(1536)});
    // Empty data still gives one line, the text for 0 bytes, and not an empty list.
    EXPECT_EQ(data.textListGetter(nullptr, std::any(std::vector<unsigned char>())), QStringList{ToDataSizeString(0)});
}

TEST_F(CatalogueAccessorTest, WritingHaulExceptionsKeepsTheOnesTheListHid)
{
    domain::Task& task = MakeTask("Pit");
    domain::Task& hidden = MakeTask("Old fill");
    domain::Task& named = MakeTask("Quarry 2");
    InTransaction([&] {
        // Stored directly as a set, past the text list, to get an exception that the list does not
        // show.
        task.SetProperty("haulExceptions", domain::Task::TaskExceptionSet{&hidden});
    });
    // Without a material the list shows no partner, so the exception is hidden.
    const QStringList shown = Data("haulExceptions").textListGetter(&task, task.GetPropertyValue("haulExceptions"));
    EXPECT_TRUE(shown.isEmpty());
    bool stored = false;
    InTransaction([&] {
        // " quarry 2 " finds "Quarry 2" once the blanks are trimmed and letter case is ignored.
        // The empty line and "nobody" match no task; they are skipped and do not make the write
        // fail.
        stored = SetPropertyVariant(task, QStringLiteral("haulExceptions"),
                                    QStringList{QStringLiteral(" quarry 2 "), QString(), QStringLiteral("nobody")});
    });
    EXPECT_TRUE(stored);
    const auto exceptions = task.GetPropertyValue<domain::Task::TaskExceptionSet>("haulExceptions", {});
    // The write adds the named task to the exceptions the user could not see. Replacing the whole
    // set would silently lose the hidden one.
    EXPECT_EQ(exceptions, (domain::Task::TaskExceptionSet{&hidden, &named}));
}

/// Writes a choice the way the multi-option editor hands it over: the getter's item with the
/// typed texts as its selection.
class MultiOptionAccessorTest : public CatalogueAccessorTest {
protected:
    // Works for types that can be constructed from the project alone. A task also needs a parent,
    // so it has MakeTask.
    template <class T>
    T& Make()
    {
        T* object = nullptr;
        InTransaction([&] {
            object = new T(Project());
            object->NotifyCreated();
        });
        return *object;
    }
    // Reads the current item first and replaces only its selection, so everything else in it is
    // what the getter produced. The setter may throw, and callers rely on that exception passing
    // through the transaction to them.
    void Write(serialization::StateObject& owner, const char* name, const OptionItem::StringMap& selected)
    {
        const auto& data = Data(name);
        ASSERT_TRUE(data.multiOptionSetter);
        MultiOptionItem item = data.multiOptionGetter(&owner, owner.GetPropertyValue(name));
        item.selected = selected;
        InTransaction([&] { data.multiOptionSetter(owner, item); });
    }
    // For properties that refer to objects, this id is the key in the selected map, so it picks
    // the object whatever the text says.
    static int Number(const domain::Object& object) { return object.GetPropertyValue<int>("id", 0); }
};

TEST_F(MultiOptionAccessorTest, ResourceUnitsReadTheNumberAfterTheColon)
{
    auto& excavator = Make<domain::Resource>();
    InTransaction([&] { excavator.SetProperty("name", std::string("Excavator")); });
    domain::Task& task = MakeTask("Cut");
    // Comma and point both work as the decimal sign. With no number, or one that is not plain
    // digits, the units fall back to 1: "1e3" gives 1.0, not 1000.
    const struct {
        const char* text;
        double units;
    } cases[] = {
        {"Excavator: 2,5", 2.5}, {"Excavator: 2.5", 2.5}, {"Excavator", 1.0},
        {"Excavator:", 1.0},     {"Excavator: 1e3", 1.0}, {"Excavator:3", 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Write(task, "resourceUnits", {{Number(excavator), QString::fromUtf8(c.text)}});
        EXPECT_EQ(task.GetPropertyValue<domain::ResourceUnitsMap>("resourceUnits", {}),
                  (domain::ResourceUnitsMap{{&excavator, c.units}}));
    }
    // A text with a line break matches nothing: the entry is dropped.
    Write(task, "resourceUnits", {{Number(excavator), QStringLiteral("Excavator: 2\n")}});
    // The last case had stored 3 units. They are gone too, so a write replaces the map and does
    // not merge into it.
    EXPECT_TRUE(task.GetPropertyValue<domain::ResourceUnitsMap>("resourceUnits", {}).empty());
    // These are readable numbers, so there is no fallback to 1; the value is rejected with an
    // exception. ADD_FAILURE is reached only if nothing was thrown.
    for (const char* text : {"Excavator: 0", "Excavator: -1"}) {
        SCOPED_TRACE(text);
        try {
            Write(task, "resourceUnits", {{Number(excavator), QString::fromUtf8(text)}});
            ADD_FAILURE() << "accepted";
        } catch (const domain::Exception& error) {
            EXPECT_EQ(error.GetCode(), domain::ExceptionCode::NEGATIVE_OR_ZERO);
        }
    }
    // The map was empty before the two rejected writes and must still be empty after them.
    EXPECT_TRUE(task.GetPropertyValue<domain::ResourceUnitsMap>("resourceUnits", {}).empty());
}

TEST_F(MultiOptionAccessorTest, ProductionRatesAreShownPerHourAndStoredPerSecond)
{
    auto& resource = Make<domain::Resource>();
    auto& clay = Make<domain::Material>();
    InTransaction([&] {
        clay.SetProperty("name", std::string("Clay"));
        clay.SetProperty("unit", std::string("m3"));
        // 120 m3 per hour is 120 / 3600, about 0.0333 per second, which is the stored form.
        resource.SetProperty("productionRates", domain::Resource::ProductionRateMap{{&clay, 120.0 / 3600.0}});
    });
    const auto& data = Data("productionRates");
    const MultiOptionItem shown = data.multiOptionGetter(&resource, resource.GetPropertyValue("productionRates"));
    ASSERT_EQ(shown.selected.size(), 1u);
    EXPECT_EQ(shown.selected.begin()->second, QStringLiteral("Clay: 120 m3/h"));
    // Writing back the shown text keeps the rate.
    Write(resource, "productionRates", shown.selected);
    // The text "120" is divided by 3600 again on the way in. The comparison allows for a few units
    // in the last place, as the value has no exact binary form.
    EXPECT_DOUBLE_EQ(resource.GetPropertyValue<domain::Resource::ProductionRateMap>("productionRates", {}).at(&clay),
                     120.0 / 3600.0);
    // A bare name stands for 1 per second.
    Write(resource, "productionRates", {{Number(clay), QStringLiteral("Clay")}});
    // The fallback is applied in the stored unit: 1 per second equals 3600 per hour, so a bare
    // name is not the same as "Clay: 1".
    EXPECT_DOUBLE_EQ(resource.GetPropertyValue<domain::Resource::ProductionRateMap>("productionRates", {}).at(&clay),
                     1.0);
    // An unreadable rate throws, unlike unreadable resource units, which become 1.
    EXPECT_THROW(Write(resource, "productionRates", {{Number(clay), QStringLiteral("Clay: lots")}}),
                 domain::Exception);
}

TEST_F(MultiOptionAccessorTest, HaulResourcesCountTheChosenIdsOnly)
{
    auto& truck = Make<domain::HaulResource>();
    auto& dumper = Make<domain::HaulResource>();
    domain::Task& task = MakeTask("Cut");
    // The keys alone decide here: neither a meaningless text nor an empty one keeps a resource
    // from being chosen.
    Write(task, "haulResources", {{Number(truck), QStringLiteral("anything")}, {Number(dumper), QString()}});
    EXPECT_EQ(task.GetPropertyValue<domain::HaulResourceSet>("haulResources", {}),
              (domain::HaulResourceSet{&truck, &dumper}));
}

TEST_F(CatalogueAccessorTest, ActualDatesKnowTheOtherEndOfTheirSpan)
{
    domain::Task& task = MakeTask("Cut");
    const auto& start = Data("actualStartTime");
    const auto& finish = Data("actualFinishTime");
    ASSERT_TRUE(start.dateGetter && finish.dateGetter);
    EXPECT_EQ(start.dateKind, 1);
    EXPECT_EQ(finish.dateKind, 2);
    // Each getter returns the opposite end: the start property yields the finish date, and the
    // finish property below yields the start date.
    EXPECT_EQ(start.dateGetter(task), task.GetPropertyValue<date::Date>("actualFinishTime", date::Date()));
    EXPECT_EQ(finish.dateGetter(task), task.GetPropertyValue<date::Date>("actualStartTime", date::Date()));
}

// Covers the signed lines that stand for the tasks picked in or out of a filter. Write and Read go
// through the text accessors, while Cherries looks at the stored picks directly, so an error in
// one direction cannot hide one in the other.
class FilterListTest : public CatalogueAccessorTest {
protected:
    presentation::Filter& MakeFilter()
    {
        presentation::Filter* filter = nullptr;
        InTransaction([&] {
            filter = new presentation::Filter(*GetSettings());
            filter->NotifyCreated();
        });
        return *filter;
    }
    void Write(presentation::Filter& filter, const QStringList& lines)
    {
        // A failing ASSERT_TRUE returns from the lambda only, so the test body goes on and its
        // later checks still run.
        InTransaction([&] { ASSERT_TRUE(SetPropertyVariant(filter, QStringLiteral("taskFilter"), lines)); });
    }
    static QStringList Read(presentation::Filter& filter)
    {
        return Data("taskFilter").textListGetter(&filter, filter.GetPropertyValue("taskFilter"));
    }
    // The class has no filter until something is picked, so null is turned into an empty map. In
    // the map, true means picked in and false picked out.
    static presentation::ObjectFilter::CherryMap Cherries(presentation::Filter& filter)
    {
        const presentation::ObjectFilter* tasks = filter.GetFilterForClass(domain::Task::GetStaticClassId());
        return tasks ? tasks->cherries() : presentation::ObjectFilter::CherryMap();
    }
};

TEST_F(FilterListTest, SignsPickObjectsInOrOut)
{
    domain::Task& pit = MakeTask("Pit 3");
    domain::Task& quarry = MakeTask("Quarry 10");
    domain::Task& dump = MakeTask("dump 2");
    presentation::Filter& filter = MakeFilter();
    // Makes sure the write below has to create the filter itself.
    ASSERT_EQ(filter.GetFilterForClass(domain::Task::GetStaticClassId()), nullptr);

    // A line without a sign counts as "+", and names match in any letter case. The empty line and
    // the unknown name are skipped.
    Write(filter, {QStringLiteral("-Pit 3"), QStringLiteral("+quarry 10"), QStringLiteral("Dump 2"), QString(),
                   QStringLiteral("nobody")});
    // The filter of the class is made on the first write.
    EXPECT_EQ(Cherries(filter),
              (presentation::ObjectFilter::CherryMap{{&pit, false}, {&quarry, true}, {&dump, true}}));
    // Lines are sorted by name, ignoring the sign and letter case, and show each task's own
    // spelling: "dump 2" even though "Dump 2" was typed.
    EXPECT_EQ(Read(filter),
              (QStringList{QStringLiteral("+dump 2"), QStringLiteral("-Pit 3"), QStringLiteral("+Quarry 10")}));

    // A blank before the sign makes the sign part of the name; the old picks go anyway.
    Write(filter, {QStringLiteral(" -Pit 3")});
    EXPECT_TRUE(Cherries(filter).empty());
    EXPECT_TRUE(Data("taskFilter").textListGetter(nullptr, std::any(3)).isEmpty());
}

TEST_F(FilterListTest, AnInvisiblePickShowsAsNoneAndSurvivesItsLine)
{
    domain::Task& pit = MakeTask("Pit");
    presentation::Filter& filter = MakeFilter();
    InTransaction([&] {
        presentation::ObjectFilter* tasks = filter.MakeFilterForClass(domain::Task::GetStaticClassId());
        // The root task is the pick that has no name to show; its line reads "(None)".
        tasks->SetCherry(Project().rootTask(), true);
        tasks->SetCherry(&pit, true);
    });
    const QStringList shown = Read(filter);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("+(None)"), QStringLiteral("+Pit")}));
    // Written back unedited, the list changes nothing; with the other sign it picks out.
    Write(filter, shown);
    EXPECT_EQ(Cherries(filter),
              (presentation::ObjectFilter::CherryMap{{Project().rootTask(), true}, {&pit, true}}));
    // The "(None)" line finds the root task again and turns its sign. Pit has no line in this
    // list, so its pick is removed.
    Write(filter, {QStringLiteral("-(None)")});
    EXPECT_EQ(Cherries(filter), (presentation::ObjectFilter::CherryMap{{Project().rootTask(), false}}));
}

TEST_F(MultiOptionAccessorTest, UnitsAndRoadClassesAreOffered)
{
    // The keys are positions in the alphabetical list, starting at 0. The current value "m" is
    // already offered and is not added twice.
    EXPECT_EQ(Data("lengthUnit").optionsGetter(nullptr, std::any(std::string("m"))),
              (OptionItem::StringMap{{0, "cm"}, {1, "ft"}, {2, "in"}, {3, "km"}, {4, "m"}, {5, "mi"}, {6, "mm"},
                                     {7, "usft"}, {8, "yd"}}));
    auto& truck = Make<domain::HaulResource>();
    InTransaction([&] {
        // "street" occurs twice and must be offered once; the empty class must not be offered at
        // all.
        for (const char* roadClass : {"street", "highway", "street", ""}) {
            auto* location = new domain::Location(Project());
            location->NotifyCreated();
            location->SetProperty("roadClass", std::string(roadClass));
        }
        // No location has the class "bridge", yet it is offered below because the truck already
        // names it. Without that, its current choice would be missing from the options.
        truck.SetProperty("exceptions", domain::HaulResource::StringSet{"bridge"});
    });
    const OptionItem::StringMap classes{{0, "bridge"}, {1, "highway"}, {2, "street"}};
    EXPECT_EQ(Data("roadClass").optionsGetter(nullptr, std::any()), classes);

    const auto& data = Data("exceptions");
    MultiOptionItem item = data.multiOptionGetter(&truck, truck.GetPropertyValue("exceptions"));
    EXPECT_EQ(item.options, classes);
    // The selection uses the same keys as the options, so "bridge" is entry 0 in both. These keys
    // are positions, not object ids.
    EXPECT_EQ(item.selected, (OptionItem::StringMap{{0, "bridge"}}));
    Write(truck, "exceptions", {{1, "highway"}, {2, "street"}});
    EXPECT_EQ(truck.GetPropertyValue<domain::HaulResource::StringSet>("exceptions", {}),
              (domain::HaulResource::StringSet{"highway", "street"}));
    Write(truck, "exceptions", {});
    // The default {"x"} is not empty, so this passes only if an empty set was really stored, not
    // if the property could not be read.
    EXPECT_TRUE(truck.GetPropertyValue<domain::HaulResource::StringSet>("exceptions", {"x"}).empty());
}

TEST_F(MultiOptionAccessorTest, CapacitiesWrittenBackUneditedChangeNothing)
{
    auto& truck = Make<domain::HaulResource>();
    domain::Material& clay = MakeMaterial("Clay");
    domain::Material& sand = MakeMaterial("Sand: fine");
    InTransaction([&] {
        clay.SetProperty("unit", std::string("m3"));
        truck.SetProperty("capacities", domain::HaulResource::CapacityMap{{&clay, 12.125}, {&sand, 7.0}});
    });
    // With one decimal place, 12.125 would lose digits when shown, and writing the list back would
    // change the capacity. The getter must therefore show the shortest exact form whatever this
    // setting says.
    SetProjectSetting("decimalPlaces", 1);
    const auto& data = Data("capacities");
    const QStringList shown = data.textListGetter(&truck, truck.GetPropertyValue("capacities"));
    const QString twelve = ToString(12.125, QLocale(), QLocale::FloatingPointShortest, false);
    // Sand has no unit, so its line ends with the blank after the number. Its name contains a
    // colon, so a setter cutting at the first colon would look for a material called "Sand".
    EXPECT_EQ(shown, (QStringList{"Clay: " + twelve + " m3", QStringLiteral("Sand: fine: 7 ")}));
    const auto before = truck.GetPropertyValue<domain::HaulResource::CapacityMap>("capacities", {});
    InTransaction([&] { data.textListSetter(truck, shown); });
    EXPECT_EQ(truck.GetPropertyValue<domain::HaulResource::CapacityMap>("capacities", {}), before);

    struct Case {
        QStringList lines;
        domain::HaulResource::CapacityMap expected;
    };
    // A material without a line loses its capacity, while one whose number cannot be read keeps
    // it. "Clay: lots" alone therefore leaves clay at 12.125 and removes sand.
    const Case cases[] = {
        // Other letter case and no blank after the colon; the second line for a material wins.
        {{QStringLiteral("CLAY:3"), QStringLiteral("clay: 4 m3")}, {{&clay, 4.0}}},
        // No colon, nothing after it, or no such material: ignored, so the rest goes.
        {{QStringLiteral("Clay 5"), QStringLiteral("Clay:"), QStringLiteral("Gravel: 2")}, {}},
        // An unreadable number keeps the old capacity.
        {{QStringLiteral("Clay: 12.125"), QStringLiteral("Sand: fine: x")}, {{&clay, 12.125}, {&sand, 7.0}}},
        {{QStringLiteral("Clay: lots")}, {{&clay, 12.125}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
        // Each case starts from the same two capacities, because the results for unreadable
        // numbers depend on what was stored before.
        InTransaction([&] {
            truck.SetProperty("capacities", domain::HaulResource::CapacityMap{{&clay, 12.125}, {&sand, 7.0}});
        });
        InTransaction([&] { data.textListSetter(truck, c.lines); });
        EXPECT_EQ(truck.GetPropertyValue<domain::HaulResource::CapacityMap>("capacities", {}), c.expected);
    }
}

TEST_F(MultiOptionAccessorTest, ReadOnlyListsAndSubdomains)
{
    domain::Material& ten = MakeMaterial("Clay 10");
    domain::Material& nine = MakeMaterial("Clay 9");
    const presentation::MaterialCoefficientMap coefficients{{&ten, 1.0}, {&nine, 0.5}};
    // The decimal sign depends on the locale, so the expected text is built with ToString. The 1
    // below has no decimals and can be written out.
    const QString half = ToString(0.5, QLocale(), QLocale::FloatingPointShortest, false);
    EXPECT_EQ(Data("materials").textListGetter(nullptr, std::any(coefficients)),
              (QStringList{"Clay 9: " + half, QStringLiteral("Clay 10: 1")}));
    EXPECT_TRUE(Data("materials").textListGetter(nullptr, std::any(std::vector<std::string>{"x"})).isEmpty());

    const std::vector<geometry::Point> square(4);
    // Points are not listed one by one: the single line is their count, and an empty centerline
    // still gives "0".
    EXPECT_EQ(Data("polygon").textListGetter(nullptr, std::any(square)), QStringList{QStringLiteral("4")});
    EXPECT_EQ(Data("centerline").textListGetter(nullptr, std::any(std::map<double, geometry::Point>())),
              QStringList{QStringLiteral("0")});

    // Shown by getters without setters, so the pane cannot edit them.
    auto& location = Make<domain::Location>();
    // Starts as true, so the false expected below can only have been set by the call.
    bool editable = true;
    GetPropertyValue(location, QStringLiteral("polygon"), &editable);
    EXPECT_FALSE(editable);

    presentation::TileMap* tiles = nullptr;
    InTransaction([&] {
        tiles = new presentation::TileMap(*GetSettings()->mapViewSettings());
        tiles->NotifyCreated();
    });
    const auto& subdomains = Data("subdomains");
    // The empty line in the middle is kept as an entry of its own, whereas the lists of object
    // names skip empty lines.
    InTransaction([&] { subdomains.textListSetter(*tiles, {QStringLiteral("a"), QString(), QStringLiteral("ü")}); });
    // Text is stored as UTF-8, so "ü" becomes the two bytes c3 bc.
    EXPECT_EQ(tiles->subdomains(), (std::vector<std::string>{"a", "", "\xc3\xbc"}));
    EXPECT_EQ(subdomains.textListGetter(tiles, tiles->GetPropertyValue("subdomains")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("ü")}));
    // An empty list clears the subdomains; it is not taken as "no change".
    InTransaction([&] { subdomains.textListSetter(*tiles, {}); });
    EXPECT_TRUE(tiles->subdomains().empty());
}

}  // namespace
}  // namespace mw::gui

