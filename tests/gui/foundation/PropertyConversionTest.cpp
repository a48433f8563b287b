/*
 * Checks the conversion between property values held in std::any and the QVariants that the GUI
 * shows and edits. Most tests describe a property by hand with Info, convert a value with Convert
 * and look at the resulting item; EditedItemsBecomePropertyValues goes the other way through
 * QVariantToPropertyValue. The form of the result depends on the declared type and also on what is
 * registered for the property's name, so the names used here matter. The remaining tests cover
 * path lookup, hidden passwords, reuse of a looked-up entry and the table of compatible types.
 */
#include <any>
#include <optional>
#include <string>

#include <boost/numeric/conversion/cast.hpp>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "date/DateTypes.h"
#include "domain/core/Quantity.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/ValueText.h"
#include "presentation/graphics/Image.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

using serialization::PropertyInfo;

// Stores the address of the type_info. That is sound for a typeid result, which lives until the
// program ends. The classId is left as it is, so a reference property has to set its own.
PropertyInfo Info(const char* name, const std::type_info& type, bool isEnum = false)
{
    PropertyInfo info;
    info.name = name;
    info.type = &type;
    info.isEnum = isEnum;
    return info;
}

// Passes no owner object as the last argument. Tests in which the owner matters call
// PropertyValueToQVariant themselves.
QVariant Convert(const PropertyInfo& info, const std::any& value)
{
    return PropertyValueToQVariant(info, value, nullptr, nullptr);
}

// Uses EXPECT because a function that returns a value cannot use ASSERT. After a wrong type the
// failure is recorded and the caller goes on with a default NumberItem.
NumberItem Number(const QVariant& variant)
{
    EXPECT_EQ(variant.metaType().id(), qMetaTypeId<NumberItem>());
    return variant.value<NumberItem>();
}

using test::What;

class PropertyConversionTest : public test::GuiTest {};

TEST_F(PropertyConversionTest, AbsentValuesTakeTheFormOfTheirType)
{
    const QVariant flag = Convert(Info("milestone", typeid(bool)), {});
    // The type id is checked before the value is read, since QVariant::value returns a default on
    // a mismatch and would look just like an absent value.
    ASSERT_EQ(flag.metaType().id(), qMetaTypeId<std::optional<bool>>());
    EXPECT_FALSE(flag.value<std::optional<bool>>().has_value());
    // A value of a type the property does not have counts as absent, not as an error.
    EXPECT_EQ(Convert(Info("milestone", typeid(bool)), std::string("yes")).metaType().id(),
              qMetaTypeId<std::optional<bool>>());
    const NumberItem integer = Number(Convert(Info("priority", typeid(int)), {}));
    EXPECT_FALSE(integer.value.has_value());
    // The kind is filled in even though there is no value, so an editor for an empty integer still
    // knows what it edits.
    EXPECT_EQ(integer.type, 4);
    const QVariant date = Convert(Info("constraintDate", typeid(date::Date)), std::string("x"));
    ASSERT_EQ(date.metaType().id(), qMetaTypeId<WorkDateItem>());
    EXPECT_FALSE(date.value<WorkDateItem>().date.IsValid());
    EXPECT_FALSE(Convert(Info("strokeColor", typeid(serialization::Color)), {}).value<QColor>().isValid());
    // A declared type without any display form gives an invalid QVariant, even when the value
    // matches it exactly.
    EXPECT_FALSE(Convert(Info("anything", typeid(std::vector<int>)), std::vector<int>{1}).isValid());
}

