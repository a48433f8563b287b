#include "gui/foundation/CustomTypes.h"

#include <algorithm>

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

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::CustomTypes", text);
}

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

QString ToQuantityText(const NumberItem& item)
{
    return ToString(domain::Quantity(*item.value, item.unit.toStdString()), QLocale(), item.decimals, false);
}

QString ToNumberText(const NumberItem& item)
{
    if (!item.value) {
        return {};
    }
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

QString ToObjectText(const QVariant& value, const domain::Project* project, const QString& noneText)
{
    const domain::Object* object = ToObject(value, project);
    if (!object || object->IsInvisible()) {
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
        const auto* object = dynamic_cast<const domain::Object*>(entry.second);
        if (!object || object->GetName() != name) {
            continue;
        }
        if (object->GetClassId() == classId) {
            return object;
        }
        candidate = object;
    }
    return candidate;
}

NumberItem ToNumberItem(const QString& text, const QVariant& prototype)
{
    NumberItem item = prototype.value<NumberItem>();
    if (prototype.isValid()) {
        switch (item.type) {
        case 0:
        case 1: item.value = ToDouble(text, QLocale()); break;
        case 2:
        case 3: item.value = FromPercentage(text, QLocale()); break;
        case 4:
        case 5: item.value = QLocale().toInt(text); break;
        case 6:
        case 7: {
            const domain::Quantity quantity = ToQuantity(text);
            item.value = quantity.IsValid() ? quantity.GetValue() : 0.0;
            item.unit = QString::fromStdString(quantity.GetUnit());
            break;
        }
        default: break;
        }
        return item;
    }
    // Without a prototype the text tells the kind: a number, a percentage, else a quantity.
    bool ok = false;
    const double number = ToDouble(text, QLocale(), &ok);
    if (ok) {
        item.type = 0;
        item.value = number;
        return item;
    }
    const double fraction = FromPercentage(text, QLocale(), &ok);
    if (ok) {
        item.type = 2;
        item.value = fraction;
        return item;
    }
    const domain::Quantity quantity = ToQuantity(text);
    item.type = 6;
    item.value = quantity.IsValid() ? quantity.GetValue() : 0.0;
    item.unit = QString::fromStdString(quantity.GetUnit());
    return item;
}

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
    QMetaType::registerConverter<NumberItem, double>([](const NumberItem& value) { return value.value.value_or(0.0); });
}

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
    ASSERT(false);
}

QVariant FromString(const QString& text, const QVariant& prototype, int metaTypeId)
{
    const int type = metaTypeId == -1 ? prototype.userType() : metaTypeId;
    switch (type) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Bool: return IsTrueText(text);
    case QMetaType::Int: return QLocale().toInt(text);
    case QMetaType::Double: return ToDouble(text, QLocale());
    case QMetaType::QString: return text;
    case QMetaType::QStringList: return SplitList(text);
    case QMetaType::QDate: return ToQDate(ToDate(text, NoAdjustment, nullptr, QString()), false);
    case QMetaType::QDateTime: return ToQDateTime(ToDate(text, NoAdjustment, nullptr, QString()), false);
    case QMetaType::QTime: return ToQTime(ToTimeOfDay(text));
    case QMetaType::QFont: return QFont(text);
    case QMetaType::QColor: return ToQColor(text);
    default: break;
    }
    if (Is<OptionItem>(type)) {
        OptionItem item = prototype.value<OptionItem>();
        item.value = -1;
        for (const auto& [key, optionText] : item.options) {
            if (optionText == text) {
                item.value = key;
            }
        }
        return QVariant::fromValue(item);
    }
    if (Is<ObjectItem>(type)) {
        return MakeObjectItemVariant(FindObjectByName(text, prototype.value<ObjectItem>().classId));
    }
    if (Is<date::Date>(type)) {
        return QVariant::fromValue(ToDate(text, NoAdjustment, nullptr, QString()));
    }
    if (Is<date::TimeDuration>(type)) {
        return QVariant::fromValue(ToDuration(text, nullptr));
    }
    if (Is<TimeItem>(type)) {
        return QVariant::fromValue(TimeItem{ToTimeOfDay(text)});
    }
    if (Is<WorkDateItem>(type)) {
        WorkDateItem item = GetReadingDateItem(prototype);
        item.date = ToDate(text, item.mode, item.calendar, item.format);
        return QVariant::fromValue(item);
    }
    if (Is<WorkTimeDurationItem>(type)) {
        WorkTimeDurationItem item = prototype.value<WorkTimeDurationItem>();
        item.duration = ToDuration(text, item.calendar);
        return QVariant::fromValue(item);
    }
    if (Is<HierarchyItem>(type)) {
        HierarchyItem item = prototype.value<HierarchyItem>();
        item.text = text;
        return QVariant::fromValue(item);
    }
    if (Is<std::optional<bool>>(type)) {
        std::optional<bool> flag;
        if (IsTrueText(text)) {
            flag = true;
        } else if (IsFalseText(text)) {
            flag = false;
        }
        return QVariant::fromValue(flag);
    }
    if (Is<boost::posix_time::ptime>(type)) {
        return QVariant::fromValue(ToDate(text, NoAdjustment, nullptr, QString()).GetTime());
    }
    if (Is<boost::posix_time::time_duration>(type)) {
        return QVariant::fromValue(ToDuration(text, nullptr).GetDuration());
    }
    if (Is<NumberItem>(type)) {
        return QVariant::fromValue(ToNumberItem(text, prototype));
    }
    if (Is<MultiOptionItem>(type)) {
        MultiOptionItem item = prototype.value<MultiOptionItem>();
        item.selected = ParseSelectedOptions(text, item.options);
        return QVariant::fromValue(item);
    }
    return {};
}

