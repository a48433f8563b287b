/*
 * Turns cell values held in a QVariant into text and back, and words the message when typed text
 * cannot be read. ToString chooses the text by the variant's type. ReadText is its counterpart: it
 * takes the kind, unit, format and limits that the text alone does not tell from a prototype, the
 * cell's present value. FromString and IsReadableText each pass on one half of its result.
 * MakeUnreadableTextMessage explains a refusal with an example that it tests through the same
 * reading. RegisterMetaTypes must run before Qt can convert the custom types by itself.
 */
#include "gui/foundation/CustomTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFont>
#include <QStringList>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/OptionTexts.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Units.h"

namespace mw::gui {

namespace {

// The text is looked up at call time under the context that the QT_TRANSLATE_NOOP texts below use
// as well; the two must stay equal for those to be found.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::CustomTypes", text);
}

// Qt hands out the ids of custom types at run time, so they cannot be case labels. That is why the
// functions below use a switch for Qt's own types and a chain of Is tests for the others.
template <class T>
bool Is(int type)
{
    return type == qMetaTypeId<T>();
}

/// The date item that reads a date cell's text: the cell's own, or for a cell without a
/// value (an entry row) one in the date format the cells with a value show.
WorkDateItem GetReadingDateItem(const QVariant& prototype)
{
    if (prototype.userType() == qMetaTypeId<WorkDateItem>()) {
        return prototype.value<WorkDateItem>();
    }
    WorkDateItem item;
    item.format = GetPreferences().dateTimeFormat;
    return item;
}

// The item must have a value, as it is dereferenced unchecked; ToNumberText returns before this
// for an empty one.
QString ToQuantityText(const NumberItem& item)
{
    return ToString(domain::Quantity(*item.value, item.unit.toStdString()), QLocale(), item.decimals, false);
}

QString ToNumberText(const NumberItem& item)
{
    if (!item.value) {
        return {};
    }
    // The types come in pairs: 0 and 1 are numbers, 2 and 3 percentages, 4 and 5 whole numbers, 6
    // and 7 quantities with a unit. The odd one of a pair takes no negative values, which matters
    // to ReadNumberItem and not to the text made here.
    switch (item.type) {
    case 0:
    case 1: return ToString(*item.value, QLocale(), item.decimals, false);
    case 2:
    case 3: return ToPercentage(*item.value);
    case 4:
    case 5: return ToString(*item.value, QLocale(), 0, false);
    case 6:
    case 7: return ToQuantityText(item);
    default: ASSERT(false);
    }
}

// A missing object and an invisible one are shown alike. The item's own text comes first, then the
// caller's noneText, and "(None)" when both are empty.
QString ToObjectText(const QVariant& value, const domain::Project* project, const QString& noneText)
{
    const domain::Object* object = ToObject(value, project);
    if (!object || object->IsInvisible()) {
        // Binding a reference to a member of the temporary item keeps the whole item alive to the
        // end of the block.
        const QString& own = value.value<ObjectItem>().text;
        if (!own.isEmpty()) {
            return own;
        }
        return noneText.isEmpty() ? Tr("(None)") : noneText;
    }
    return QString::fromStdString(object->GetName());
}

/// The object named `text`: the first of the prototype's class, else the last of any class.
const domain::Object* FindObjectByName(const QString& text, const serialization::ClassIdType& classId)
{
    const domain::Project* project = GetProject();
    if (!project) {
        return nullptr;
    }
    const std::string name = text.toStdString();
    const domain::Object* candidate = nullptr;
    for (const auto& entry : project->GetManager().GetObjectManager().GetObjects()) {
        // The manager's entries need not be domain objects; those that are not are skipped, as are
        // the ones with another name. The name must match exactly, including its case.
        const auto* object = dynamic_cast<const domain::Object*>(entry.second);
        if (!object || object->GetName() != name) {
            continue;
        }
        if (object->GetClassId() == classId) {
            return object;
        }
        // Each further match of another class replaces the one before, and the search goes on
        // because an object of the wanted class may still follow.
        candidate = object;
    }
    return candidate;
}

/// A whole number of 32 bits; `ok` tells whether the text reads as a whole number at all
/// ("2.5" does not), an empty result beside it a whole number beyond the range.
std::optional<int> ReadWholeNumber(const QString& text, bool& ok)
{
    const double number = ToDouble(text, QLocale(), &ok);
    // The finiteness test is needed because infinity equals its own truncation and would pass as a
    // whole number.
    ok = ok && std::isfinite(number) && number == std::trunc(number);
    // The range is tested before the cast, since casting a double beyond int's range is undefined.
    // "3000000000" thus returns nothing with `ok` true, while "2.5" returns nothing with `ok`
    // false.
    if (!ok || number < static_cast<double>(std::numeric_limits<int>::min()) ||
        number > static_cast<double>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

/// Whether a quantity typed in `typed` may stand where the cell's unit is `unit`: no unit
/// typed, the same unit, or a length for a length. A rate ("km/h", "-/s") takes only itself,
/// a cell without a unit the units the program knows, and a cell of another unit leaves the
/// conversion to its material's table.
bool IsTypedUnitTaken(const std::string& typed, const QString& unit)
{
    // Spaces are dropped on both sides, so "km / h" matches a cell in "km/h". The case of the
    // letters still counts.
    QString compact = QString::fromStdString(typed);
    compact.remove(QLatin1Char(' '));
    if (typed.empty() || compact == QString(unit).remove(QLatin1Char(' '))) {
        return true;
    }
    // Tested after the equal units above, so a rate typed as the cell shows it has already been
    // taken.
    if (unit.contains(QLatin1Char('/'))) {
        return false;
    }
    const utils::Unit typedUnit = utils::ParseUnit(typed);
    if (unit.isEmpty()) {
        return typedUnit != utils::Unit::Unknown;
    }
    if (!IsLengthUnit(unit)) {
        return true;
    }
    return typedUnit != utils::Unit::Unknown && utils::GetUnitInfo(typedUnit).dimension == utils::kLength;
}

/// Reads a number item's text of the prototype's kind; without a prototype the text tells
/// the kind: a number, a percentage, else a quantity. Unreadable text gives 0 (the kind's
/// old reading, which imports keep).
TextReading ReadNumberItem(const QString& text, const QVariant& prototype)
{
    // Starting from the prototype keeps its limits, unit and decimals in the result. An invalid
    // prototype gives a default item.
    NumberItem item = prototype.value<NumberItem>();
    bool ok = false;
    // Gives back the item even when it is refused. The limits are inclusive and are tested only if
    // nothing else was refused before: with a maximum of 1, a fraction of 1.2 becomes OutOfRange
    // and 1 passes. The item is captured by reference, so its value must be set before the call.
    const auto result = [&item](TextRefusal refusal) {
        if (refusal == TextRefusal::None && item.value &&
            ((item.minimum && *item.value < *item.minimum) || (item.maximum && *item.value > *item.maximum))) {
            refusal = TextRefusal::OutOfRange;
        }
        return TextReading{QVariant::fromValue(item), refusal};
    };
    // Unreadable text is NotOfKind, a negative value where none is allowed OutOfRange; in the
    // second case the typed value stays in the item.
    const auto checked = [&](bool read, double value, bool nonNegative) {
        item.value = read ? value : 0.0;
        if (!read) {
            return result(TextRefusal::NotOfKind);
        }
        return result(nonNegative && value < 0.0 ? TextRefusal::OutOfRange : TextRefusal::None);
    };
    const auto readQuantity = [&](bool nonNegative) {
        // Copied now, because item.unit is overwritten with the unit that was read before the two
        // are compared.
        const QString cellUnit = item.unit;
        domain::Quantity quantity = ToQuantity(text);
        // A unit that is no word ("-/s", a speed without a length unit) reads back as shown.
        if (!quantity.IsValid() && !cellUnit.isEmpty() && text.trimmed().endsWith(cellUnit)) {
            // With the cell unit "-/s", the text "5-/s" loses its last three characters and "5" is
            // read as the number.
            const QString number = text.trimmed().chopped(cellUnit.size());
            const double value = ToDouble(number, QLocale(), &ok);
            if (ok) {
                quantity = domain::Quantity(value, cellUnit.toStdString());
            }
        }
        item.value = quantity.IsValid() ? quantity.GetValue() : 0.0;
        // Value and unit are taken from the reading as a pair. The number is not converted to the
        // cell's unit here, so a caller must look at the unit too.
        item.unit = QString::fromStdString(quantity.GetUnit());
        if (!quantity.IsValid()) {
            return result(TextRefusal::NotOfKind);
        }
        if (!IsTypedUnitTaken(quantity.GetUnit(), cellUnit)) {
            return result(TextRefusal::UnitOfAnotherKind);
        }
        return result(nonNegative && quantity.GetValue() < 0.0 ? TextRefusal::OutOfRange : TextRefusal::None);
    };
    // A valid prototype fixes the kind: a percentage cell reads its text as a percentage and does
    // not fall back to another kind.
    if (prototype.isValid()) {
        switch (item.type) {
        case 0:
        case 1: {
            const double value = ToDouble(text, QLocale(), &ok);
            return checked(ok, value, item.type == 1);
        }
        case 2:
        case 3: {
            const double fraction = FromPercentage(text, QLocale(), &ok);
            return checked(ok, fraction, item.type == 3);
        }
        case 4:
        case 5: {
            // The two ways to fail are kept apart: "2.5" is NotOfKind, while "3000000000" is a
            // whole number beyond the range and so OutOfRange. Both leave 0 in the item. For type
            // 5, -4 is OutOfRange as well, but stays in the item.
            const std::optional<int> whole = ReadWholeNumber(text, ok);
            item.value = whole.value_or(0);
            if (!ok) {
                return result(TextRefusal::NotOfKind);
            }
            if (!whole || (item.type == 5 && *whole < 0)) {
                return result(TextRefusal::OutOfRange);
            }
            return result(TextRefusal::None);
        }
        case 6:
        case 7: return readQuantity(item.type == 7);
        default: return result(TextRefusal::None);
        }
    }
    // Without a prototype the kinds are tried from the plainest on. The quantity comes last
    // because it may also stand without a unit and could otherwise claim a bare number. Each
    // success also sets item.type, so that ToNumberText later writes the value in the kind in
    // which it was read.
    const double number = ToDouble(text, QLocale(), &ok);
    if (ok) {
        item.type = 0;
        item.value = number;
        return result(TextRefusal::None);
    }
    const double fraction = FromPercentage(text, QLocale(), &ok);
    if (ok) {
        item.type = 2;
        item.value = fraction;
        return result(TextRefusal::None);
    }
    item.type = 6;
    return readQuantity(false);
}

// Makes Qt's own conversion to QString, such as QVariant::toString, give the text of ToString. A
// converter receives the value alone, so an object item is resolved here without a project and an
// integer option without its texts.
template <class From>
void RegisterStringConverter()
{
    QMetaType::registerConverter<From, QString>([](const From& value) {
        return ToString(QVariant::fromValue(value), QLocale(), {}, nullptr, QString());
    });
}

}  // namespace

void RegisterMetaTypes()
{
    static bool registered = false;
    // Qt accepts one converter for a pair of types and warns about a second, so repeated calls
    // must do nothing.
    if (registered) {
        return;
    }
    registered = true;
    RegisterStringConverter<OptionItem>();
    RegisterStringConverter<ObjectItem>();
    RegisterStringConverter<date::Date>();
    RegisterStringConverter<date::TimeDuration>();
    RegisterStringConverter<TimeItem>();
    RegisterStringConverter<WorkDateItem>();
    RegisterStringConverter<WorkTimeDurationItem>();
    RegisterStringConverter<HierarchyItem>();
    RegisterStringConverter<std::optional<bool>>();
    RegisterStringConverter<boost::posix_time::ptime>();
    RegisterStringConverter<boost::posix_time::time_duration>();
    RegisterStringConverter<NumberItem>();
    RegisterStringConverter<SymbolItem>();
    RegisterStringConverter<MultiOptionItem>();
    QMetaType::registerConverter<date::Date, QDateTime>([](const date::Date& value) {
        return ToQDateTime(value, false);
    });
    QMetaType::registerConverter<WorkDateItem, QDateTime>([](const WorkDateItem& value) {
        return ToQDateTime(value.date, false);
    });
    QMetaType::registerConverter<boost::posix_time::ptime, QDateTime>([](const boost::posix_time::ptime& value) {
        return ToQDateTime(date::Date(value), false);
    });
    // A number item without a value converts to 0.0, so the double alone does not show that the
    // cell was empty.
    QMetaType::registerConverter<NumberItem, double>([](const NumberItem& value) { return value.value.value_or(0.0); });
}

// An invalid variant gives an empty text. The extra arguments serve single types: `locale` and
// `options` plain integers, `project` and `noneText` object items. The remaining branches ignore
// them.
QString ToString(const QVariant& value, const QLocale& locale, const OptionItem::StringMap& options,
                 const domain::Project* project, const QString& noneText)
{
    if (!value.isValid()) {
        return {};
    }
    const int type = value.userType();
    switch (type) {
    case QMetaType::Bool: return value.toBool() ? Tr("Yes") : Tr("No");
    case QMetaType::Int: {
        // With options given, the integer is a key into them, and a key they do not contain gives
        // an empty text rather than the number.
        if (options.empty()) {
            return ToString(value.toInt(), locale);
        }
        const auto it = options.find(value.toInt());
        return it != options.end() ? it->second : QString();
    }
    case QMetaType::Double: return ToString(value.toDouble(), QLocale(), -1, false);
    case QMetaType::QDateTime: return ToString(value.toDateTime(), QString());
    case QMetaType::QDate: return ToString(value.toDate(), QString());
    case QMetaType::QTime: return ToString(value.toTime(), QString());
    case QMetaType::QColor: return ToString(value.value<QColor>());
    case QMetaType::QString: return value.toString();
    case QMetaType::QStringList: return value.toStringList().join(QStringLiteral("; "));
    case QMetaType::QFont: return value.value<QFont>().family();
    default: break;
    }
    if (Is<std::optional<bool>>(type)) {
        const auto flag = value.value<std::optional<bool>>();
        // Has three states: yes, no, and an empty text for no value. ReadText leaves the flag
        // without a value for an empty text, so the third state survives the way back.
        return flag ? (*flag ? Tr("Yes") : Tr("No")) : QString();
    }
    if (Is<date::Date>(type)) {
        return ToString(value.value<date::Date>(), QString(), false);
    }
    if (Is<boost::posix_time::ptime>(type)) {
        return ToString(date::Date(value.value<boost::posix_time::ptime>()), QString(), false);
    }
    if (Is<WorkDateItem>(type)) {
        const WorkDateItem item = value.value<WorkDateItem>();
        return ToString(item.date, item.format, item.localTime);
    }
    if (Is<ObjectItem>(type)) {
        return ToObjectText(value, project, noneText);
    }
    if (Is<OptionItem>(type)) {
        const OptionItem item = value.value<OptionItem>();
        if (item.mode != 0 && item.mode != 1) {
            ASSERT(false);
        }
        return item.GetShownText();
    }
    if (Is<date::TimeDuration>(type)) {
        return ToString(value.value<date::TimeDuration>(), nullptr);
    }
    if (Is<boost::posix_time::time_duration>(type)) {
        return ToString(date::TimeDuration(value.value<boost::posix_time::time_duration>()), nullptr);
    }
    if (Is<WorkTimeDurationItem>(type)) {
        const WorkTimeDurationItem item = value.value<WorkTimeDurationItem>();
        // An elapsed duration is written without a calendar; any other one is written by the
        // item's calendar.
        return item.elapsed ? ToElapsedString(item.duration) : ToString(item.duration, item.calendar);
    }
    if (Is<TimeItem>(type)) {
        return ToString(ToQTime(value.value<TimeItem>().time), QString());
    }
    if (Is<HierarchyItem>(type)) {
        return value.value<HierarchyItem>().text;
    }
    if (Is<SymbolItem>(type)) {
        return value.value<SymbolItem>().symbol;
    }
    if (Is<NumberItem>(type)) {
        return ToNumberText(value.value<NumberItem>());
    }
    if (Is<MultiOptionItem>(type)) {
        return MakeSelectedOptionsText(value.value<MultiOptionItem>().selected);
    }
    // Reached by a type that no branch above handles. A type added to RegisterMetaTypes needs a
    // branch in this function as well, because its converter ends up here.
    ASSERT(false);
}

// Gives both a value and a refusal. The value is filled in even when the text is refused, so a
// caller that cares must look at the refusal first.
TextReading ReadText(const QString& text, const QVariant& prototype, int metaTypeId)
{
    // An explicit type takes precedence over the prototype's, so a text can be read for a cell
    // that has no value yet. The default of -1 takes the type from the prototype.
    const int type = metaTypeId == -1 ? prototype.userType() : metaTypeId;
    // Blank text reads as the empty value: it clears the cell.
    const bool blank = text.trimmed().isEmpty();
    // For kinds where unreadable text is refused: "abc" for a double gives NotOfKind, while blank
    // text is accepted.
    const auto read = [blank](QVariant value, bool readable) {
        return TextReading{std::move(value), blank || readable ? TextRefusal::None : TextRefusal::NotOfKind};
    };
    const auto readDate = [&](WorkDateMode mode, const domain::Calendar* calendar, const QString& format) {
        return ToDate(text.trimmed(), mode, calendar, format);
    };
    switch (type) {
    case QMetaType::UnknownType: return {};
    // Text that is not one of the words for true reads as false, "maybe" as much as "no".
    case QMetaType::Bool: return {IsTrueText(text)};
    case QMetaType::Int: {
        bool ok = false;
        const std::optional<int> whole = ReadWholeNumber(text, ok);
        // Blank text gives 0 without a refusal. Otherwise `ok` separates a whole number beyond the
        // range from text that is no whole number at all.
        if (blank || (ok && whole)) {
            return {whole.value_or(0)};
        }
        return {0, ok ? TextRefusal::OutOfRange : TextRefusal::NotOfKind};
    }
    case QMetaType::Double: {
        bool ok = false;
        const double value = ToDouble(text, QLocale(), &ok);
        return read(value, ok);
    }
    case QMetaType::QString: return {text};
    case QMetaType::QStringList: return {SplitList(text)};
    case QMetaType::QDate: {
        const date::Date day = readDate(NoAdjustment, nullptr, QString());
        return read(ToQDate(day, false), day.IsValid());
    }
    case QMetaType::QDateTime: {
        const date::Date day = readDate(NoAdjustment, nullptr, QString());
        return read(ToQDateTime(day, false), day.IsValid());
    }
    case QMetaType::QTime: {
        const QTime time = ToQTime(text.trimmed());
        // Readability is judged by the time as it was parsed, not by the converted value that is
        // returned.
        return read(ToQTime(ToTimeOfDay(time)), time.isValid());
    }
    case QMetaType::QFont: return {QFont(text)};
    case QMetaType::QColor: return {ToQColor(text)};
    default: break;
    }
    if (Is<OptionItem>(type)) {
        OptionItem item = prototype.value<OptionItem>();
        // Text that matches no option leaves -1. The loop does not stop at a match, so the last of
        // several options with the same text wins.
        item.value = -1;
        for (const auto& [key, optionText] : item.options) {
            if (optionText == text) {
                item.value = key;
            }
        }
        return {QVariant::fromValue(item)};
    }
    if (Is<ObjectItem>(type)) {
        // The prototype supplies the class that is preferred when objects of several classes share
        // the name. The search gives null when there is no match or no project is open.
        return {MakeObjectItemVariant(FindObjectByName(text, prototype.value<ObjectItem>().classId))};
    }
    if (Is<date::Date>(type)) {
        const date::Date day = readDate(NoAdjustment, nullptr, QString());
        return read(QVariant::fromValue(day), day.IsValid());
    }
    if (Is<date::TimeDuration>(type)) {
        const DurationReading duration = ReadDuration(text.trimmed(), nullptr);
        return read(QVariant::fromValue(duration.duration), duration.readable);
    }
    if (Is<TimeItem>(type)) {
        const QTime time = ToQTime(text.trimmed());
        return read(QVariant::fromValue(TimeItem{ToTimeOfDay(time)}), time.isValid());
    }
    if (Is<WorkDateItem>(type)) {
        // The date is read by the same mode, calendar and format that the item carries, and these
        // go back into the cell with it.
        WorkDateItem item = GetReadingDateItem(prototype);
        item.date = readDate(item.mode, item.calendar, item.format);
        return read(QVariant::fromValue(item), item.date.IsValid());
    }
    if (Is<WorkTimeDurationItem>(type)) {
        WorkTimeDurationItem item = prototype.value<WorkTimeDurationItem>();
        // Uses the item's calendar, the one by which ToString writes a duration that is not
        // elapsed.
        const DurationReading duration = ReadDuration(text.trimmed(), item.calendar);
        item.duration = duration.duration;
        return read(QVariant::fromValue(item), duration.readable);
    }
    if (Is<HierarchyItem>(type)) {
        // Just the text is replaced; whatever else the prototype holds stays as it was.
        HierarchyItem item = prototype.value<HierarchyItem>();
        item.text = text;
        return {QVariant::fromValue(item)};
    }
    if (Is<std::optional<bool>>(type)) {
        // Stays without a value when the text is neither a word for true nor one for false, so
        // "maybe" ends as no value, unlike for a plain bool.
        std::optional<bool> flag;
        if (IsTrueText(text)) {
            flag = true;
        } else if (IsFalseText(text)) {
            flag = false;
        }
        return {QVariant::fromValue(flag)};
    }
    if (Is<boost::posix_time::ptime>(type)) {
        const date::Date day = readDate(NoAdjustment, nullptr, QString());
        return read(QVariant::fromValue(day.GetTime()), day.IsValid());
    }
    if (Is<boost::posix_time::time_duration>(type)) {
        const DurationReading duration = ReadDuration(text.trimmed(), nullptr);
        return read(QVariant::fromValue(duration.duration.GetDuration()), duration.readable);
    }
    if (Is<NumberItem>(type)) {
        TextReading reading = ReadNumberItem(text, prototype);
        // ReadNumberItem does not know about clearing a cell and may refuse blank text, so the
        // refusal is lifted afterwards.
        if (blank) {
            reading.refusal = TextRefusal::None;
        }
        return reading;
    }
    if (Is<MultiOptionItem>(type)) {
        // The options to match against come from the prototype; the text holds no more than their
        // names.
        MultiOptionItem item = prototype.value<MultiOptionItem>();
        item.selected = ParseSelectedOptions(text, item.options);
        return {QVariant::fromValue(item)};
    }
    return {};
}

// Drops the refusal, so unreadable text for a number looks the same as a typed 0. Use
// IsReadableText or ReadText where the difference matters.
QVariant FromString(const QString& text, const QVariant& prototype, int metaTypeId)
{
    return ReadText(text, prototype, metaTypeId).value;
}

bool IsReadableText(const QString& text, const QVariant& prototype, int metaTypeId)
{
    return ReadText(text, prototype, metaTypeId).refusal == TextRefusal::None;
}


namespace {

/// The kinds of text that a cell reads, for IsReadableText and its refusal.
enum class TextKind { Other, Number, WholeNumber, Percentage, Quantity, Date, Time, Duration };

// Groups the types by what the user has to type. The type is passed separately because it may come
// from an explicit id; the prototype is needed just to tell the kinds of number item apart. Types
// without a kind of their own, such as strings and options, are Other.
TextKind GetTextKind(const QVariant& prototype, int type)
{
    switch (type) {
    case QMetaType::Int: return TextKind::WholeNumber;
    case QMetaType::Double: return TextKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime: return TextKind::Date;
    case QMetaType::QTime: return TextKind::Time;
    default: break;
    }
    if (Is<date::Date>(type) || Is<WorkDateItem>(type) || Is<boost::posix_time::ptime>(type)) {
        return TextKind::Date;
    }
    if (Is<TimeItem>(type)) {
        return TextKind::Time;
    }
    if (Is<date::TimeDuration>(type) || Is<WorkTimeDurationItem>(type) ||
        Is<boost::posix_time::time_duration>(type)) {
        return TextKind::Duration;
    }
    if (Is<NumberItem>(type) && prototype.isValid()) {
        switch (prototype.value<NumberItem>().type) {
        case 0:
        case 1: return TextKind::Number;
        case 2:
        case 3: return TextKind::Percentage;
        case 4:
        case 5: return TextKind::WholeNumber;
        case 6:
        case 7: return TextKind::Quantity;
        default: break;
        }
    }
    // A number item without a prototype reads a number, a percentage or a quantity.
    return Is<NumberItem>(type) ? TextKind::Quantity : TextKind::Other;
}

}  // namespace

// Builds the message from three parts: an example that the cell would accept, a phrase for the
// expected kind, and the field's limits if it has any.
QString MakeUnreadableTextMessage(const QString& text, const QVariant& prototype, int metaTypeId, TextPlace place)
{
    const int type = metaTypeId == -1 ? prototype.userType() : metaTypeId;
    const TextKind kind = GetTextKind(prototype, type);
    const QString unit = Is<NumberItem>(type) ? prototype.value<NumberItem>().unit : QString();
    const bool length = kind == TextKind::Quantity && IsLengthUnit(unit);
    // The cell's own value is the example where it has one; it reads back as it shows.
    QString example = prototype.isValid() && prototype.userType() == type ? ToString(prototype) : QString();
    if (Is<NumberItem>(type) && unit.startsWith(QLatin1Char('-'))) {
        // "-/s" stands for a unit the project does not have yet: the number alone is taken.
        const std::optional<double> value = prototype.value<NumberItem>().value;
        example = value ? ToString(*value, QLocale(), -1, false) : QString();
    }
    // The example must be readable under the same prototype and type, or the message would advise
    // text that is refused in turn. A cell that is empty, or whose own text does not read back,
    // gets a made-up example of its kind.
    if (example.isEmpty() || !IsReadableText(example, prototype, type)) {
        switch (kind) {
        // The example's own digits: rounded to the project's places, 12.5 would read "13".
        case TextKind::Number: example = ToString(12.5, QLocale(), QLocale::FloatingPointShortest, false); break;
        case TextKind::WholeNumber: example = ToString(12, QLocale()); break;
        case TextKind::Percentage: example = ToPercentage(0.25); break;
        case TextKind::Quantity:
            // A cell in metres gets the number 1200 with "m", a cell with another unit 12.5 with
            // that unit, and a cell without a unit 12.5 with "m".
            example = length ? ToString(1200, QLocale()) + QLatin1Char(' ') + unit
                             : ToString(12.5, QLocale(), QLocale::FloatingPointShortest, false) + QLatin1Char(' ') +
                                   (unit.isEmpty() ? QStringLiteral("m") : unit);
            break;
        case TextKind::Date:
            example = ToString(date::Date(2027, 3, 1),
                               Is<WorkDateItem>(type) ? GetReadingDateItem(prototype).format : QString(), false);
            break;
        case TextKind::Time: example = ToString(QTime(8, 0), QString()); break;
        // The example itself is translated, so a translation has to be a text that ReadDuration
        // understands.
        case TextKind::Duration: example = Tr("5d 4h"); break;
        case TextKind::Other: break;
        }
    }
    // The odd types 1, 3, 5 and 7 are the ones for which ReadNumberItem refuses negative values,
    // so the phrase has to say so.
    const bool nonNegative = Is<NumberItem>(type) && prototype.isValid() && prototype.value<NumberItem>().type % 2 == 1;
    const char* what = "a value";
    switch (kind) {
    case TextKind::Number:
        what = nonNegative ? QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a number of 0 or more")
                           : QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a number");
        break;
    case TextKind::WholeNumber:
        what = nonNegative ? QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a whole number of 0 or more")
                           : QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a whole number");
        break;
    case TextKind::Percentage:
        what = nonNegative ? QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a percentage of 0 or more")
                           : QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a percentage");
        break;
    case TextKind::Quantity:
        what = length ? QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a length")
                      : QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a number with or without a unit");
        break;
    case TextKind::Date: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a date"); break;
    case TextKind::Time: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a time of day"); break;
    case TextKind::Duration: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a duration"); break;
    case TextKind::Other: break;
    }
    // The branches above choose a source text, and it is translated here once. The limits below
    // are then wrapped around the translated phrase.
    QString taken = Tr(what);
    if (Is<NumberItem>(type)) {
        // A range of the field's own: "a percentage from 0% to 100%".
        const NumberItem item = prototype.value<NumberItem>();
        // Writes a limit the way the user would type it: as a percentage in a percentage cell,
        // otherwise as a number with its own digits, not rounded to the project's decimals.
        const auto bound = [&item, kind](double limit) {
            return kind == TextKind::Percentage ? ToPercentage(limit)
                                                : ToString(limit, QLocale(), QLocale::FloatingPointShortest, false);
        };
        if (item.minimum && item.maximum) {
            taken = Tr("%1 from %2 to %3").arg(taken, bound(*item.minimum), bound(*item.maximum));
        } else if (item.minimum) {
            taken = Tr("%1 of at least %2").arg(taken, bound(*item.minimum));
        } else if (item.maximum) {
            taken = Tr("%1 of at most %2").arg(taken, bound(*item.maximum));
        }
    }
    if (place == TextPlace::Field) {
        // The three texts are put in by one call to arg. In a chain of single calls, a typed "%2"
        // would be taken for a placeholder and replaced by the next argument.
        return Tr("\"%1\" cannot be read here. Type %2, such as \"%3\".").arg(text.trimmed(), taken, example);
    }
    return Tr("\"%1\" cannot be read here. Type %2, such as \"%3\", or clear the cell.")
        .arg(text.trimmed(), taken, example);
}

// The unit is tested for Unknown first, so the table of unit data is asked about known units
// alone.
bool IsLengthUnit(const QString& unit)
{
    const utils::Unit parsed = utils::ParseUnit(unit.toStdString());
    return parsed != utils::Unit::Unknown && utils::GetUnitInfo(parsed).dimension == utils::kLength;
}

// The fixed words are accepted in each language, and the translated "Yes" is added so that the
// text ToString writes for true reads back. Case is ignored, but spaces around the word are not
// removed.
bool IsTrueText(const QString& text)
{
    for (const QString& word : {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"), Tr("Yes")}) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Not the opposite of IsTrueText: other text fails both tests, and the reading of an optional bool
// relies on that to leave the flag without a value.
bool IsFalseText(const QString& text)
{
    for (const QString& word : {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"), Tr("No")}) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Dates, durations and TimeItem count as numeric beside the plain numbers, whereas bool, strings
// and options do not. It judges by the type id alone, so a number item counts even when it has no
// value.
bool IsNumericType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QDateTime: return true;
    default: break;
    }
    return Is<date::Date>(metaTypeId) || Is<date::TimeDuration>(metaTypeId) || Is<TimeItem>(metaTypeId) ||
           Is<WorkDateItem>(metaTypeId) || Is<WorkTimeDurationItem>(metaTypeId) ||
           Is<boost::posix_time::ptime>(metaTypeId) || Is<boost::posix_time::time_duration>(metaTypeId) ||
           Is<NumberItem>(metaTypeId);
}

}  // namespace mw::gui