TEST_F(PropertyConversionTest, IntegersAreTruncatedWithARangeCheck)
{
    const PropertyInfo priority = Info("priority", typeid(int));
    EXPECT_EQ(Number(Convert(priority, 7)).value, 7.0);
    // Truncation goes towards zero and not downwards: 2.75 gives 2, and -2.75 gives -2 where
    // rounding down would give -3.
    EXPECT_EQ(Number(Convert(priority, 2.75)).value, 2.0);
    EXPECT_EQ(Number(Convert(priority, -2.75)).value, -2.0);
    // The fraction is cut off within the range check, so 2147483647.9 still fits and becomes the
    // largest int.
    EXPECT_EQ(Number(Convert(priority, 2147483647.9)).value, 2147483647.0);
    EXPECT_EQ(What([&] { Convert(priority, 3e9); }), "bad numeric conversion: positive overflow");
    // The smallest int is -2147483648. Anything above -2147483649 would truncate into range, so
    // this is the first value that is too low.
    EXPECT_EQ(What([&] { Convert(priority, -2147483649.0); }), "bad numeric conversion: negative overflow");
    // Requires only that NaN raises an error with some text, without fixing the wording.
    EXPECT_FALSE(What([&] { Convert(priority, std::nan("")); }).empty());

    // An int property with option texts shows options, -1 for no value.
    const PropertyInfo style = Info("lineStyle", typeid(int));
    // The name decides the form here: priority above is also an int and gives a NumberItem, while
    // lineStyle has registered texts and gives an OptionItem.
    const OptionItem dashed = Convert(style, 2).value<OptionItem>();
    EXPECT_EQ(dashed.value, 2);
    EXPECT_EQ(dashed.mode, 0);
    EXPECT_EQ(dashed.options.at(2), QStringLiteral("Dash"));
    EXPECT_EQ(Convert(style, {}).value<OptionItem>().value, -1);
}

TEST_F(PropertyConversionTest, DoublesTakeTheirDescriptorsFormat)
{
    struct Case {
        const char* name;
        int kind;
        int decimals;
    };
    // The name selects the format. "unknown" comes out like "distance", and a custom name comes
    // out like "x1".
    const Case cases[] = {
        {"completion", 2, 0}, {"x1", 0, -128}, {"custom/depth", 0, -128}, {"distance", 0, -1}, {"unknown", 0, -1}};
    for (const Case& test : cases) {
        // The value 0.25 is exact in binary, so it can be compared directly. For "completion" it
        // must stay 0.25 although no decimals are shown: the format does not round the value.
        const NumberItem item = Number(Convert(Info(test.name, typeid(double)), 0.25));
        EXPECT_EQ(item.value, 0.25) << test.name;
        EXPECT_EQ(item.type, test.kind) << test.name;
        EXPECT_EQ(item.decimals, test.decimals) << test.name;
        EXPECT_FALSE(item.optional) << test.name;
    }
    EXPECT_EQ(Number(Convert(Info("distance", typeid(double)), domain::Quantity(4.5, "m"))).value, 4.5);
    // A default Quantity has no number to give, so the item is empty and does not show 0.
    EXPECT_FALSE(Number(Convert(Info("distance", typeid(double)), domain::Quantity())).value.has_value());
    // The pairs count both ways: an optional stands for its plain type and the reverse.
    EXPECT_EQ(Number(Convert(Info("distance", typeid(double)), std::optional<double>(1.5))).value, 1.5);
    EXPECT_FALSE(Number(Convert(Info("distance", typeid(double)), std::optional<double>())).value.has_value());
    EXPECT_EQ(Number(Convert(Info("maximumHaulDistance", typeid(std::optional<double>)), 1.5)).value, 1.5);
    const NumberItem nullable = Number(Convert(Info("maximumHaulDistance", typeid(std::optional<double>)),
                                               std::optional<double>()));
    // The optional flag follows the declared type and not the value. The doubles in the table
    // above report false.
    EXPECT_TRUE(nullable.optional);
    EXPECT_FALSE(nullable.value.has_value());
    // A quantity property keeps the unit beside the number. Kind 6 is also what the reverse
    // conversion turns back into a Quantity.
    const NumberItem quantity = Number(Convert(Info("quantity_u", typeid(domain::Quantity)), domain::Quantity(3, "m3")));
    EXPECT_EQ(quantity.type, 6);
    EXPECT_EQ(quantity.unit, QStringLiteral("m3"));
    EXPECT_EQ(quantity.value, 3.0);
}

