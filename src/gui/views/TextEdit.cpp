#include "gui/views/TextEdit.h"

#include <optional>
#include <unordered_map>

#include <QLocale>
#include <QRegularExpression>

#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/ValueText.h"
#include "gui/views/DocumentView.h"
#include "serialization/Property.h"

namespace mw::gui {

namespace {

/// Counts the calls active on this thread, so that a name template asking for the name
/// ends instead of recursing without bound.
class NestingGuard {
public:
    NestingGuard() : m_entered(s_depth < kMaxDepth)
    {
        if (m_entered) {
            ++s_depth;
        }
    }
    ~NestingGuard()
    {
        if (m_entered) {
            --s_depth;
        }
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool IsEntered() const noexcept { return m_entered; }

private:
    static constexpr int kMaxDepth = 6;
    static thread_local int s_depth;
    bool m_entered;
};

thread_local int NestingGuard::s_depth = 0;

bool IsKey(const QString& key, const char* name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

/// The document key's value; false when the key is none of them.
bool FindDocumentValue(const QString& key, const DocumentView& view, int page, int pages, QString& value)
{
    if (IsKey(key, "[page]")) {
        value = ToString(page, QLocale());
    } else if (IsKey(key, "[pages]")) {
        value = ToString(pages, QLocale());
    } else if (IsKey(key, "[view]")) {
        // The printed headers are rich text, and the title carries object names.
        value = view.windowTitle().toHtmlEscaped();
    } else {
        return false;
    }
    return true;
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
    if (added) {
        it->second = ResolvePropertyPath(classId, path, false);
    }
    return it->second;
}

/// The object's value for the key; false when the object has nothing of that name.
bool FindObjectValue(const QString& key, const domain::Object& object, QString& value)
{
    if (IsKey(key, "[className]")) {
        value = GetClassName(object.GetClassId(), false);
        return true;
    }
    const QString name = key.mid(1, key.size() - 2);
    const serialization::Property* property = object.FindProperty(name.toStdString());
    if (!property) {
        return false;
    }
    if (name == QLatin1String("name")) {
        value = GetObjectName(object);
    } else if (const auto* task = dynamic_cast<const domain::Task*>(&object);
               task && name == QLatin1String("material")) {
        value = MakeTaskMaterialName(*task);
    } else {
        const std::optional<serialization::PropertyInfo>& info = ResolveCached(object.GetClassId(), name);
        const QVariant variant =
            info ? PropertyValueToQVariant(*info, property->GetValue(), nullptr, &object) : QVariant();
        // Only an object reference needs the project, and finding it walks up the parents.
        const domain::Project* project = variant.userType() == qMetaTypeId<ObjectItem>() ? &object.GetProject() : nullptr;
        value = ToString(variant, QLocale(), {}, project, QString());
    }
    return true;
}

}  // namespace

QString FormatTextEdit(const QString& text, const DocumentView* view, int page, int pages,
                       const domain::Object* object)
{
    const NestingGuard guard;
    if (!guard.IsEntered()) {
        return {};
    }
    static const QRegularExpression field(QStringLiteral("(\\[[^]]+\\])"));
    const domain::Object* sources[] = {object, GetProject()};
    QString result = text;
    qsizetype offset = 0;
    for (QRegularExpressionMatch match = field.match(result, offset); match.hasMatch();
         match = field.match(result, offset)) {
        const QString key = match.captured(1);
        QString value;
        bool known = view && FindDocumentValue(key, *view, page, pages, value);
        for (const domain::Object* source : sources) {
            if (!value.isEmpty() || !source) {
                continue;
            }
            known = FindObjectValue(key, *source, value) || known;
        }
        if (!known) {
            // Until the full set of fields exists, what this cannot fill is left for the reader.
            offset = match.capturedEnd(1);
            continue;
        }
        result.replace(match.capturedStart(1), match.capturedLength(1), value);
        offset = match.capturedStart(1) + value.size();
    }
    return result;
}

}  // namespace mw::gui
