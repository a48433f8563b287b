/*
 * Checks the PropertyManager, which holds the display text, category, format and options of
 * property names and the presentation defaults of classes. The registration tests fill an empty
 * manager of their own through PropertyManagerTestAccess, so they can provoke errors without
 * touching shared data. The other tests read the shared instance and pin down its contents: lookup
 * by path, sort order, option texts, row counts and defaults. The tests of the list getters and
 * setters also write to real objects, inside transactions.
 */
#include <any>
#include <cstring>
#include <string>
#include <typeindex>
#include <vector>

#include <QLocale>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "date/DateTypes.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyManager.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/Color.h"
#include "serialization/HistoryManager.h"

namespace mw::gui {

/// Reaches the construction steps, which only the constructor runs otherwise.
struct PropertyManagerTestAccess {
    // Gives a manager without any rows, so registration numbers start at 0 and the counts in the
    // tests are exact.
    static PropertyManager MakeEmpty() { return PropertyManager(true); }
    static void Add(PropertyManager& manager, const char* name, const char* text, PropertyManager::Category category)
    {
        manager.AddProperty(QString::fromLatin1(name), QString::fromLatin1(text), category);
    }
    // The class T is named by the caller and U is deduced from the value, so the literal decides
    // the stored type: 3 registers an int and 2.5 a double.
    template <class T, class U>
    static void AddPresentation(PropertyManager& manager, const char* name, const char* text, const U& value,
                                PropertyManager::Category category)
    {
        manager.AddPresentationProperty<T, U>(QString::fromLatin1(name), QString::fromLatin1(text), value, category);
    }
    // Counts names with a text. A presentation name shared by several classes counts once.
    static std::size_t Count(const PropertyManager& manager) { return manager.m_properties.size(); }
};

namespace {

using Category = PropertyManager::Category;
using Access = PropertyManagerTestAccess;

// Returns the shared instance as const, which keeps these tests from adding rows to it.
const PropertyManager& Manager()
{
    return PropertyManager::GetInstance();
}

using test::What;

class PropertyManagerTest : public test::GuiTest {};

TEST(PropertyRegistrationTest, ARepeatedNameMustKeepItsTextAndCategory)
{
    PropertyManager manager = Access::MakeEmpty();
    Access::Add(manager, "first", "First", Category::General);
    Access::Add(manager, "second", "Second", Category::General);
    // Repeating a row with the same text and category is accepted and changes nothing: the count
    // stays at 2 and "first" keeps its place 0.
    Access::Add(manager, "first", "First", Category::General);
    EXPECT_EQ(Access::Count(manager), 2u);
    EXPECT_EQ(manager.FindPropertyText(QStringLiteral("first"))->order, 0);
    EXPECT_EQ(manager.FindPropertyText(QStringLiteral("second"))->order, 1);
    // A different text or a different category is enough to be refused. Both are tried alone, so
    // neither check can hide behind the other.
    EXPECT_EQ(What([&] { Access::Add(manager, "first", "Other", Category::General); }),
              "property data already exists");
    EXPECT_EQ(What([&] { Access::Add(manager, "first", "First", Category::Schedule); }),
              "property data already exists");
    EXPECT_EQ(manager.FindPropertyText(QStringLiteral("first"))->text, QStringLiteral("First"));
    Access::Add(manager, "third", "Third", Category::Float);
    // Gets 2, the next free number. The repeated and refused additions in between must not use one
    // up.
    EXPECT_EQ(manager.FindPropertyText(QStringLiteral("third"))->order, 2);
}

TEST(PropertyRegistrationTest, PresentationRecordsArePerClass)
{
    PropertyManager manager = Access::MakeEmpty();
    Access::AddPresentation<domain::Location>(manager, "size", "Size", 3, Category::Presentation);
    Access::AddPresentation<domain::Task>(manager, "size", "Size", 2.5, Category::Presentation);
    // Two classes share one text row for "size", while their records stay apart and may even
    // differ in type, int for one and double for the other.
    EXPECT_EQ(Access::Count(manager), 1u);
    const auto* locations = manager.FindPresentationProperties(domain::Location::GetStaticClassId());
    const auto* tasks = manager.FindPresentationProperties(domain::Task::GetStaticClassId());
    ASSERT_TRUE(locations && tasks);
    const auto& record = locations->at(QStringLiteral("size"));
    EXPECT_EQ(record.name, "size");
    EXPECT_EQ(*record.type, typeid(int));
    EXPECT_TRUE(record.classId.is_nil());
    EXPECT_FALSE(record.isEnum);
    EXPECT_TRUE(record.isReadOnly);
    EXPECT_EQ(std::any_cast<int>(record.defaultValue), 3);
    // The default keeps the type it was registered with. std::any_cast does not convert, so an int
    // default cannot be read as a double.
    EXPECT_THROW((void)std::any_cast<double>(record.defaultValue), std::bad_any_cast);
    EXPECT_EQ(std::any_cast<double>(tasks->at(QStringLiteral("size")).defaultValue), 2.5);
    // Names are case-sensitive in the records.
    EXPECT_EQ(locations->count(QStringLiteral("Size")), 0u);

    // Stricter than for text rows: a second record for the same class and name is refused even
    // with the same text and category. The stored default stays 3 and does not become 7.
    EXPECT_EQ(What([&] {
                  Access::AddPresentation<domain::Location>(manager, "size", "Size", 7, Category::Presentation);
              }),
              "presentation property data already exists");
    EXPECT_EQ(std::any_cast<int>(locations->at(QStringLiteral("size")).defaultValue), 3);

    // Here the class is new but the text contradicts the shared row. The refusal must come before
    // anything is kept for the class, so the lookup afterwards finds no table at all.
    EXPECT_EQ(What([&] {
                  Access::AddPresentation<domain::Material>(manager, "size", "Other", 1, Category::Presentation);
              }),
              "property data already exists");
    EXPECT_EQ(manager.FindPresentationProperties(domain::Material::GetStaticClassId()), nullptr);
}

TEST_F(PropertyManagerTest, FindPropertyTextDropsTheUnitSuffixAndThePath)
{
    const auto* startTime = Manager().FindPropertyText(QStringLiteral("startTime"));
    ASSERT_NE(startTime, nullptr);
    // Pointers are compared, so these spellings must lead to the very same row. "a.b.startTime_u"
    // is cut to its last step, startTime_u, and then loses the suffix.
    for (const char* name : {"startTime_u", "task.startTime", "a.b.startTime_u"}) {
        EXPECT_EQ(Manager().FindPropertyText(QString::fromLatin1(name)), startTime) << name;
    }
    // The lookup does not guess: "_u" and "task." leave an empty name, "custom/" is not a path
    // step that gets dropped, case counts, and the last step decides even when an earlier one is
    // known.
    for (const char* name : {"_u", "task.", "custom/startTime", "StartTime", "startTime.nothing"}) {
        EXPECT_EQ(Manager().FindPropertyText(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(PropertyManagerTest, PropertyNamesSortByRegistrationThenCustomByCodeUnits)
{
    // The input order differs from the expected one, so leaving the list as it is would fail.
    // Capital B sorts before small b because its code unit is lower, 0x42 against 0x62.
    std::vector<QString> names = {QStringLiteral("custom/b"), QStringLiteral("name"), QStringLiteral("custom/B"),
                                  QStringLiteral("delay"), QStringLiteral("zzz"), QStringLiteral("id")};
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return PropertyNameLess(a, b); });
    // "delay" is the first row registered, "id" comes after the presentation rows, and the
    // texts ("Delay", "ID", "Name") play no part.
    const std::vector<QString> expected = {QStringLiteral("delay"), QStringLiteral("id"), QStringLiteral("name"),
                                           QStringLiteral("custom/B"), QStringLiteral("custom/b"),
                                           QStringLiteral("zzz")};
    EXPECT_EQ(names, expected);
    // Neither name is less than the other, since both lead to the same row. A sorted container
    // using this comparison would therefore treat them as one key, and a stable sort keeps their
    // input order.
    EXPECT_FALSE(PropertyNameLess(QStringLiteral("quantity"), QStringLiteral("quantity_u")));
    EXPECT_FALSE(PropertyNameLess(QStringLiteral("quantity_u"), QStringLiteral("quantity")));
    // The comparison for UTF-8 strings must give the same order as the one for QString: registered
    // names by their row, custom names after them.
    std::vector<std::string> utf8 = {"custom/x", "startTime", "delay"};
    std::sort(utf8.begin(), utf8.end(), PropertyNameLessUtf8());
    EXPECT_EQ(utf8, (std::vector<std::string>{"delay", "startTime", "custom/x"}));
}

TEST_F(PropertyManagerTest, CustomNamesAndCategories)
{
    // The two helpers undo one another, and the space in the name is kept.
    EXPECT_EQ(GetCustomPropertyName(MakeCustomPropertyName(QStringLiteral("Soil class"))),
              QStringLiteral("Soil class"));
    EXPECT_TRUE(IsCustomPropertyName(QStringLiteral("custom/x")));
    EXPECT_FALSE(IsCustomPropertyName(QStringLiteral("Custom/x")));
    EXPECT_EQ(Manager().GetCategoryString(Category::MapView), QStringLiteral("Map View"));
    EXPECT_EQ(Manager().GetCategoryString(Category::General), QStringLiteral("General"));
    // Values that are no real category raise an error and do not return an empty text, including a
    // number outside the enumeration.
    for (const Category category : {Category::Invalid, Category::Max, static_cast<Category>(42)}) {
        EXPECT_EQ(What([&] { (void)Manager().GetCategoryString(category); }), "false");
    }
    const auto mapView = presentation::MapViewSettings::GetStaticClassId();
    // Hiding depends on the class: the map view settings hide Custom and Advanced but not
    // Presentation.
    EXPECT_TRUE(Manager().IsCategoryHidden(mapView, Category::Custom));
    EXPECT_TRUE(Manager().IsCategoryHidden(mapView, Category::Advanced));
    EXPECT_FALSE(Manager().IsCategoryHidden(mapView, Category::Presentation));
    // Runs over plain numbers to cover the whole range, with the ends included, without naming the
    // categories. A task hides none of them.
    for (int category = -1; category <= 19; ++category) {
        EXPECT_FALSE(Manager().IsCategoryHidden(domain::Task::GetStaticClassId(), static_cast<Category>(category)));
    }
}

TEST_F(PropertyManagerTest, OptionTexts)
{
    // A type without option texts gives an empty map and no error.
    EXPECT_TRUE(Manager().GetOptionStrings(typeid(int)).empty());
    const auto constraints = Manager().GetOptionStrings(typeid(domain::Task::ConstraintType));
    // Nine texts with keys from -1 to 7. The map is sorted by key, so the first entry is the one
    // for no constraint.
    ASSERT_EQ(constraints.size(), 9u);
    EXPECT_EQ(constraints.begin()->first, -1);
    EXPECT_EQ(constraints.begin()->second, QStringLiteral("No constraint"));
    EXPECT_EQ(constraints.at(7), QStringLiteral("Finish no later than"));
    EXPECT_EQ(Manager().GetOptionStrings(typeid(domain::TaskStatus)).begin()->second, QStringLiteral("Unknown"));
    const auto intervals = Manager().GetOptionStrings(typeid(date::Interval));
    EXPECT_EQ(intervals.size(), 10u);
    // The type itself has no text for -1 or 10. The "Automatic" text at -1 belongs to the
    // durationResolution property and not to date::Interval.
    EXPECT_EQ(intervals.count(-1) + intervals.count(10), 0u);
    EXPECT_EQ(intervals.at(7), QStringLiteral("Half-year"));
    EXPECT_EQ(Manager().GetOptionStrings(typeid(presentation::CalendarAxisInterval)).rbegin()->first, 20);
    // Built under the tests' English default locale.
    const auto days = Manager().GetOptionStrings(typeid(date::WeekDay));
    ASSERT_EQ(days.size(), 7u);
    // Keys start with Sunday at 0, whereas Qt numbers Sunday as 7. Checking 0, 1 and 6 catches a
    // list shifted by one day.
    EXPECT_EQ(days.at(0), QStringLiteral("Sunday"));
    EXPECT_EQ(days.at(1), QStringLiteral("Monday"));
    EXPECT_EQ(days.at(6), QStringLiteral("Saturday"));
    EXPECT_EQ(Manager().GetOptionStrings(typeid(domain::Location::Direction)).at(1),
              QStringLiteral("Low station to high station"));
}

TEST_F(PropertyManagerTest, CatalogueRows)
{
    struct Row {
        const char* key;
        const char* text;
        Category category;
        int formatKind;
        int dateKind;
    };
    // A sample from the groups of the catalogue, including rows whose text cannot be derived from
    // the key, such as "data" shown as "Size", and different keys with the same text.
    const Row rows[] = {
        {"delay", "Delay", Category::Attributes, 0, 0},
        {"opacity", "Opacity", Category::Attributes, 1, 0},
        {"imageX1", "Image X1", Category::Attributes, 2, 0},
        {"data", "Size", Category::Attributes, 0, 0},
        {"taskFilter", "Tasks", Category::Attributes, 0, 0},
        {"haulFilter", "Hauls", Category::Attributes, 0, 0},
        {"maxDistance", "Maximum haul distance", Category::Attributes, 0, 0},
        {"groundZeroStation", "Start station", Category::Attributes, 0, 0},
        {"taskParent", "Parent", Category::General, 0, 0},
        {"locationParent", "Parent", Category::General, 0, 0},
        {"startStation", "Start station", Category::Location, 0, 0},
        {"order", "Direction of work", Category::Location, 0, 0},
        {"unit", "Unit", Category::Quantity, 0, 0},
        {"startTime", "Start", Category::Schedule, 0, 1},
        {"finishTime", "Finish", Category::Schedule, 0, 2},
        {"hoursPerWorkYear", "Hours per work year", Category::Schedule, 2, 0},
        {"productionPerHour", "Production rate", Category::Resources, 0, 0},
        {"actualFinishTime", "Actual finish", Category::Actuals, 0, 2},
        {"completion", "Completion", Category::Actuals, 1, 0},
        {"durationVariance", "Duration variance", Category::Baseline, 0, 0},
        {"critical", "Critical", Category::Float, 0, 0},
        {"maximumHaulDistance", "Maximum haul distance", Category::HaulCalculation, 0, 0},
        {"haulExceptions", "Denied haul destinations", Category::HaulCalculation, 0, 0},
        {"modificationTime", "Modified", Category::Advanced, 4, 0},
        {"isDefault", "Default", Category::Advanced, 0, 0},
        {"color", "Color", Category::Presentation, 0, 0},
        {"MapView/opacity", "Map View: Opacity", Category::MapView, 1, 0},
        {"TimeLocationView/visible", "Time Location View: Visible", Category::TimeLocationView, 0, 0},
        {"MassHaulView/drawOrder", "Mass Haul View: Draw order", Category::MassHaulView, 0, 0},
        {"fontFamily", "Font family", Category::Font, 3, 0},
        {"lineMarkerSymbol", "Line marker symbol", Category::Presentation, 5, 0},
        {"durationResolution", "Duration resolution", Category::Presentation, 0, 0},
    };
    for (const Row& row : rows) {
        const auto* data = Manager().FindPropertyText(QString::fromLatin1(row.key));
        // Stops at a missing row, because the pointer is used in the lines below.
        ASSERT_NE(data, nullptr) << row.key;
        EXPECT_EQ(data->text, QString::fromUtf8(row.text)) << row.key;
        EXPECT_EQ(data->category, row.category) << row.key;
        EXPECT_EQ(data->formatKind, row.formatKind) << row.key;
        EXPECT_EQ(data->dateKind, row.dateKind) << row.key;
        // The short accessor must agree with the field of the row found by name.
        EXPECT_EQ(Manager().GetDateKind(QString::fromLatin1(row.key)), row.dateKind) << row.key;
    }
    // 219 object rows and 42 presentation names, the Attributes first, then the
    // presentation rows, then the other groups.
    EXPECT_EQ(Access::Count(Manager()), 261u);
    EXPECT_EQ(Manager().FindPropertyText(QStringLiteral("delay"))->order, 0);
    EXPECT_EQ(Manager().FindPropertyText(QStringLiteral("northBoundLatitude"))->order, 108);
    EXPECT_EQ(Manager().FindPropertyText(QStringLiteral("MapView/visible"))->order, 109);
    EXPECT_EQ(Manager().FindPropertyText(QStringLiteral("durationResolution"))->order, 150);
    EXPECT_EQ(Manager().FindPropertyText(QStringLiteral("id"))->order, 151);
    EXPECT_EQ(Manager().FindPropertyText(QStringLiteral("isDefault"))->order, 260);
    // An unknown name gives 0, the same as a property that is no date, so callers need no null
    // check.
    EXPECT_EQ(Manager().GetDateKind(QStringLiteral("nothing")), 0);
}

TEST_F(PropertyManagerTest, UnitOptionsAreInByteOrder)
{
    // The argument -1 asks for the units of all kinds. Keys are positions in the sorted list and
    // start at 0.
    const auto all = PropertyManager::MakeUnitOptions(-1);
    QStringList names;
    for (const auto& [key, name] : all) {
        names << name;
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("a cm cm2 cm3 ft ft2 ft3 ha in in2 in3 kg km km2 km3 lb m m2 m3 mi mi2 mi3 mm mm2 mm3 "
                             "t tn ton usft usft2 usft3 uston yd yd2 yd3"));
    EXPECT_EQ(all.begin()->first, 0);
    EXPECT_EQ(all.at(26), QStringLiteral("tn"));
    EXPECT_EQ(all.at(31), QStringLiteral("uston"));
    // The shorter list is numbered afresh: "m" has key 16 in the full list but 4 among the
    // lengths. A key is therefore meaningful only together with the list it came from.
    const auto lengths = PropertyManager::MakeUnitOptions(0);
    names.clear();
    for (const auto& [key, name] : lengths) {
        names << name;
    }
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("cm ft in km m mi mm usft yd"));
    EXPECT_EQ(lengths.rbegin()->first, 8);
    const auto* unit = Manager().FindPropertyText(QStringLiteral("unit"));
    ASSERT_TRUE(unit->optionsGetter);
    // The getter works without an object and with an empty value, and returns the full list.
    EXPECT_EQ(unit->optionsGetter(nullptr, {}), all);
}

TEST_F(PropertyManagerTest, CommentLinesSurviveMarkupCharacters)
{
    const auto* comment = Manager().FindPropertyText(QStringLiteral("comment"));
    ASSERT_TRUE(comment->textListGetter && comment->textListSetter);
    // Two paragraphs become one entry with a line break inside, not two entries.
    EXPECT_EQ(comment->textListGetter(nullptr, std::string("<p>a</p><p>b</p>")), QStringList{"a\nb"});
    // A value that is not a string gives an empty list instead of an error.
    EXPECT_TRUE(comment->textListGetter(nullptr, 5).isEmpty());

    domain::Task* task = nullptr;
    InTransaction([&] {
        task = new domain::Task(*Project().rootTask());
        task->NotifyCreated();
        comment->textListSetter(*task, {QStringLiteral("a"), QStringLiteral("b")});
    });
    // The setter writes one string joined with "; ", so two lines do not come back as two entries.
    EXPECT_EQ(task->comment.Get(), "a; b");
    // Typed text that looks like markup must come back exactly as typed. Neither "<" nor "&&" nor
    // the "<b>" pair may be lost or read as formatting.
    InTransaction([&] { comment->textListSetter(*task, {QStringLiteral("x < y && <b>z</b>")}); });
    EXPECT_EQ(comment->textListGetter(task, task->GetPropertyValue("comment")),
              QStringList{QStringLiteral("x < y && <b>z</b>")});
    InTransaction([&] { comment->textListSetter(*task, {}); });
    // An empty list clears the comment and does not leave the previous text in place.
    EXPECT_EQ(task->comment.Get(), "");

    // Writing back what the getter showed is no change.
    InTransaction([&] { comment->textListSetter(*task, {QStringLiteral("a & b")}); });
    // Read after the text with "&" was stored, since a character that needs special treatment is
    // the likeliest to change on the way out and back.
    const QStringList shown = comment->textListGetter(task, task->GetPropertyValue("comment"));
    InTransaction([&] {
        comment->textListSetter(*task, shown);
        // Asked inside the transaction, right after the write, so that it sees what this setter
        // call left behind.
        EXPECT_FALSE(History().IsChangesPending());
    });
}

TEST_F(PropertyManagerTest, PresentationDefaults)
{
    // A class without records is reported as a failure and gives an empty value, so the cast at
    // the caller throws instead of a null pointer being used. A missing name throws from at().
    const auto defaultOf = [](const serialization::ClassIdType& classId, const char* name) {
        const auto* records = Manager().FindPresentationProperties(classId);
        EXPECT_NE(records, nullptr);
        return records ? records->at(QString::fromUtf8(name)).defaultValue : std::any();
    };
    const auto location = domain::Location::GetStaticClassId();
    const auto project = domain::Project::GetStaticClassId();
    // The same name has a default for each class: hauls start hidden in this view, while tasks and
    // intersections start visible.
    EXPECT_FALSE(std::any_cast<bool>(defaultOf(domain::Haul::GetStaticClassId(), "MassHaulView/visible")));
    EXPECT_TRUE(std::any_cast<bool>(defaultOf(domain::Task::GetStaticClassId(), "MassHaulView/visible")));
    EXPECT_TRUE(std::any_cast<bool>(defaultOf(domain::Intersection::GetStaticClassId(), "MassHaulView/visible")));
    EXPECT_FALSE(std::any_cast<bool>(defaultOf(location, "MapView/locked")));
    EXPECT_EQ(std::any_cast<std::string>(defaultOf(location, "MapView/label")), "[name]");
    // Exact comparison works because the value is stored as the same double literal and never
    // calculated.
    EXPECT_EQ(std::any_cast<double>(defaultOf(location, "MapView/opacity")), 0.7);
    EXPECT_EQ(std::any_cast<serialization::Color>(defaultOf(location, "colorFinished")).GetValue(), 0xFF008000u);
    EXPECT_EQ(std::any_cast<int>(defaultOf(project, "durationResolution")), 3);
    // The size is counted in bytes of UTF-8, so a character such as the arrow in the next check
    // counts as three.
    EXPECT_EQ(std::any_cast<std::string>(defaultOf(project, "defaultIntersectionName")).size(), 31u);
    EXPECT_EQ(std::any_cast<std::string>(defaultOf(project, "defaultHaulName")), "[source] \xE2\x86\x92 [destination]");
    EXPECT_EQ(std::any_cast<std::string>(defaultOf(project, "defaultDependencyName")).size(), 29u);
    // A derived or unrelated class sees nothing of these.
    EXPECT_EQ(Manager().FindPresentationProperties(presentation::MapViewSettings::GetStaticClassId()), nullptr);

    const auto resolutions = Manager().FindPropertyText(QStringLiteral("durationResolution"))->options;
    // The ten texts of the interval type plus the entry at -1.
    ASSERT_EQ(resolutions.size(), 11u);
    EXPECT_EQ(resolutions.at(-1), QStringLiteral("Automatic"));
    EXPECT_EQ(resolutions.at(9), QStringLiteral("Decade"));
    const auto styles = Manager().FindPropertyText(QStringLiteral("lineStyle"))->options;
    ASSERT_EQ(styles.size(), 6u);
    EXPECT_EQ(styles.at(3), QStringLiteral("Dot"));
    EXPECT_EQ(styles.at(5), QStringLiteral("Dash dot dot"));
}

TEST_F(PropertyManagerTest, DistanceIntervalLines)
{
    const auto* data = Manager().FindPropertyText(QStringLiteral("haulDistanceCombinationIntervals"));
    ASSERT_TRUE(data->textListGetter && data->textListSetter);
    const std::any defaults = Manager()
                                  .FindPresentationProperties(domain::Project::GetStaticClassId())
                                  ->at(QStringLiteral("haulDistanceCombinationIntervals"))
                                  .defaultValue;
    // The last stored element is infinity and is shown as "...", so the list reads as open-ended.
    EXPECT_EQ(data->textListGetter(nullptr, defaults), (QStringList{"0", "500", "1000", "2000", "..."}));
    // A value that is not a list gives no lines.
    EXPECT_TRUE(data->textListGetter(nullptr, 3.0).isEmpty());
    // Elements that are not numbers are left out; fractions keep their digits although the
    // project shows no decimals, so an unedited list writes back unchanged.
    EXPECT_EQ(data->textListGetter(nullptr, std::vector<std::any>{250.5, std::string("x"), 0.125}),
              (QStringList{"250.5", "0.125"}));

    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QStringList lines;
        std::vector<double> stored;
    };
    // Lines that are not numbers are dropped. "..." stands for infinity, but only in the last
    // place: {"250", "...", "750"} keeps just 250 and 750. An empty list is stored as empty and
    // does not bring the default back.
    const Case cases[] = {
        {{"250", "x", "750", "..."}, {250, 750, inf}},
        {{"250", "...", "750"}, {250, 750}},
        {{"..."}, {inf}},
        {{}, {}},
    };
    // The setter replaces the whole list, so the cases do not depend on one another although they
    // write to the same project.
    for (const Case& test : cases) {
        InTransaction([&] { data->textListSetter(Project(), test.lines); });
        const auto stored = std::any_cast<std::vector<std::any>>(
            Project().GetPropertyValue("haulDistanceCombinationIntervals"));
        std::vector<double> numbers;
        for (const std::any& element : stored) {
            // The elements must be stored as double. An int or a string would make the cast throw.
            // Infinity equals itself, so the vectors can be compared directly.
            numbers.push_back(std::any_cast<double>(element));
        }
        EXPECT_EQ(numbers, test.stored) << test.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(PropertyManagerTest, DistanceIntervalsReadAndWriteDecimalCommas)
{
    // Sets the default locale for the whole process, before the getter and setter run, because
    // they use the locale in force when they are called.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto* data = Manager().FindPropertyText(QStringLiteral("haulDistanceCombinationIntervals"));
    // 1250.5 is written with a decimal comma but without a thousands separator, so the setter can
    // read it back. A whole number gets no decimals.
    EXPECT_EQ(data->textListGetter(nullptr, std::vector<std::any>{1250.5, 0.0}), (QStringList{"1250,5", "0"}));
    InTransaction([&] { data->textListSetter(Project(), {QStringLiteral("1250,5"), QStringLiteral("7.5")}); });
    const auto stored =
        std::any_cast<std::vector<std::any>>(Project().GetPropertyValue("haulDistanceCombinationIntervals"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(std::any_cast<double>(stored[0]), 1250.5);
    // A point that the German format does not read is taken as the decimal point.
    EXPECT_EQ(std::any_cast<double>(stored[1]), 7.5);
}

}  // namespace
}  // namespace mw::gui