TEST_F(PropertyConversionTest, TextsFontsSymbolsAndOptions)
{
    // The value is a plain string, but the name fontFamily makes it a QFont. The way back must
    // give the family name again and not a description of the font.
    const QVariant font = Convert(Info("fontFamily", typeid(std::string)), std::string("Serif"));
    ASSERT_EQ(font.metaType().id(), QMetaType::QFont);
    EXPECT_EQ(font.value<QFont>().family(), QStringLiteral("Serif"));
    EXPECT_EQ(std::any_cast<std::string>(QVariantToPropertyValue(font)), "Serif");
    const QVariant symbol = Convert(Info("lineMarkerSymbol", typeid(std::string)), std::string("x"));
    ASSERT_EQ(symbol.metaType().id(), qMetaTypeId<SymbolItem>());
    EXPECT_EQ(symbol.value<SymbolItem>().symbol, QStringLiteral("x"));
    const OptionItem unit = Convert(Info("unit", typeid(std::string)), std::string("m3")).value<OptionItem>();
    // In mode 1 the text is the value and the options are suggestions. The reverse conversion
    // reads the text for this mode.
    EXPECT_EQ(unit.mode, 1);
    EXPECT_EQ(unit.text, QStringLiteral("m3"));
    EXPECT_EQ(unit.options.size(), 35u);
    EXPECT_EQ(Convert(Info("name", typeid(std::string)), std::string("Cut 1")).toString(), QStringLiteral("Cut 1"));
    // A name that has no registered text must still show its string unchanged.
    EXPECT_EQ(Convert(Info("noDescriptor", typeid(std::string)), std::string("a")).toString(), QStringLiteral("a"));
}

TEST_F(PropertyConversionTest, ReferencesAndEnumerations)
{
    PropertyInfo location = Info("location", typeid(domain::Location*));
    location.classId = domain::Location::GetStaticClassId();
    // The cast matters: std::any remembers the static type it was given, so a bare nullptr or a
    // Project pointer would be a different type from StateObject*.
    const ObjectItem none = Convert(location, static_cast<serialization::StateObject*>(nullptr)).value<ObjectItem>();
    EXPECT_TRUE(none.objectId.is_nil());
    // Even without an object the item carries the flags and the class of the property, which come
    // from the description and not from the value.
    EXPECT_EQ(none.flags, 3);
    EXPECT_EQ(none.classId, domain::Location::GetStaticClassId());
    const ObjectItem project =
        Convert(location, static_cast<serialization::StateObject*>(&Project())).value<ObjectItem>();
    EXPECT_EQ(project.objectId, Project().GetObjectId());

    const OptionItem order =
        Convert(Info("order", typeid(domain::Task::Order), true), domain::Task::Order::NON_LINEAR).value<OptionItem>();
    // The option value is the enumerator's number, and the same number is the key of its text,
    // here 2 for "Non-linear".
    EXPECT_EQ(order.value, 2);
    EXPECT_EQ(order.options.size(), 3u);
    EXPECT_EQ(order.options.at(2), QStringLiteral("Non-linear"));
    // The descriptor's texts are written over those of the type.
    const OptionItem resolution =
        Convert(Info("durationResolution", typeid(date::Interval), true), date::Interval::Day).value<OptionItem>();
    // The texts of date::Interval have no -1, and the descriptor of durationResolution adds
    // "Automatic" there. The item must hold both sets: -1 from the descriptor and 3, "Day", known
    // to both.
    EXPECT_EQ(resolution.value, 3);
    EXPECT_EQ(resolution.options.at(-1), QStringLiteral("Automatic"));
    EXPECT_EQ(resolution.options.at(3), QStringLiteral("Day"));
    // An empty value gives -1, the number also used for an int with options and no value.
    EXPECT_EQ(Convert(Info("order", typeid(domain::Task::Order), true), {}).value<OptionItem>().value, -1);
}

