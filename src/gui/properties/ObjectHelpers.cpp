/*
 * Reads and writes the per-view display flags of objects and builds their labels and descriptions
 * from property values. The flag functions share one reader and one writer, which must agree on
 * where a flag is kept. The label functions differ in how they obtain the template, and the text
 * is then formatted by FormatTextEdit with the object as context.
 */
#include "gui/properties/ObjectHelpers.h"

#include <any>
#include <string>

#include <QCoreApplication>

#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/project/Project.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/views/DocumentView.h"
#include "gui/views/TextEdit.h"
#include "gui/views/View.h"
#include "presentation/graphics/GraphicsObject.h"
#include "serialization/StateObject.h"

namespace mw::gui {

namespace {

// A graphics object carries the flag itself under the plain name, whichever view asks. Other
// objects use a key made by the view.
bool ReadViewFlag(const View& view, const domain::Object& object, const char* name, bool defaultValue)
{
    if (const auto* graphics = dynamic_cast<const presentation::GraphicsObject*>(&object)) {
        return graphics->GetPropertyValue<bool>(name, defaultValue);
    }
    // Through the registered class defaults, so a class hidden by default stays hidden.
    const std::any value = GetPropertyValue(object, view.MakeSettingsKey(QString::fromUtf8(name)));
    // The pointer form of any_cast yields null for an empty value or another type instead of
    // throwing, so both end in defaultValue.
    const bool* flag = std::any_cast<bool>(&value);
    return flag ? *flag : defaultValue;
}

void WriteViewFlag(const View& view, domain::Object& object, const char* name, bool value)
{
    // The same distinction as in ReadViewFlag; if the two differed, a written flag would not be
    // found again.
    if (dynamic_cast<presentation::GraphicsObject*>(&object)) {
        object.SetProperty(name, value);
        return;
    }
    object.SetProperty(view.MakeSettingsKey(QString::fromUtf8(name)).toStdString(), value);
}

}  // namespace

bool IsObjectVisible(const View& view, const domain::Object& object)
{
    return ReadViewFlag(view, object, "visible", true);
}

bool IsObjectLocked(const View& view, const domain::Object& object)
{
    return ReadViewFlag(view, object, "locked", false);
}

void SetObjectVisible(const View& view, domain::Object& object, bool value)
{
    WriteViewFlag(view, object, "visible", value);
}

void SetObjectLocked(const View& view, domain::Object& object, bool value)
{
    WriteViewFlag(view, object, "locked", value);
}

namespace {

/// The label of `object` from its template `value` (empty without one).
QString FormatObjectLabel(const domain::Object& object, const View& view, const std::any& value)
{
    if (!value.has_value()) {
        return {};
    }
    // A value that is present must be a std::string, otherwise any_cast throws. The view is passed
    // as null when it is not a DocumentView.
    return FormatTextEdit(QString::fromStdString(std::any_cast<std::string>(value)),
                          dynamic_cast<const DocumentView*>(&view), -1, -1, &object);
}

}  // namespace

QString MakeObjectLabel(const domain::Object& object, const View& view)
{
    return FormatObjectLabel(object, view, GetPropertyValue(object, view.MakeSettingsKey(QStringLiteral("label"))));
}

// key is converted from name, so name has to be declared first in the class. Holding both forms
// spares a caller that labels many objects from making the key for each one.
ObjectLabelKey::ObjectLabelKey(const View& view)
    : name(view.MakeSettingsKey(QStringLiteral("label"))), key(name.toStdString())
{
}

QString MakeObjectLabel(const domain::Object& object, const View& view, const ObjectLabelKey& key)
{
    return FormatObjectLabel(object, view,
                             GetPropertyValue(object, key.name, object.FindProperty(key.key), nullptr, nullptr));
}

QString GetObjectLabel(const domain::Object& object, const QString& text)
{
    // An invisible object gets the placeholder, and its text is not formatted at all.
    if (object.IsInvisible()) {
        return QCoreApplication::translate("mw::gui::GetObjectLabel", "(None)");
    }
    return FormatTextEdit(text, nullptr, -1, -1, &object);
}

QString MakeObjectDescription(const domain::Object& object)
{
    const serialization::ClassIdType classId = object.GetClassId();
    // Stays in effect for classes without a branch below, so every object gets a description.
    const char* name = "defaultObjectName";
    if (classId == domain::Task::GetStaticClassId()) {
        name = "defaultTaskName";
    } else if (classId == domain::Intersection::GetStaticClassId()) {
        name = "defaultIntersectionName";
    } else if (classId == domain::Haul::GetStaticClassId()) {
        name = "defaultHaulName";
    } else if (classId == domain::Dependency::GetStaticClassId()) {
        name = "defaultDependencyName";
    } else if (classId == domain::Baseline::GetStaticClassId()) {
        name = "defaultBaselineName";
    }
    const domain::Project& project = object.GetProject();
    // The lookup depends only on the project and the property name, which are passed along with
    // it. The lambda can hold the bare pointer because name points to a string literal.
    return NameReadBatch::Remember(&project, name, [&project, name] {
        const std::any value = GetPropertyValue(project, QString::fromLatin1(name));
        // Throws when the project property is absent or not a std::string, so each of the names
        // above needs a text value.
        return QString::fromStdString(std::any_cast<std::string>(value));
    });
}

}  // namespace mw::gui