namespace {

/// The kinds of text that a cell reads, for IsReadableText and its refusal.
enum class TextKind { Other, Number, WholeNumber, Percentage, Quantity, Date, Time, Duration };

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

bool IsReadableText(const QString& text, const QVariant& prototype, int metaTypeId)
{
    const int type = metaTypeId == -1 ? prototype.userType() : metaTypeId;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return true;
    }
    bool ok = false;
    switch (GetTextKind(prototype, type)) {
    case TextKind::Other: return true;
    case TextKind::Number:
    case TextKind::WholeNumber: ToDouble(trimmed, QLocale(), &ok); return ok;
    case TextKind::Percentage: FromPercentage(trimmed, QLocale(), &ok); return ok;
    case TextKind::Quantity:
        if (!prototype.isValid() && Is<NumberItem>(type)) {
            // Without a prototype FromString reads a percentage too.
            FromPercentage(trimmed, QLocale(), &ok);
        }
        return ok || ToQuantity(trimmed).IsValid();
    case TextKind::Date: {
        const WorkDateItem item = Is<WorkDateItem>(type) ? GetReadingDateItem(prototype) : WorkDateItem();
        return ToDate(trimmed, item.mode, item.calendar, item.format).IsValid();
    }
    case TextKind::Time: return ToQTime(trimmed).isValid();
    case TextKind::Duration: return IsDurationText(trimmed);
    }
    return true;
}

QString MakeUnreadableTextMessage(const QString& text, const QVariant& prototype, int metaTypeId)
{
    const int type = metaTypeId == -1 ? prototype.userType() : metaTypeId;
    const TextKind kind = GetTextKind(prototype, type);
    // The cell's own value is the example where it has one; it reads back as it shows.
    QString example = prototype.isValid() && prototype.userType() == type ? ToString(prototype) : QString();
    if (example.isEmpty() || !IsReadableText(example, prototype, type)) {
        switch (kind) {
        case TextKind::Number: example = ToString(12.5, QLocale(), -1, false); break;
        case TextKind::WholeNumber: example = ToString(12, QLocale()); break;
        case TextKind::Percentage: example = ToPercentage(0.25); break;
        case TextKind::Quantity: {
            const QString unit = Is<NumberItem>(type) ? prototype.value<NumberItem>().unit : QString();
            example = ToString(12.5, QLocale(), -1, false) + QLatin1Char(' ') +
                      (unit.isEmpty() ? QStringLiteral("m") : unit);
            break;
        }
        case TextKind::Date:
            example = ToString(date::Date(2027, 3, 1),
                               Is<WorkDateItem>(type) ? GetReadingDateItem(prototype).format : QString(), false);
            break;
        case TextKind::Time: example = ToString(QTime(8, 0), QString()); break;
        case TextKind::Duration: example = Tr("5d 4h"); break;
        case TextKind::Other: break;
        }
    }
    const char* what = "a value";
    switch (kind) {
    case TextKind::Number: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a number"); break;
    case TextKind::WholeNumber: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a whole number"); break;
    case TextKind::Percentage: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a percentage"); break;
    case TextKind::Quantity: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a number with or without a unit"); break;
    case TextKind::Date: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a date"); break;
    case TextKind::Time: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a time of day"); break;
    case TextKind::Duration: what = QT_TRANSLATE_NOOP("mw::gui::CustomTypes", "a duration"); break;
    case TextKind::Other: break;
    }
    return Tr("\"%1\" cannot be read here. Type %2, such as \"%3\", or clear the cell.")
        .arg(text.trimmed(), Tr(what), example);
}

bool IsTrueText(const QString& text)
{
    for (const QString& word : {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"), Tr("Yes")}) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool IsFalseText(const QString& text)
{
    for (const QString& word : {QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"), Tr("No")}) {
        if (text.compare(word, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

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