TEST_F(PropertyConversionTest, DatesDurationsColoursAndIds)
{
    const boost::posix_time::ptime time(boost::gregorian::date(2026, 5, 4), boost::posix_time::hours(7));
    const WorkDateItem start = Convert(Info("startTime", typeid(date::Date)), date::Date(time)).value<WorkDateItem>();
    EXPECT_EQ(start.date.GetTime(), time);
    // The mode comes from the name: startTime is registered as a date of the starting kind, so the
    // item is marked BeginOfWork.
    EXPECT_EQ(start.mode, BeginOfWork);
    EXPECT_FALSE(start.localTime);
    const WorkDateItem created = Convert(Info("creationTime", typeid(boost::posix_time::ptime)), time).value<WorkDateItem>();
    EXPECT_EQ(created.date.GetTime(), time);
    // A bare ptime is shown in local time, whereas the date::Date above is not.
    EXPECT_TRUE(created.localTime);
    EXPECT_EQ(created.format, QLocale().dateTimeFormat(QLocale::ShortFormat));

    // The property is declared as date::TimeDuration but gets a bare time_duration, one of the
    // pairs that count as compatible.
    const WorkTimeDurationItem duration =
        Convert(Info("duration", typeid(date::TimeDuration)), boost::posix_time::time_duration(boost::posix_time::hours(5)))
            .value<WorkTimeDurationItem>();
    EXPECT_EQ(duration.duration.GetDuration(), boost::posix_time::hours(5));
    // A missing duration must stay invalid and not turn into a duration of zero.
    EXPECT_FALSE(Convert(Info("duration", typeid(date::TimeDuration)), {}).value<WorkTimeDurationItem>().duration.IsValid());

    // The top byte is the opacity: 0x80FF0000 is alpha 128, red 255, green 0 and blue 0. The
    // second check proves that alpha survives the way back.
    const QVariant colour = Convert(Info("color", typeid(serialization::Color)), serialization::Color(0x80FF0000u));
    EXPECT_EQ(colour.value<QColor>(), QColor(255, 0, 0, 128));
    EXPECT_EQ(std::any_cast<serialization::Color>(QVariantToPropertyValue(colour)).GetValue(), 0x80FF0000u);
    EXPECT_EQ(Convert(Info("uuid", typeid(boost::uuids::uuid)), Project().GetObjectId()).toString(),
              ToString(Project().GetObjectId()));
}

TEST_F(PropertyConversionTest, EditedItemsBecomePropertyValues)
{
    // Builds an item as an editor would leave it and converts it. The kind picks the family of the
    // result type, and the nullable flag picks between the plain type and its optional.
    const auto number = [](std::optional<double> value, int kind, bool nullable, const char* unit = "") {
        NumberItem item;
        item.value = value;
        item.type = kind;
        item.optional = nullable;
        item.unit = QString::fromLatin1(unit);
        return QVariantToPropertyValue(QVariant::fromValue(item));
    };
    // The std::any_cast is part of the check, as it throws unless the type matches exactly. With
    // the flag on, a missing number is an empty optional<int>; with it off, it is an int of 0.
    EXPECT_FALSE(std::any_cast<std::optional<int>>(number(std::nullopt, 4, true)).has_value());
    EXPECT_EQ(std::any_cast<int>(number(std::nullopt, 4, false)), 0);
    // Kind 5 also ends as an int and truncates towards zero, so -7.9 gives -7.
    EXPECT_EQ(std::any_cast<int>(number(-7.9, 5, false)), -7);
    EXPECT_EQ(std::any_cast<std::optional<int>>(number(12.5, 4, true)), 12);
    // The nullable integer is range-checked like the plain one.
    EXPECT_EQ(What([&] { number(3e9, 4, true); }), "bad numeric conversion: positive overflow");
    EXPECT_EQ(What([&] { number(3e9, 4, false); }), "bad numeric conversion: positive overflow");
    EXPECT_EQ(std::any_cast<std::optional<double>>(number(1.5, 1, true)), 1.5);
    EXPECT_EQ(std::any_cast<double>(number(std::nullopt, 0, false)), 0.0);
    EXPECT_EQ(std::any_cast<double>(number(0.4, 2, false)), 0.4);
    const auto quantity = std::any_cast<domain::Quantity>(number(2.0, 6, false, "m"));
    EXPECT_TRUE(quantity.IsValid());
    EXPECT_EQ(quantity.GetUnit(), "m");
    // Without a number the result is still a Quantity, but an invalid one. Unlike the plain
    // numbers, it does not become 0.
    EXPECT_FALSE(std::any_cast<domain::Quantity>(number(std::nullopt, 7, false, "m")).IsValid());
    // A kind outside the handled ones raises an error and does not return an empty value.
    EXPECT_EQ(What([&] { number(1.0, 8, false); }), "false");

    OptionItem option;
    option.value = 4;
    option.text = QStringLiteral("free");
    // Value and text are both filled, so the mode alone decides which one is used: the number in
    // the default mode, the text in mode 1, and an error in mode 2.
    EXPECT_EQ(std::any_cast<int>(QVariantToPropertyValue(QVariant::fromValue(option))), 4);
    option.mode = 1;
    EXPECT_EQ(std::any_cast<std::string>(QVariantToPropertyValue(QVariant::fromValue(option))), "free");
    option.mode = 2;
    EXPECT_EQ(What([&] { QVariantToPropertyValue(QVariant::fromValue(option)); }), "false");
    // An invalid QVariant or a string list has no property value here and raises an error. Lists
    // are handled before this conversion, by the setter of the property.
    EXPECT_EQ(What([] { QVariantToPropertyValue(QVariant()); }), "false");
    EXPECT_EQ(What([] { QVariantToPropertyValue(QVariant(QStringList{"a"})); }), "false");

    // The bytes C3 A4 are one letter in UTF-8. They must come back byte for byte, so the
    // conversion may not go through Latin-1 or the system's encoding.
    EXPECT_EQ(std::any_cast<std::string>(QVariantToPropertyValue(QString::fromUtf8("K\xC3\xA4nsl\xC3\xA4"))),
              "K\xC3\xA4nsl\xC3\xA4");
    EXPECT_EQ(std::any_cast<bool>(QVariantToPropertyValue(true)), true);
    HierarchyItem row;
    row.text = QStringLiteral("Road");
    EXPECT_EQ(std::any_cast<std::string>(QVariantToPropertyValue(QVariant::fromValue(row))), "Road");
    const auto object = QVariantToPropertyValue(MakeObjectItemVariant(static_cast<serialization::StateObject*>(&Project())));
    // Read as StateObject*, the type used for any reference whatever the class of the object. The
    // pointer must be the project itself.
    EXPECT_EQ(std::any_cast<serialization::StateObject*>(object), &Project());
}

