/*
 * Reads the values, colours, pens, fonts and names that the GUI shows for model objects, keeps
 * per-object defaults in the settings, and creates objects by class id. A property read tries the
 * visible material's colour, then the object's own property, then the default registered for the
 * property editor. The drawing functions take what an object lacks from the preferences, and pens
 * and brushes build on the object's colour. Tooltips turn property values into escaped text. Name
 * texts can be remembered per thread while a NameReadBatch lives, and creation fills gaps in the
 * selection with the project's root objects.
 */
#include "gui/foundation/ObjectValues.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include <QCoreApplication>
#include <QSettings>
#include <QTextDocumentFragment>

#include "domain/core/DynamicType.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/StateManager.h"
#include "serialization/StringConversion.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// A task with a real material shows and edits the material's colour as its own.
const domain::Material* GetColorMaterial(const serialization::StateObject& object, const QString& name)
{
    // The name is compared first, so that other properties cost no cast. Null means the object's
    // own colour counts: for another property, for an object that is no task, and for a task whose
    // material is missing or invisible.
    if (name != QLatin1String("color")) {
        return nullptr;
    }
    const auto* task = dynamic_cast<const domain::Task*>(&object);
    if (!task) {
        return nullptr;
    }
    const domain::Material* material = task->GetMaterial();
    return material && !material->IsInvisible() ? material : nullptr;
}

/// The presentation default that the property editor registers for the class under the
/// name; null for none.
const std::any* FindPresentationDefault(const serialization::ClassIdType& classId, const QString& name)
{
    // The pointer leads into the manager's own records; callers copy the value at once instead of
    // keeping the pointer.
    if (const auto* records = PropertyManager::GetInstance().FindPresentationProperties(classId)) {
        const auto found = records->find(name);
        if (found != records->end()) {
            return &found->second.defaultValue;
        }
    }
    return nullptr;
}

/// The names that every drawn object is asked for, each made once.
const serialization::PropertyKey kColorKey("color");
const serialization::PropertyKey kStatusKey("status");
const serialization::PropertyKey kLineWidthKey("lineWidth");
const serialization::PropertyKey kLineStyleKey("lineStyle");
const serialization::PropertyKey kFontFamilyKey("fontFamily");
const serialization::PropertyKey kFontSizeKey("fontSize");
const serialization::PropertyKey kFontBoldKey("fontBold");
const serialization::PropertyKey kFontItalicKey("fontItalic");
const serialization::PropertyKey kFontUnderlineKey("fontUnderline");
const serialization::PropertyKey kFontStrikeoutKey("fontStrikeout");

