/*
 * Checks how cell values of many types turn into text with ToString and back with FromString, and
 * how QVariant's own conversions serve the same types. When reading, a prototype value picks the
 * target type and supplies the fields that the text cannot carry, such as options or a calendar;
 * an explicit type id does the first job when there is no prototype. Text that cannot be read
 * mostly yields a neutral value, while types without a text form fail a check or give an invalid
 * variant. Tests that need real objects make them in the fixture's project.
 */
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "date/Exception.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"

namespace mw::gui {
namespace {

class CustomTypesTest : public test::GuiTest {
protected:
    // A task is built under a parent task, other classes directly from the project. The choice is
    // made at compile time, so T needs just the constructor of its own branch.
    template <class T>
    T& Make(const std::string& name)
    {
        T* object = nullptr;
        InTransaction([&] {
            if constexpr (std::is_same_v<T, domain::Task>) {
                object = new domain::Task(*Project().rootTask());
            } else {
                object = new T(Project());
            }
            object->NotifyCreated();
            object->name.Set(name);
        });
        return *object;
    }
};

// The defaults leave decimals at -1 and the unit empty, so a case that gives neither shows how the
// number's type alone shapes the text.
NumberItem MakeNumber(std::optional<double> value, int type, int decimals = -1, const char* unit = "")
{
    NumberItem item;
    item.value = value;
    item.type = type;
    item.decimals = decimals;
    item.unit = QString::fromUtf8(unit);
    return item;
}

TEST_F(CustomTypesTest, CellTextsOfEveryKind)
{
    const OptionItem::StringMap options{{1, QStringLiteral("a")}};
    // A plain double is rounded to a whole number, 2.5 to "3", while a NumberItem follows its type
    // and decimals: 0.256 with type 2 gives "26%". Unset dates, optionals and numbers give an
    // empty text, as does an option value missing from its map. With 1 as the third field of an
    // OptionItem the typed text wins over the label "Two". The selected entries of a
    // MultiOptionItem come out in natural order, ignoring case, and not by key: alpha (3), Beta 9
    // (2), beta 10 (1).
    const struct {
        QVariant value;
        const char* expected;
    } cases[] = {
        {QVariant(), ""},
        {QVariant(true), "Yes"},
        {QVariant(false), "No"},
        {QVariant::fromValue(std::optional<bool>()), ""},
        {QVariant::fromValue(std::optional<bool>(false)), "No"},
        {QVariant(2.5), "3"},
        {QVariant(QStringList{"a", "b"}), "a; b"},
        {QVariant(QColor(255, 0, 0)), "red"},
        {QVariant(QFont(QStringLiteral("DejaVu Sans"))), "DejaVu Sans"},
        {QVariant::fromValue(date::Date(2024, 5, 3, 7)), "5/3/24 7:00 AM"},
        {QVariant::fromValue(date::Date()), ""},
        {QVariant::fromValue(boost::posix_time::ptime(boost::gregorian::date(2024, 5, 3))), "5/3/24 12:00 AM"},
        {QVariant::fromValue(WorkDateItem{date::Date(2024, 5, 3), nullptr, NoAdjustment, "yyyy-MM-dd", {}, false}),
         "2024-05-03"},
        {QVariant::fromValue(date::TimeDuration(date::Hours(48))), "2 days"},
        {QVariant::fromValue(date::Hours(48).GetDuration()), "2 days"},
        {QVariant::fromValue(TimeItem{date::Minutes(450)}), "7:30 AM"},
        {QVariant::fromValue(HierarchyItem{QStringLiteral("Root"), 1, true, false}), "Root"},
        {QVariant::fromValue(SymbolItem{QStringLiteral("▲")}), "▲"},
        {QVariant::fromValue(OptionItem{2, {{2, QStringLiteral("Two")}}, 0, {}}), "Two"},
        {QVariant::fromValue(OptionItem{3, {{2, QStringLiteral("Two")}}, 0, {}}), ""},
        {QVariant::fromValue(OptionItem{2, {{2, QStringLiteral("Two")}}, 1, QStringLiteral("typed")}), "typed"},
        {QVariant::fromValue(MakeNumber(std::nullopt, 0)), ""},
        {QVariant::fromValue(MakeNumber(2.25, 0, 1)), "2.3"},
        {QVariant::fromValue(MakeNumber(0.256, 2)), "26%"},
        {QVariant::fromValue(MakeNumber(7.6, 4)), "8"},
        {QVariant::fromValue(MakeNumber(12.5, 6, 1, "m³")), "12.5 m³"},
        {QVariant::fromValue(
             MultiOptionItem{{}, {}, {{1, QStringLiteral("beta 10")}, {2, QStringLiteral("Beta 9")}, {3, "alpha"}}}),
         "alpha; Beta 9; beta 10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToString(c.value), QString::fromUtf8(c.expected)) << c.value.typeName() << " " << c.expected;
    }
    // With an options map an integer is shown by its label; 3 has none, so the text is empty and
    // not "3".
    EXPECT_EQ(ToString(QVariant(3), QLocale(), options), QString());
    EXPECT_EQ(ToString(QVariant(1), QLocale(), options), QStringLiteral("a"));
    // Integers are written without group separators, even in a locale that has them.
    EXPECT_EQ(ToString(QVariant(1234567), QLocale(QLocale::German)), QStringLiteral("1234567"));
}

TEST_F(CustomTypesTest, FailedChecksForTypesWithoutText)
{
    // A type without a text form fails a check instead of giving an empty cell, which would look
    // like a missing value.
    EXPECT_EQ(mw::test::ErrorOf([] { ToString(QVariant(QSize(1, 1))); }), "false");
    EXPECT_EQ(mw::test::ErrorOf([] { ToString(QVariant::fromValue(OptionItem{0, {}, 2, {}})); }), "false");
    // The number has a value on purpose: the type 0 number without one gives an empty text in the
    // table above.
    EXPECT_EQ(mw::test::ErrorOf([] { ToString(QVariant::fromValue(MakeNumber(1.0, 8))); }), "false");
}

TEST_F(CustomTypesTest, ObjectReferenceTexts)
{
    domain::Task& task = Make<domain::Task>("Cut 1");
    const QVariant cell = MakeObjectItemVariant(&task);
    EXPECT_EQ(ToString(cell), QStringLiteral("Cut 1"));
    // The cell itself stays unchanged; its text differs from here on because the task it refers to
    // is gone.
    InTransaction([&] { task.Destroy(); });
    EXPECT_EQ(ToString(cell), QStringLiteral("(None)"));
    // The last argument replaces "(None)" for a reference that leads to no object.
    EXPECT_EQ(ToString(cell, QLocale(), {}, nullptr, QStringLiteral("All")), QStringLiteral("All"));
    ObjectItem withText = cell.value<ObjectItem>();
    // A text stored in the item goes before both "(None)" and the caller's replacement.
    withText.text = QStringLiteral("Removed task");
    EXPECT_EQ(ToString(QVariant::fromValue(withText), QLocale(), {}, nullptr, QStringLiteral("All")),
              QStringLiteral("Removed task"));
}

TEST_F(CustomTypesTest, ConvertersServeQVariantsOwnConversions)
{
    EXPECT_DOUBLE_EQ(QVariant::fromValue(MakeNumber(std::nullopt, 0)).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(QVariant::fromValue(MakeNumber(4.5, 0)).toDouble(), 4.5);
    const QDateTime utc = QVariant::fromValue(date::Date(2024, 5, 3, 7)).toDateTime();
    EXPECT_EQ(utc, QDateTime(QDate(2024, 5, 3), QTime(7, 0), Qt::UTC));
    // QDateTime compares points in time, so the equality above would also hold for the same moment
    // in another time zone; the time spec needs its own check.
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_FALSE(QVariant::fromValue(date::Date()).toDateTime().isValid());
    EXPECT_EQ(QVariant::fromValue(HierarchyItem{QStringLiteral("Root"), 0, false, false}).toString(),
              QStringLiteral("Root"));
    // canConvert asks whether a conversion is registered for the type, so an item without a date
    // will do.
    EXPECT_TRUE(QVariant::fromValue(WorkDateItem{}).canConvert<QDateTime>());
    // Registering again changes nothing.
    RegisterMetaTypes();
    EXPECT_EQ(QVariant::fromValue(SymbolItem{QStringLiteral("x")}).toString(), QStringLiteral("x"));
}

TEST_F(CustomTypesTest, ReadingTextsIntoTypes)
{
    // Neither the prototype nor a type id names a target here, so the result is an invalid
    // variant.
    EXPECT_FALSE(FromString(QStringLiteral("x"), QVariant()).isValid());
    EXPECT_EQ(FromString(QStringLiteral("YES"), QVariant(false)), QVariant(true));
    // For a plain bool, whatever is not one of the true words reads as false; "y" is not one of
    // them.
    EXPECT_EQ(FromString(QStringLiteral("y"), QVariant(true)), QVariant(false));
    // Text that is no number reads as 0 and raises no error, so callers cannot tell "abc" from "0"
    // by the result.
    EXPECT_EQ(FromString(QStringLiteral("abc"), QVariant(1)), QVariant(0));
    EXPECT_EQ(FromString(QStringLiteral("abc"), QVariant(1.0)), QVariant(0.0));
    // The type id stands in for the missing prototype, and the comma is taken as a decimal
    // separator.
    EXPECT_EQ(FromString(QStringLiteral("2,5"), QVariant(), QMetaType::Double), QVariant(2.5));
    EXPECT_EQ(FromString(QStringLiteral("a; b"), QVariant(QStringList())), QVariant(QStringList{"a", "b"}));
    EXPECT_EQ(FromString(QStringLiteral("2024-05-03"), QVariant(QDate())), QVariant(QDate(2024, 5, 3)));
    EXPECT_EQ(FromString(QStringLiteral("7:30"), QVariant(QTime())), QVariant(QTime(7, 30)));
    EXPECT_EQ(FromString(QStringLiteral("#123456"), QVariant(QColor())).value<QColor>(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(FromString(QStringLiteral("DejaVu Serif"), QVariant(QFont())).value<QFont>().family(),
              QStringLiteral("DejaVu Serif"));
    // An optional bool has a third state, so an unknown word becomes empty here, where a plain
    // bool would become false. The old value true is not kept.
    EXPECT_EQ(FromString(QStringLiteral("maybe"), QVariant::fromValue(std::optional<bool>(true)))
                  .value<std::optional<bool>>(),
              std::nullopt);
    EXPECT_EQ(FromString(QStringLiteral("no"), QVariant::fromValue(std::optional<bool>())).value<std::optional<bool>>(),
              std::optional<bool>(false));
    // Without a calendar a day counts 24 hours; compare the work duration in the next test, where
    // a day follows the calendar.
    EXPECT_EQ(FromString(QStringLiteral("1d"), QVariant::fromValue(date::TimeDuration())).value<date::TimeDuration>(),
              date::Hours(24));
    EXPECT_EQ(FromString(QStringLiteral("2024-05-03"), QVariant::fromValue(boost::posix_time::ptime()))
                  .value<boost::posix_time::ptime>(),
              date::Date(2024, 5, 3).GetTime());
    // Symbols can be shown but not read back, so the result is invalid.
    EXPECT_FALSE(FromString(QStringLiteral("x"), QVariant::fromValue(SymbolItem{})).isValid());
    // A date outside the supported years is the date's error, passed on.
    EXPECT_THROW(FromString(QStringLiteral("2150-01-01"), QVariant::fromValue(date::Date())), date::Exception);
}

TEST_F(CustomTypesTest, ReadingKeepsThePrototypesFields)
{
    const OptionItem options{1, {{1, QStringLiteral("Same")}, {4, QStringLiteral("Same")}, {7, "Other"}}, 0, {}};
    // Keys 1 and 4 share the label; the result is 4, the higher one, although the prototype held
    // 1.
    EXPECT_EQ(FromString(QStringLiteral("Same"), QVariant::fromValue(options)).value<OptionItem>().value, 4);
    // Labels of single options are matched with their case, so "same" finds nothing. The value
    // becomes -1 and the options stay, which leaves a usable item with an empty text.
    const OptionItem unknown = FromString(QStringLiteral("same"), QVariant::fromValue(options)).value<OptionItem>();
    EXPECT_EQ(unknown.value, -1);
    EXPECT_EQ(unknown.options, options.options);
    EXPECT_EQ(ToString(QVariant::fromValue(unknown)), QString());

    const HierarchyItem row{QStringLiteral("Old"), 3, true, true};
    // The text replaces the name alone; the other three fields come from the prototype.
    const HierarchyItem renamed = FromString(QStringLiteral("New"), QVariant::fromValue(row)).value<HierarchyItem>();
    EXPECT_EQ(renamed, (HierarchyItem{QStringLiteral("New"), 3, true, true}));

    const domain::Calendar& calendar = MakeCalendar(7, 16, 9, 45, 180, 2160);
    // The typed text has no time of day. With EndOfWork the calendar fills it in, so May 3 becomes
    // 16:00 on that day and not midnight.
    const WorkDateItem finish{date::Date(), &calendar, EndOfWork, QString(), {}, false};
    const WorkDateItem typed = FromString(QStringLiteral("2024-05-03"), QVariant::fromValue(finish)).value<WorkDateItem>();
    EXPECT_EQ(typed.date, date::Date(2024, 5, 3, 16));
    EXPECT_EQ(typed.calendar, &calendar);
    const WorkTimeDurationItem length{date::TimeDuration(), &calendar};
    // A bare "1" is one day of this calendar, 9 hours long, not 24.
    EXPECT_EQ(FromString(QStringLiteral("1"), QVariant::fromValue(length)).value<WorkTimeDurationItem>().duration,
              date::Hours(9));

    const MultiOptionItem choices{domain::Task::GetStaticClassId(),
                                  {{1, QStringLiteral("Rock")}, {2, QStringLiteral("Sand")}, {3, "Clay"}},
                                  {{3, "Clay"}}};
    // "sand" finds Sand in spite of its case, and "Rock (m3)" finds Rock in spite of the addition
    // in brackets. Gravel matches no option and is dropped, and the former selection Clay is
    // replaced, not extended. The selected map keeps the words as typed under the keys of the
    // matched options.
    const MultiOptionItem picked =
        FromString(QStringLiteral("sand; Rock (m3); Gravel"), QVariant::fromValue(choices)).value<MultiOptionItem>();
    EXPECT_EQ(picked.classId, choices.classId);
    EXPECT_EQ(picked.options, choices.options);
    EXPECT_EQ(picked.selected, (OptionItem::StringMap{{1, QStringLiteral("Rock (m3)")}, {2, QStringLiteral("sand")}}));
}

TEST_F(CustomTypesTest, NumbersFromTextByKindOrGuessed)
{
    // With a prototype its type decides: "25%" with type 2 gives 0.25, and a typed unit replaces
    // the prototype's m3. Without one the type is guessed from the text: a bare number gives 0, a
    // per cent sign 2, anything with further words 6. Empty text reads as 0.0 and does not keep
    // the prototype's 5.0.
    const struct {
        const char* text;
        std::optional<NumberItem> prototype;
        int type;
        double value;
        const char* unit;
    } cases[] = {
        {"", MakeNumber(5.0, 0), 0, 0.0, ""},
        {"2.5", MakeNumber(std::nullopt, 1), 1, 2.5, ""},
        {"25%", MakeNumber(std::nullopt, 2), 2, 0.25, ""},
        {"12", MakeNumber(std::nullopt, 5), 5, 12.0, ""},
        {"3 t/m³", MakeNumber(std::nullopt, 6, 1, "m3"), 6, 3.0, "t/m³"},
        {"7", std::nullopt, 0, 7.0, ""},
        {"40 %", std::nullopt, 2, 0.4, ""},
        {"12 m3", std::nullopt, 6, 12.0, "m3"},
        {"words words", std::nullopt, 6, 0.0, ""},
    };
    for (const auto& c : cases) {
        const QVariant prototype = c.prototype ? QVariant::fromValue(*c.prototype) : QVariant();
        // The type id is passed in all cases, because an empty prototype variant names no type.
        const NumberItem read =
            FromString(QString::fromUtf8(c.text), prototype, qMetaTypeId<NumberItem>()).value<NumberItem>();
        // The value is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(read.value.has_value()) << c.text;
        EXPECT_EQ(read.type, c.type) << c.text;
        EXPECT_DOUBLE_EQ(*read.value, c.value) << c.text;
        EXPECT_EQ(read.unit, QString::fromUtf8(c.unit)) << c.text;
    }
}

TEST_F(CustomTypesTest, ObjectsFromTextPreferThePrototypesClass)
{
    domain::Task& task = Make<domain::Task>("Shared");
    domain::Location& location = Make<domain::Location>("Shared");
    const auto read = [](const QString& text, const serialization::ClassIdType& classId) {
        // Flags and text are set to values that differ from the expected ones, so that carrying
        // them over would show up in the checks.
        ObjectItem prototype;
        prototype.classId = classId;
        prototype.flags = 1;
        prototype.text = QStringLiteral("kept?");
        return FromString(text, QVariant::fromValue(prototype)).value<ObjectItem>();
    };
    EXPECT_EQ(read(QStringLiteral("Shared"), domain::Task::GetStaticClassId()).objectId, task.GetObjectId());
    EXPECT_EQ(read(QStringLiteral("Shared"), domain::Location::GetStaticClassId()).objectId, location.GetObjectId());
    // The project's class fits neither object, so the name alone decides, and either of the two is
    // a valid answer.
    const ObjectItem otherClass = read(QStringLiteral("Shared"), Project().GetClassId());
    EXPECT_TRUE(otherClass.objectId == task.GetObjectId() || otherClass.objectId == location.GetObjectId());
    // The prototype's flags and text are not carried over.
    EXPECT_EQ(otherClass.flags, 3);
    EXPECT_TRUE(otherClass.text.isEmpty());
    // An unknown name still gives an item, with a nil id and the same flags as a found one.
    const ObjectItem none = read(QStringLiteral("Nobody"), domain::Task::GetStaticClassId());
    EXPECT_TRUE(none.objectId.is_nil());
    EXPECT_EQ(none.flags, 3);
}

TEST(CustomTypesWordsTest, TrueFalseWordsAndNumericTypes)
{
    for (const char* word : {"1", "true", "TRUE", "yes", "YES", "Yes"}) {
        EXPECT_TRUE(IsTrueText(QString::fromUtf8(word))) << word;
    }
    // Single letters are not accepted, and a number other than 1 does not count as true.
    for (const char* word : {"y", "2", "", "no"}) {
        EXPECT_FALSE(IsTrueText(QString::fromUtf8(word))) << word;
    }
    for (const char* word : {"0", "False", "no", "NO"}) {
        EXPECT_TRUE(IsFalseText(QString::fromUtf8(word))) << word;
    }
    EXPECT_FALSE(IsFalseText(QStringLiteral("n")));
    // Dates and durations count as numeric along with the plain numbers, whereas QTime in the list
    // below does not.
    for (const int type : {int(QMetaType::Int), int(QMetaType::Double), int(QMetaType::QDate),
                           int(QMetaType::QDateTime), qMetaTypeId<date::Date>(), qMetaTypeId<NumberItem>(),
                           qMetaTypeId<WorkDateItem>(), qMetaTypeId<boost::posix_time::time_duration>()}) {
        EXPECT_TRUE(IsNumericType(type)) << type;
    }
    for (const int type : {int(QMetaType::QString), int(QMetaType::Bool), qMetaTypeId<ObjectItem>(),
                           qMetaTypeId<OptionItem>(), int(QMetaType::QTime)}) {
        EXPECT_FALSE(IsNumericType(type)) << type;
    }
}

}  // namespace
}  // namespace mw::gui