TEST_F(PropertyConversionTest, PathsResolveThroughTheClassElsePresentationRecords)
{
    const auto task = domain::Task::GetStaticClassId();
    const auto name = ResolvePropertyPath(task, QStringLiteral("name"), true);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name->type, typeid(std::string));
    // This name is found in the presentation records, which report their entries as read-only.
    const auto visible = ResolvePropertyPath(task, QStringLiteral("GanttView/visible"), false);
    ASSERT_TRUE(visible.has_value());
    EXPECT_EQ(*visible->type, typeid(bool));
    EXPECT_TRUE(visible->isReadOnly);
    EXPECT_FALSE(ResolvePropertyPath(task, QStringLiteral("noSuchThing"), true).has_value());
    // A value is supplied on purpose: without a resolved path its own type is not used to guess a
    // form.
    EXPECT_FALSE(GetPropertyVariant(task, QStringLiteral("noSuchThing"), 5, nullptr, nullptr, true).isValid());
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("noSuchThing")), 0);
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("GanttView/visible")), QMetaType::Bool);
    // fontFamily, lineMarkerSymbol and name hold strings, yet each gets its own meta type. It must
    // agree with what the value conversion returns.
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("fontFamily")), QMetaType::QFont);
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("lineMarkerSymbol")), qMetaTypeId<SymbolItem>());
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("location")), qMetaTypeId<ObjectItem>());
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("order")), qMetaTypeId<OptionItem>());
    EXPECT_EQ(GetPropertyMetaType(task, QStringLiteral("name")), QMetaType::QString);
    const QVariant label = GetPropertyVariant(task, QStringLiteral("MapView/label"), std::string("[name]"), nullptr,
                                              nullptr, false);
    EXPECT_EQ(label.toString(), QStringLiteral("[name]"));
}