/// `color` replaced by the object's own "color" as GetPropertyValue gives it, for an object
/// that shows no material's colour (no task with a visible material), then given `alpha`.
QColor ApplyOwnColor(const serialization::StateObject& object, QColor color, double alpha)
{
    const serialization::Property* property = object.FindProperty(kColorKey);
    std::any own;
    if (property) {
        // A sensitive property leaves `own` empty, and the registered default is not consulted
        // either, so `color` stays as it was passed in.
        if (!property->IsSensitive()) {
            own = property->GetValue();
        }
    } else if (const std::any* fallback = FindPresentationDefault(object.GetClassId(), QStringLiteral("color"))) {
        own = *fallback;
    }
    // The pointer form of any_cast gives null for an empty value or one of another type, so such a
    // value leaves `color` unchanged instead of throwing.
    if (const auto* value = std::any_cast<serialization::Color>(&own)) {
        color = ToQColor(value->GetValue(), true);
    }
    // Set last, so that it replaces whatever alpha came with the object's own colour.
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

// Without a project the search takes the current one, and gives null when there is none. The
// result is also null for an id whose object is not a domain::Object.
domain::Object* FindObject(const serialization::ObjectIdType& id, const domain::Project* project)
{
    if (!project) {
        project = GetProject();
    }
    if (!project) {
        return nullptr;
    }
    return dynamic_cast<domain::Object*>(project->GetManager().GetObjectManager().GetObject(id));
}

std::any GetPropertyValue(const serialization::StateObject& object, const QString& name, bool* editable)
{
    const serialization::Property* property = object.FindProperty(name.toStdString());
    // The editor's data only decides whether the value is editable, so it is looked up only when
    // the caller asks for that and the property exists.
    const PropertyManager::PropertyData* data =
        property && editable ? PropertyManager::GetInstance().FindPropertyText(name) : nullptr;
    return GetPropertyValue(object, name, property, data, editable);
}

// For callers that have already looked up `property` and `data`. Both may be null: without
// `property` the defaults apply, and without `data` the property alone decides whether it is
// editable. An empty result means that there is no value to show or that it must not be shown.
std::any GetPropertyValue(const serialization::StateObject& object, const QString& name,
                          const serialization::Property* property, const PropertyManager::PropertyData* data,
                          bool* editable)
{
    // Cleared here as well, so that a caller that forgets to clear it never reads garbage.
    if (editable) {
        *editable = false;
    }
    // Comes before the object's own property, because a task may have a "color" of its own that
    // its visible material overrides.
    if (const domain::Material* material = GetColorMaterial(object, name)) {
        if (editable) {
            *editable = true;
        }
        return material->GetPropertyValue("color");
    }
    if (property) {
        // Passwords never leave their object through the generic path.
        if (property->IsSensitive()) {
            return {};
        }
        if (editable) {
            *editable = property->IsEditable();
            // A value shown through a getter without its setter cannot be written back.
            if (data && ((data->textListGetter && !data->textListSetter) ||
                         (data->multiOptionGetter && !data->multiOptionSetter))) {
                *editable = false;
            }
        }
        return property->GetValue();
    }
    // The object has no such property yet; the default is shown as its value and may be edited.
    if (const std::any* fallback = FindPresentationDefault(object.GetClassId(), name)) {
        if (editable) {
            *editable = true;
        }
        return *fallback;
    }
    // A custom property that the object does not have is editable although its value is empty, so
    // that a first value can be entered.
    if (editable && IsCustomPropertyName(name)) {
        *editable = true;
    }
    return {};
}

// A task with a visible material takes the material's colour, and a location may take the colour
// of its status. Anything else uses its own colour over the preferred one, with `alpha` applied.
QColor GetObjectColor(const domain::Object& object, double alpha, bool useStatusColor)
{
    const Preferences& preferences = GetPreferences();
    QColor color = preferences.objectColor;
    // Every drawn object asks: the class test is made once per class, not cast per object.
    if (domain::IsOfType<domain::Task>(object)) {
        const domain::Material* material = static_cast<const domain::Task&>(object).GetMaterial();
        if (material && !material->IsInvisible()) {
            // A material is neither a task nor a location: its own colour.
            return ApplyOwnColor(*material, color, alpha);
        }
    } else if (domain::IsOfType<domain::Location>(object)) {
        const auto* location = static_cast<const domain::Location*>(&object);
        // An object without a status counts as Unknown, which has no colour name, so a location
        // without one goes on to the preferred location colour.
        const QString statusName = GetStatusColorName(
            location->GetPropertyValue<domain::TaskStatus>(kStatusKey, domain::TaskStatus::Unknown));
        if (!statusName.isEmpty() && useStatusColor) {
            // The status colour is a property of the location itself, for instance "colorFinished"
            // for a finished one. This form of any_cast throws unless the value is a Color, so the
            // property or its registered default must exist. `alpha` has no effect on this path.
            const std::any value = GetPropertyValue(object, statusName);
            return ToQColor(std::any_cast<serialization::Color>(value).GetValue(), true);
        }
        color = preferences.locationColor;
    }
    // A task gets here only without a visible material, as ApplyOwnColor requires.
    return ApplyOwnColor(object, color, alpha);
}

// Names the property that holds the colour, not the colour itself. The result is empty for a
// status without one, such as Unknown, which callers must test before they look the property up.
QString GetStatusColorName(domain::TaskStatus status)
{
    switch (status) {
    case domain::TaskStatus::NotStarted:
        return QStringLiteral("colorNotStarted");
    case domain::TaskStatus::InProgress:
        return QStringLiteral("colorInProgress");
    case domain::TaskStatus::Finished:
        return QStringLiteral("colorFinished");
    case domain::TaskStatus::Downtime:
        return QStringLiteral("colorDowntime");
    default:
        return {};
    }
}

// Status colours are left out on purpose of the last argument: a finished location is filled in
// its own or the preferred location colour.
QBrush GetObjectBrush(const domain::Object& object, double alpha)
{
    return QBrush(GetObjectColor(object, alpha, false), Qt::SolidPattern);
}

// An object without a line width gets 3, and one without a line style gets the preferred style.
// The stored style is cast unchecked, so its number must be one of Qt::PenStyle. The colour is the
// one GetObjectBrush uses, so outline and fill match for an equal `alpha`.
QPen GetObjectPen(const domain::Object& object, double alpha)
{
    const int width = object.GetPropertyValue<int>(kLineWidthKey, 3);
    const int style = object.GetPropertyValue<int>(kLineStyleKey, GetPreferences().lineStyle);
    return QPen(QBrush(GetObjectColor(object, alpha, false), Qt::SolidPattern), double(width),
                static_cast<Qt::PenStyle>(style), Qt::SquareCap, Qt::BevelJoin);
}

QFont GetObjectFont(const domain::Object& object)
{
    const Preferences& preferences = GetPreferences();
    // Starts from the preferred plain font with each attribute below already set: setting an
    // equal value again leaves its shared data alone, so that most objects copy one font.
    struct PlainFont {
        QString family;
        int size = 0;
        QFont font;
    };
    // One per thread, so no lock is needed. It is rebuilt when the preferred family or size
    // differs from the one it was made with; the initial size of 0 differs from any positive
    // preferred size, so the first call fills it.
    thread_local PlainFont plain;
    if (plain.size != preferences.fontSize || plain.family != preferences.fontFamily) {
        plain.family = preferences.fontFamily;
        plain.size = preferences.fontSize;
        plain.font = QFont();
        plain.font.setFamily(plain.family);
        plain.font.setPointSize(plain.size);
        plain.font.setWeight(QFont::Normal);
        plain.font.setItalic(false);
        plain.font.setUnderline(false);
        plain.font.setStrikeOut(false);
    }
    // The copy shares its data with `plain` until an attribute really changes, so the setters
    // below never alter the font kept for the next object.
    QFont font = plain.font;
    // The preferred family as it is, not converted for every object that has none of its own.
    const std::any family = object.GetPropertyValue(kFontFamilyKey);
    // An object without a family, or with a value that is no string, keeps the preferred one
    // already in the font.
    if (const auto* own = family.has_value() ? std::any_cast<std::string>(&family) : nullptr) {
        font.setFamily(QString::fromStdString(*own));
    }
    font.setPointSize(object.GetPropertyValue<int>(kFontSizeKey, preferences.fontSize));
    font.setWeight(object.GetPropertyValue<bool>(kFontBoldKey, false) ? QFont::Bold : QFont::Normal);
    font.setItalic(object.GetPropertyValue<bool>(kFontItalicKey, false));
    font.setUnderline(object.GetPropertyValue<bool>(kFontUnderlineKey, false));
    font.setStrikeOut(object.GetPropertyValue<bool>(kFontStrikeoutKey, false));
    return font;
}

// An object without a font colour gets the preferred one, first converted to the stored colour
// type so that both go through the same conversion back.
QColor GetObjectFontColor(const domain::Object& object)
{
    const serialization::Color fallback(ToRgb(GetPreferences().fontColor));
    return ToQColor(object.GetPropertyValue<serialization::Color>("fontColor", fallback).GetValue(), false);
}

namespace {

// The id is part of the key, so two owners with a property of the same name keep separate
// defaults. It is lower-cased so that one object always gives one spelling. Both parts are put in
// by a single arg call, which leaves a "%1" inside `name` untouched. Changing this format would
// lose the defaults users have already stored.
QString MakeDefaultKey(const serialization::StateObject& owner, const QString& name)
{
    return QStringLiteral("Properties/%1/%2").arg(ToString(owner.GetObjectId()).toLower(), name);
}

}  // namespace

// Goes to the application's settings, not into the object, so the project is not changed by it.
void SetDefaultPropertyValue(const serialization::StateObject& owner, const QString& name, const QVariant& value)
{
    QSettings().setValue(MakeDefaultKey(owner, name), value);
}

QVariant GetDefaultPropertyValue(const serialization::StateObject& owner, const QString& name,
                                 const QVariant& defaultValue)
{
    return QSettings().value(MakeDefaultKey(owner, name), defaultValue);
}

// Stores the object's id as text. Null is stored as an empty text, which GetDefaultPropertyObject
// reads back as null; it overwrites an earlier choice.
void SetDefaultPropertyObject(const serialization::StateObject& owner, const QString& name,
                              const domain::Object* object)
{
    SetDefaultPropertyValue(owner, name, object ? ToString(object->GetObjectId()) : QString());
}

domain::Object* GetDefaultPropertyObject(const serialization::StateObject& owner, const QString& name)
{
    // A default that was never stored also reads as empty text, so both cases end in null below.
    const QString text = GetDefaultPropertyValue(owner, name, QString()).toString();
    if (text.isEmpty()) {
        return nullptr;
    }
    const auto id = serialization::UuidFromString(text.toStdString());
    // The id is looked up among the objects of the owner's own manager, and an object that is not
    // a domain::Object gives null.
    return dynamic_cast<domain::Object*>(owner.GetManager().GetObjectManager().GetObject(id));
}

// Compares with a fixed list, which is built once on the first call. A new class needs an entry
// here and a branch in CreateObjectFromClassId.
bool IsCreatableClassId(const serialization::ClassIdType& classId)
{
    static const serialization::ClassIdType kCreatable[] = {
        domain::Resource::GetStaticClassId(),         domain::Calendar::GetStaticClassId(),
        domain::Material::GetStaticClassId(),         domain::Location::GetStaticClassId(),
        domain::Task::GetStaticClassId(),             domain::Intersection::GetStaticClassId(),
        presentation::LocationLayout::GetStaticClassId(), presentation::Filter::GetStaticClassId(),
        domain::HaulResource::GetStaticClassId(),     presentation::WmsMap::GetStaticClassId(),
        presentation::TileMap::GetStaticClassId(),    domain::UsageBreak::GetStaticClassId(),
        presentation::MassCurve::GetStaticClassId(),  domain::Baseline::GetStaticClassId(),
    };
    return std::find(std::begin(kCreatable), std::end(kCreatable), classId) != std::end(kCreatable);
}

// Null when the object has no "calendar" property or when the reference is to something else.
// MakePropertyLine passes the result on when it converts a value to text.
const domain::Calendar* GetObjectCalendar(const serialization::StateObject& object)
{
    // References come out of a property as the persistent base class, never as a calendar.
    return dynamic_cast<const domain::Calendar*>(object.GetPropertyValue<serialization::StateObject*>("calendar", nullptr));
}

// Appends to `linked` without clearing it or removing duplicates: an object that is linked in two
// ways appears twice. Tasks give the tasks at the other end of their dependencies; materials give
// their neighbours in the sequence, their sources and destinations, and the materials refined
// along with those. Other objects add nothing.
void AddLinkedObjects(const domain::Object& object, std::vector<domain::Object*>& linked)
{
    if (const auto* task = dynamic_cast<const domain::Task*>(&object)) {
        for (const domain::Dependency* link : task->predecessors()) {
            linked.push_back(link->GetPredecessor());
        }
        for (const domain::Dependency* link : task->successors()) {
            linked.push_back(link->successor());
        }
        return;
    }
    const auto* material = dynamic_cast<const domain::Material*>(&object);
    if (material == nullptr) {
        return;
    }
    const auto addRefined = [&linked](const domain::Material::RefiningMap& refinings) {
        for (const auto& [refined, coefficient] : refinings) {
            linked.push_back(refined);
        }
    };
    for (const auto& [predecessor, delay] : material->predecessors()) {
        linked.push_back(predecessor);
    }
    linked.insert(linked.end(), material->successors().begin(), material->successors().end());
    for (const auto& [source, entry] : material->sources()) {
        linked.push_back(source);
        // For a source, the refinings are stored in this material's own entry.
        addRefined(entry.second);
    }
    for (const auto& [destination, coefficient] : material->destinations()) {
        linked.push_back(destination);
        // For a destination, they are kept on the other side, so the destination is asked for
        // those that belong to this material.
        addRefined(destination->GetRefinings(*material));
    }
}

// Builds rich text from up to three paragraphs: the heading, one line for each property name, and
// the comment. An empty `title` means the object's name. Each name must be known to the
// PropertyManager, because MakePropertyLine asserts it.
QString MakeToolTip(const domain::Object& object, const QStringList& propertyNames, const QString& title)
{
    // Names, values and comments come from shared project files: none of them may bring markup.
    const QString heading = title.isEmpty() ? QString::fromStdString(object.GetName()) : title;
    QString text = QStringLiteral("<p style='white-space: pre'><b>%1</b></p>").arg(heading.toHtmlEscaped());
    if (!propertyNames.isEmpty()) {
        QStringList lines;
        for (const QString& name : propertyNames) {
            // Each line is escaped before the joining, so that a "<" in a value shows as a
            // character while the "<br/>" between the lines still breaks them.
            lines << MakePropertyLine(object, name).toHtmlEscaped();
        }
        text += QStringLiteral("<p style='white-space: pre'>%1</p>").arg(lines.join(QStringLiteral("<br/>")));
    }
    const std::string comment = object.GetPropertyValue<std::string>("comment", {});
    if (!comment.empty()) {
        // The stored comment is rich text; only its plain text is shown.
        const QString plain = QTextDocumentFragment::fromHtml(QString::fromStdString(comment)).toPlainText();
        // Escaped again, because the plain text may contain "<" where the rich text had an entity.
        // This paragraph has no "pre" style, so a long comment wraps.
        text += QStringLiteral("<p>%1</p>").arg(plain.toHtmlEscaped());
    }
    return text;
}

// Gives the property's label and its value in the user's locale, as in "Label: value". The text is
// not escaped; a caller that puts it into rich text has to do that, as MakeToolTip does. `name`
// must have a text registered with the PropertyManager.
QString MakePropertyLine(const domain::Object& object, const QString& name)
{
    const PropertyManager::PropertyData* data = PropertyManager::GetInstance().FindPropertyText(name);
    ASSERT(data);
    const QVariant value = GetPropertyVariant(object.GetClassId(), name, object.GetPropertyValue(name.toStdString()),
                                              GetObjectCalendar(object), &object, false);
    return QStringLiteral("%1: %2").arg(data->text, ToString(value, QLocale()));
}

// The name for display, with a memo sign after it when the object has a comment. It is not the
// stored name and must not be written back or compared with one.
QString GetObjectName(const domain::Object& object)
{
    QString name = QString::fromStdString(object.GetName());
    if (!object.GetPropertyValue<std::string>("comment", {}).empty()) {
        name += QStringLiteral(" \U0001F4DD");
    }
    return name;
}

// The task must have a material. An invisible one is not named to the user; the class name of
// tasks stands in for it.
QString MakeTaskMaterialName(const domain::Task& task)
{
    const domain::Material* material = task.GetMaterial();
    ASSERT(material);
    if (material->IsInvisible()) {
        return GetClassName(domain::Task::GetStaticClassId(), false);
    }
    // The material alone identifies this text, so the second part of the key is null. Other texts
    // remembered for a material need a key of their own, or they would be mixed up with its name.
    return NameReadBatch::Remember(material, nullptr, [material] { return QString::fromStdString(material->GetName()); });
}

// Texts are found by address, so the owners and keys must outlive the batch: a new object at a
// freed address would get the old one's text. A name changed meanwhile still gives the text
// remembered first.
struct NameReadBatch::Memo {
    struct KeyHash {
        std::size_t operator()(const std::pair<const void*, const void*>& key) const noexcept
        {
            // The factor makes the order of the two pointers count, so that {a, b} and {b, a}
            // usually fall into different buckets.
            return std::hash<const void*>()(key.first) * 31 ^ std::hash<const void*>()(key.second);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, QString, KeyHash> texts;
    bool wholeNames = true;
};

namespace {

// Points to the memo of the outermost batch on this thread, which owns it; null while there is
// none.
thread_local NameReadBatch::Memo* t_nameMemo = nullptr;

}  // namespace

NameReadBatch::NameReadBatch(Keep keep)
{
    // A batch inside another makes no memo: it shares the outer one, and its own `keep` has no
    // effect.
    if (!t_nameMemo) {
        m_memo = std::make_unique<Memo>();
        m_memo->wholeNames = keep == Keep::WholeNames;
        t_nameMemo = m_memo.get();
    }
}

NameReadBatch::~NameReadBatch()
{
    // Only the batch that made the memo ends it, so an inner batch leaves the outer one working.
    // It must be destroyed on the thread that constructed it, since the pointer is that thread's
    // own.
    if (m_memo) {
        t_nameMemo = nullptr;
    }
}

// Without a batch on this thread, `make` runs on every call. Within one it runs on the first call
// for a pair: two requests for {material, null} make the text once, and the second gets the stored
// copy. If `make` throws, nothing is stored and the next call tries again.
QString NameReadBatch::Remember(const void* owner, const void* key, const std::function<QString()>& make)
{
    Memo* memo = t_nameMemo;
    if (!memo) {
        return make();
    }
    if (const auto found = memo->texts.find({owner, key}); found != memo->texts.end()) {
        return found->second;
    }
    // Made before it is stored: making it may remember others, and may throw.
    QString text = make();
    memo->texts.emplace(std::pair{owner, key}, text);
    return text;
}

// False also when no batch is active, so callers need not test for one first.
bool NameReadBatch::KeepsWholeNames()
{
    return t_nameMemo != nullptr && t_nameMemo->wholeNames;
}

// Uses `context`, typically the selected objects, to choose parents and references for the new
// object. An open project is required, and classes kept in the settings also need those. A class
// id without a branch ends in the assertion at the bottom.
domain::Object* CreateObjectFromClassId(const serialization::ClassIdType& classId, const ObjectSet& context)
{
    domain::Project* project = GetProject();
    ASSERT(GetProject());
    ObjectSet objects = context;
    // After these two steps the set holds at least one location and one task, which is what lets
    // the branches below dereference the first of each without a test. The caller's set is not
    // touched, as this is a copy.
    if (!FindFirstOfClass<domain::Location>(objects)) {
        objects.insert(project->rootLocation());
    }
    if (!FindFirstOfClass<domain::Task>(objects)) {
        objects.insert(project->rootTask());
    }
    // Fetched only in the branches that need it, so that creating a task or a calendar does not
    // depend on the settings being there.
    const auto settings = [] {
        presentation::Settings* result = GetSettings();
        ASSERT(result);
        return result;
    };
    if (classId == domain::Resource::GetStaticClassId()) {
        // A resource made while resources are selected groups them.
        domain::ResourceUnitsMap units;
        // Each selected resource goes in with 1.0 units; with none selected the map is empty.
        // Selecting two resources gives a map of two entries.
        for (const domain::Resource* member : GetObjectsOfClass<domain::Resource>(objects)) {
            units.emplace(member, 1.0);
        }
        return Create<domain::Resource>(*project, units);
    }
    if (classId == domain::Calendar::GetStaticClassId()) {
        return domain::CreateCalendar(*project);
    }
    if (classId == domain::Material::GetStaticClassId()) {
        return Create<domain::Material>(*project);
    }
    if (classId == domain::Location::GetStaticClassId()) {
        return Create<domain::Location>(static_cast<domain::Object&>(*FindFirstOfClass<domain::Location>(objects)));
    }
    if (classId == domain::Task::GetStaticClassId()) {
        // The material may be null, since no default is added for it above; task and location are
        // there in any case.
        return Create<domain::Task>(*FindFirstOfClass<domain::Task>(objects),
                                    static_cast<const domain::Material*>(FindFirstOfClass<domain::Material>(objects)),
                                    FindFirstOfClass<domain::Location>(objects));
    }
    if (classId == domain::Intersection::GetStaticClassId()) {
        const auto locations = GetObjectsOfClass<domain::Location>(objects);
        auto it = locations.begin();
        domain::Location& first = **it;
        // One location, possibly just the root, makes an intersection from that alone. With three
        // selected, the first two that GetObjectsOfClass gives are used and the third is ignored.
        if (locations.size() < 2) {
            return Create<domain::Intersection>(first);
        }
        return Create<domain::Intersection>(first, **++it);
    }
    if (classId == presentation::LocationLayout::GetStaticClassId()) {
        return Create<presentation::LocationLayout>(static_cast<domain::Object&>(*settings()));
    }
    if (classId == presentation::Filter::GetStaticClassId()) {
        return Create<presentation::Filter>(*settings());
    }
    if (classId == domain::HaulResource::GetStaticClassId()) {
        return Create<domain::HaulResource>(*project);
    }
    // Both kinds of map belong to the map view's settings, so they share the lookup and its check
    // before they part.
    if (classId == presentation::WmsMap::GetStaticClassId() || classId == presentation::TileMap::GetStaticClassId()) {
        presentation::MapViewSettings* map = settings()->mapViewSettings();
        ASSERT(map);
        if (classId == presentation::WmsMap::GetStaticClassId()) {
            return Create<presentation::WmsMap>(*map);
        }
        return Create<presentation::TileMap>(*map);
    }
    if (classId == domain::UsageBreak::GetStaticClassId()) {
        return Create<domain::UsageBreak>(static_cast<domain::Object&>(*FindFirstOfClass<domain::Location>(objects)));
    }
    if (classId == presentation::MassCurve::GetStaticClassId()) {
        return Create<presentation::MassCurve>(static_cast<domain::Object&>(*settings()));
    }
    if (classId == domain::Baseline::GetStaticClassId()) {
        return Create<domain::Baseline>(static_cast<domain::Object&>(*project));
    }
    if (classId == presentation::Chart::GetStaticClassId()) {
        return Create<presentation::Chart>(static_cast<domain::Object&>(*settings()));
    }
    if (classId == presentation::Report::GetStaticClassId()) {
        return Create<presentation::Report>(static_cast<domain::Object&>(*settings()));
    }
    ASSERT(false);
}

}  // namespace mw::gui
