/*
 * Turns a naming pattern into the text shown for an object. One half picks the pattern, from the
 * owning project's setting or a built-in default; the other scans it for bracketed fields and
 * replaces each with the class name, the object's name or a property value as text. The two public
 * label functions share that scan and differ only in how they treat "[name]".
 */
#include "gui/document/ObjectLabel.h"

#include <any>
#include <string>

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include "date/Date.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/ObjectHelpers.h"

namespace mw::gui {

namespace {

struct NamePattern {
    const char* setting;
    const char* defaultPattern;
};

// Compares exact class ids, so an object whose id matches none of these gets the general pattern
// at the end.
NamePattern FindNamePattern(const domain::Object& object)
{
    const serialization::ClassIdType classId = object.GetClassId();
    if (classId == domain::Task::GetStaticClassId()) {
        return {"defaultTaskName", "[material] [materialBasedId]"};
    }
    if (classId == domain::Intersection::GetStaticClassId()) {
        return {"defaultIntersectionName", "[locationFrom] \u2194 [locationTo]"};
    }
    if (classId == domain::Haul::GetStaticClassId()) {
        return {"defaultHaulName", "[source] \u2192 [destination]"};
    }
    if (classId == domain::Dependency::GetStaticClassId()) {
        return {"defaultDependencyName", "[predecessor] \u2192 [successor]"};
    }
    if (classId == domain::Baseline::GetStaticClassId()) {
        return {"defaultBaselineName", "[className] [id] ([modificationTime])"};
    }
    return {"defaultObjectName", "[className] [id]"};
}

/// The text a table cell shows for a property value; empty for a type without one.
QString MakeCellText(const std::any& value)
{
    // Each cast below matches only the exact stored type, without conversion: a bool is not taken
    // for an int, and an object pointer is found only when stored as `StateObject*`.
    const QLocale locale;
    if (const auto* text = std::any_cast<std::string>(&value)) {
        return QString::fromStdString(*text);
    }
    if (const auto* number = std::any_cast<int>(&value)) {
        return ToString(*number, locale);
    }
    if (const auto* number = std::any_cast<double>(&value)) {
        return ToString(*number, locale, -1, false);
    }
    if (const auto* flag = std::any_cast<bool>(&value)) {
        return *flag ? QCoreApplication::translate("mw::gui::GetObjectLabel", "Yes")
                     : QCoreApplication::translate("mw::gui::GetObjectLabel", "No");
    }
    if (const auto* date = std::any_cast<date::Date>(&value)) {
        return ToString(*date, QString(), true);
    }
    if (const auto* pointer = std::any_cast<serialization::StateObject*>(&value)) {
        // A null pointer also ends up here as null and gives empty text, unlike an invisible
        // object, which reads "(None)".
        const auto* object = dynamic_cast<const domain::Object*>(*pointer);
        if (!object) {
            return {};
        }
        if (object->IsInvisible()) {
            return QCoreApplication::translate("mw::gui::GetObjectLabel", "(None)");
        }
        return QString::fromStdString(object->GetName());
    }
    return {};
}

}  // namespace

QString GetDefaultNamePattern(const domain::Object& object)
{
    const domain::Project* project = domain::FindOwningProject(object);
    if (!project) {
        return {};
    }
    const NamePattern pattern = FindNamePattern(object);
    const std::any value = project->GetPropertyValue(pattern.setting);
    // A string setting is used even when it is empty; the default steps in only when the value
    // holds another type or nothing.
    if (const auto* text = std::any_cast<std::string>(&value)) {
        return QString::fromStdString(*text);
    }
    return QString::fromUtf8(pattern.defaultPattern);
}

namespace {

QString ExpandFields(const domain::Object& object, const QString& format, bool expandName)
{
    if (object.IsInvisible()) {
        return QCoreApplication::translate("mw::gui::GetObjectLabel", "(None)");
    }
    // A field name starts with a letter or underscore, so "[12]" or "[]" is plain text and is
    // copied unchanged.
    static const QRegularExpression field(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString label;
    // End of the last match, from which literal text is still to be copied. In "[className] [id]"
    // the first match ends at 11 and the second starts at 12, so one space is copied between them.
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : field.globalMatch(format)) {
        label += format.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString name = match.captured(1);
        if (name == QLatin1String("className")) {
            label += ClassIdTranslator::GetInstance().GetName(object.GetClassId(), false);
        } else if (name == QLatin1String("name") && expandName) {
            // The scan runs over `format`, not `label`, so brackets inside an inserted name are
            // not expanded again.
            label += QString::fromStdString(object.GetName());
        } else if (name == QLatin1String("name") || !object.FindProperty(name.toStdString())) {
            // An automatic name would ask this label again.
            label += match.captured(0);
        } else {
            label += MakeCellText(GetPropertyValue(object, name));
        }
    }
    // Copies the text after the last field, or the whole format when it has no field.
    label += format.mid(last);
    return label;
}

}  // namespace

QString GetObjectLabel(const domain::Object& object, const QString& format)
{
    return ExpandFields(object, format, false);
}

QString ExpandObjectLabel(const domain::Object& object, const QString& format)
{
    return ExpandFields(object, format, true);
}

}  // namespace mw::gui