TEST_F(PropertyConversionTest, APasswordNeverBecomesText)
{
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // The image is encoded in memory because the Image constructor takes the bytes of an encoded
    // file and their count.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    presentation::Image* image = nullptr;
    InTransaction([&] {
        auto* view = new presentation::ViewSettings(*GetSettings());
        // The view is announced before the image is built on it, and the image before its password
        // is set.
        view->NotifyCreated();
        image = new presentation::Image(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                        static_cast<std::size_t>(png.size()), *view);
        image->NotifyCreated();
        image->password.Set("s3cret");
    });
    // The value is passed in directly, so it is the owner and the name that cause it to be hidden
    // and not a failed lookup.
    const QVariant shown = PropertyValueToQVariant(Info("password", typeid(std::string)), std::string("s3cret"),
                                                   nullptr, image);
    // The hidden value is still a string, only an empty one, so the caller gets the form it
    // expects.
    EXPECT_EQ(shown.metaType().id(), QMetaType::QString);
    EXPECT_TRUE(shown.toString().isEmpty());
    // Another owner's property of a harmless name still shows.
    EXPECT_EQ(PropertyValueToQVariant(Info("name", typeid(std::string)), std::string("pic"), nullptr, image).toString(),
              QStringLiteral("pic"));
}

TEST_F(PropertyConversionTest, AnEntryLookedUpOnceServesEveryValueAndOwner)
{
    const PropertyInfo resolution = Info("durationResolution", typeid(date::Interval), true);
    // The lookup by name is done once and the entry is handed to the calls below, as a caller with
    // many rows of the same property would do.
    const PropertyTextEntry entry = FindPropertyTextEntry(resolution);
    // Two values go through the same entry, so a conversion that changed the entry would show on
    // the second pass.
    for (const date::Interval interval : {date::Interval::Day, date::Interval::Invalid}) {
        const OptionItem item = PropertyValueToQVariant(resolution, entry, interval, nullptr, nullptr).value<OptionItem>();
        EXPECT_EQ(item.value, static_cast<int>(interval));
        // The short way must give the same options as Convert, which looks the entry up for
        // itself.
        EXPECT_EQ(item.options, Convert(resolution, interval).value<OptionItem>().options);
        EXPECT_EQ(item.options.at(-1), QStringLiteral("Automatic"));
    }
    const PropertyInfo custom = Info("custom/depth", typeid(double));
    EXPECT_EQ(Number(PropertyValueToQVariant(custom, FindPropertyTextEntry(custom), 0.5, nullptr, nullptr)).decimals,
              -128);

    // Whether a value is secret belongs to its owner, not to the shared entry.
    const PropertyInfo password = Info("password", typeid(std::string));
    const PropertyTextEntry secret = FindPropertyTextEntry(password);
    presentation::ViewSettings* view = nullptr;
    presentation::Image* image = nullptr;
    InTransaction([&] {
        view = new presentation::ViewSettings(*GetSettings());
        view->NotifyCreated();
        QImage picture(2, 2, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        image = new presentation::Image(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                        static_cast<std::size_t>(png.size()), *view);
        image->NotifyCreated();
        image->password.Set("s3cret");
    });
    // The description, entry and name are the same in both calls and only the owner differs: the
    // image hides the text, the view shows it. An entry that remembered the answer would get the
    // second one wrong.
    EXPECT_TRUE(PropertyValueToQVariant(password, secret, std::string("s3cret"), nullptr, image).toString().isEmpty());
    EXPECT_EQ(PropertyValueToQVariant(password, secret, std::string("open"), nullptr, view).toString(),
              QStringLiteral("open"));
}

// Order matters in this table: (optional<double>, double) holds, while the reverse does not. Code
// that wants a match either way, as the conversion does for optional numbers, has to ask in both
// orders.
TEST(PropertyValueTypesTest, CompatiblePairsHoldInTheirOrder)
{
    EXPECT_TRUE(IsCompatibleValueType(typeid(int), typeid(int)));
    EXPECT_TRUE(IsCompatibleValueType(typeid(std::optional<double>), typeid(double)));
    EXPECT_FALSE(IsCompatibleValueType(typeid(double), typeid(std::optional<double>)));
    EXPECT_TRUE(IsCompatibleValueType(typeid(boost::posix_time::time_duration), typeid(date::TimeDuration)));
    EXPECT_TRUE(IsCompatibleValueType(typeid(domain::Quantity), typeid(std::optional<double>)));
    // int and double are no pair here, although an int property accepts 2.75 in the conversion.
    // That case is handled apart from this table, with truncation and a range check.
    EXPECT_FALSE(IsCompatibleValueType(typeid(int), typeid(double)));
    EXPECT_FALSE(IsCompatibleValueType(typeid(std::optional<int>), typeid(domain::Quantity)));
}

}  // namespace
}  // namespace mw::gui
