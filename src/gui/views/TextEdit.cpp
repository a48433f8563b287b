/*
 * Fills a text template: bracketed fields are replaced by values from a view's document, from an
 * object or from the current project. FormatTextEdit takes the parsed field list from a cache,
 * asks FindDocumentValue and then FindObjectValue for the values, and joins them with the literal
 * text between the fields. The depth counter, the parsed texts and the resolved property paths are
 * kept per thread, so they need no lock. A value may itself come from a name template and re-enter
 * FormatTextEdit, which is why the depth is bounded and the parsed lists are shared.
 */
#include "gui/views/TextEdit.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTime>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/ValueText.h"
#include "gui/views/DocumentView.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/Property.h"

namespace mw::gui {

namespace {

/// Counts the calls active on this thread, so that a name template asking for the name
/// ends instead of recursing without bound.
class NestingGuard {
public:
    // The depth is tested before it is raised: calls that find 0 to 5 enter, and a seventh nested
    // call finds 6 and is refused.
    NestingGuard() : m_entered(s_depth < kMaxDepth)
    {
        if (m_entered) {
            ++s_depth;
        }
    }
    ~NestingGuard()
    {
        // A refused guard did not raise the count, so it must not lower it; otherwise the outer
        // calls still running would be counted too low.
        if (m_entered) {
            --s_depth;
        }
    }
    // A copy would lower the count a second time for one entry.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool IsEntered() const noexcept { return m_entered; }

private:
    static constexpr int kMaxDepth = 6;
    static thread_local int s_depth;
    bool m_entered;
};

thread_local int NestingGuard::s_depth = 0;

// The key keeps its brackets, so "[PAGE]" matches "[page]" while "[ page ]" does not.
bool IsKey(const QString& key, const char* name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

/// The document keys, recognised only when a view is given.
enum class DocumentKey { None, Page, Pages, View, Filter, File, Path, Date, Time, SaveDate, AppName, AppVersion };

// Runs while a text is parsed, not while it is filled: ParseFields stores the result in the field,
// so the linear search costs nothing for further objects.
DocumentKey FindDocumentKey(const QString& key)
{
    static const std::pair<const char*, DocumentKey> keys[] = {
        {"[page]", DocumentKey::Page},         {"[pages]", DocumentKey::Pages},
        {"[view]", DocumentKey::View},         {"[filter]", DocumentKey::Filter},
        {"[file]", DocumentKey::File},         {"[path]", DocumentKey::Path},
        {"[date]", DocumentKey::Date},         {"[time]", DocumentKey::Time},
        {"[savedate]", DocumentKey::SaveDate}, {"[appName]", DocumentKey::AppName},
        {"[appVersion]", DocumentKey::AppVersion}};
    for (const auto& [name, value] : keys) {
        if (IsKey(key, name)) {
            return value;
        }
    }
    return DocumentKey::None;
}

QString GetDocumentFileName()
{
    MainWindowServices* services = GetMainWindowServices();
    return services != nullptr ? services->GetDocumentFileName() : QString();
}

/// The document key's value, empty where it has none.
QString FindDocumentValue(DocumentKey key, const DocumentView& view, int page, int pages)
{
    switch (key) {
    case DocumentKey::None:
        return {};
    case DocumentKey::Page:
        return ToString(static_cast<double>(page), QLocale(), 0, false);
    case DocumentKey::Pages:
        return ToString(static_cast<double>(pages), QLocale(), 0, false);
    case DocumentKey::View:
        return view.windowTitle();
    case DocumentKey::Filter: {
        const presentation::ViewSettings* settings = view.GetViewSettings();
        const presentation::Filter* filter = settings != nullptr ? settings->activeFilter() : nullptr;
        return filter != nullptr ? QString::fromStdString(filter->GetName()) : QString();
    }
    case DocumentKey::File:
        return QFileInfo(GetDocumentFileName()).fileName();
    case DocumentKey::Path: {
        const QString file = GetDocumentFileName();
        // A canonical path exists just for a file that is on disk; for a name without a file Qt
        // returns an empty string and the field counts as unfilled.
        return file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
    }
    case DocumentKey::Date:
        return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    case DocumentKey::Time:
        return QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    case DocumentKey::SaveDate: {
        const QString file = GetDocumentFileName();
        const QFileInfo info(file);
        // The save date is the file's modification date as the file system reports it, so a
        // document without a file on disk has none.
        return file.isEmpty() || !info.exists() ? QString()
                                                : QLocale().toString(info.lastModified().date(), QLocale::ShortFormat);
    }
    case DocumentKey::AppName:
        return QGuiApplication::applicationDisplayName();
    case DocumentKey::AppVersion:
        return QCoreApplication::applicationVersion();
    }
    return {};
}

/// ResolvePropertyPath without the project's dynamic properties, which depends on the class
/// and the path only: automatic names fill the same fields of every object.
const std::optional<serialization::PropertyInfo>& ResolveCached(const serialization::ClassIdType& classId,
                                                                const QString& path)
{
    struct Key {
        serialization::ClassIdType classId;
        QString path;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept
        {
            return serialization::ObjectIdHash()(key.classId) ^ qHash(key.path);
        }
    };
    thread_local std::unordered_map<Key, std::optional<serialization::PropertyInfo>, KeyHash> cache;
    auto [it, added] = cache.try_emplace(Key{classId, path});
    // A path that does not resolve is stored too, as an empty optional, so the failed search is
    // not repeated for the next object of the class.
    if (added) {
        it->second = ResolvePropertyPath(classId, path, false);
    }
    // The reference stays good when later calls add entries, because an unordered_map does not
    // move its elements on a rehash.
    return it->second;
}

/// A bracketed field of a text, found once per text: what the regular expression
/// "\\[[^]]+\\]" matches when the search resumes after each field.
struct Field {
    // The fields that FindObjectValue treats in their own way; Other is looked up as a property
    // alone.
    enum class Kind { Other, Uuid, ClassId, ClassName, Name, Material };
    qsizetype start = 0;
    qsizetype length = 0;
    /// With its brackets, as written.
    QString key;
    /// Without them.
    QString name;
    // The name in the form FindProperty takes, converted once here instead of once per object.
    std::string propertyName;
    Kind kind = Kind::Other;
    DocumentKey documentKey = DocumentKey::None;
};

// In "a[]b[name]" the empty pair at 1 is passed over, the next bracket is found at 4 and its end
// at 9, which gives a field with start 4, length 6 and name "name".
std::vector<Field> ParseFields(const QString& text)
{
    std::vector<Field> fields;
    const qsizetype size = text.size();
    for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0 && open + 1 < size;
         open = text.indexOf(QLatin1Char('['), open + 1)) {
        if (text[open + 1] == QLatin1Char(']')) {
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 2);
        if (close < 0) {
            // With no closing bracket from here on, a later opening one cannot be closed either;
            // the rest stays literal text.
            break;
        }
        Field field;
        field.start = open;
        field.length = close - open + 1;
        field.key = text.mid(open, field.length);
        field.name = text.mid(open + 1, field.length - 2);
        field.propertyName = field.name.toStdString();
        // Document key and kind are stored independently, as the text is parsed without knowing
        // whether a view will be given. Without one, "[date]" is tried as a property named "date".
        field.documentKey = FindDocumentKey(field.key);
        // The three identifiers match in any letter case, but "name" and "material" must be
        // written exactly so; "[Name]" stays Other.
        if (IsKey(field.key, "[uuid]")) {
            field.kind = Field::Kind::Uuid;
        } else if (IsKey(field.key, "[classId]")) {
            field.kind = Field::Kind::ClassId;
        } else if (IsKey(field.key, "[className]")) {
            field.kind = Field::Kind::ClassName;
        } else if (field.name == QLatin1String("name")) {
            field.kind = Field::Kind::Name;
        } else if (field.name == QLatin1String("material")) {
            field.kind = Field::Kind::Material;
        }
        fields.push_back(std::move(field));
        // The loop step searches from open + 1, so the next search begins just after this field.
        open = close;
    }
    return fields;
}

/// The fields of a text, parsed once per text: names and labels fill the same few templates
/// for every object. Shared, so that a nested call may add texts while its caller reads.
std::shared_ptr<const std::vector<Field>> FindFields(const QString& text)
{
    constexpr std::size_t kMaxTexts = 256;
    thread_local std::unordered_map<QString, std::shared_ptr<const std::vector<Field>>> cache;
    if (const auto found = cache.find(text); found != cache.end()) {
        return found->second;
    }
    if (cache.size() >= kMaxTexts) {
        // Dropping all texts at once keeps the cache bounded without tracking use. Lists still
        // held by running calls survive through their shared pointers.
        cache.clear();
    }
    auto fields = std::make_shared<const std::vector<Field>>(ParseFields(text));
    cache.emplace(text, fields);
    return fields;
}

/// The object's value for the field, empty where the object has none.
QString FindObjectValue(const Field& field, const domain::Object& object)
{
    // Holds the identifier as a fallback while the property is looked up; it stays empty for the
    // other kinds.
    QString value;
    switch (field.kind) {
    case Field::Kind::ClassName:
        // Returns before the property lookup, so a property called "className" does not replace
        // the class name.
        return GetClassName(object.GetClassId(), false);
    case Field::Kind::Uuid:
        value = ToString(object.GetObjectId());
        break;
    case Field::Kind::ClassId:
        value = ToString(object.GetClassId());
        break;
    default:
        break;
    }
    // A property of the key's name wins over the identifiers: "uuid" reads the same, and an
    // object's own "classId" property is what the key asks for there.
    const serialization::Property* property = object.FindProperty(field.propertyName);
    if (!property) {
        return value;
    }
    if (field.kind == Field::Kind::Name) {
        return GetObjectName(object);
    }
    // Only tasks have this composed name; a "material" property of another object takes the
    // general path below.
    if (const auto* task = dynamic_cast<const domain::Task*>(&object); task && field.kind == Field::Kind::Material) {
        return MakeTaskMaterialName(*task);
    }
    const std::optional<serialization::PropertyInfo>& info = ResolveCached(object.GetClassId(), field.name);
    const QVariant variant = info ? PropertyValueToQVariant(*info, property->GetValue(), GetObjectCalendar(object), &object) : QVariant();
    // Only an object reference needs the project, and finding it walks up the parents.
    const domain::Project* project = variant.userType() == qMetaTypeId<ObjectItem>() ? &object.GetProject() : nullptr;
    return ToString(variant, QLocale(), {}, project, QString());
}

}  // namespace

QString FormatTextEdit(const QString& text, const DocumentView* view, int page, int pages,
                       const domain::Object* object, FieldValues values)
{
    // Must be a named local: it has to live until the function returns to cover the nested calls
    // made while values are fetched.
    const NestingGuard guard;
    if (!guard.IsEntered()) {
        return {};
    }
    // This pointer keeps the list alive during the loop, even if a nested call empties the cache.
    const std::shared_ptr<const std::vector<Field>> fields = FindFields(text);
    if (fields->empty()) {
        return text;
    }
    // The order is the precedence: the project is asked when the object is null or gave an empty
    // value, so an empty property of the object also lets the project's value through.
    const domain::Object* sources[] = {object, GetProject()};
    QString result;
    result.reserve(text.size());
    // Offset in the original text up to which it has been copied. For "Page [page]!" the field
    // starts at 5 with length 6, so "Page " is copied, the value appended, and copying goes on at
    // 11 with "!".
    qsizetype copied = 0;
    for (const Field& field : *fields) {
        QString value = view ? FindDocumentValue(field.documentKey, *view, page, pages) : QString();
        for (const domain::Object* source : sources) {
            if (value.isEmpty() && source) {
                value = FindObjectValue(field, *source);
            }
        }
        result.append(QStringView(text).mid(copied, field.start - copied));
        // Escaping applies to the inserted value alone; markup in the template itself passes
        // through unchanged.
        result.append(values == FieldValues::Html ? value.toHtmlEscaped() : value);
        copied = field.start + field.length;
    }
    result.append(QStringView(text).mid(copied));
    return result;
}

}  // namespace mw::gui
