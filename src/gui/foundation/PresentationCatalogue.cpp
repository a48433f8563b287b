// The presentation properties of each class: how views draw and label objects, and the
// project's naming and number settings, with their class defaults.

#include <cmath>
#include <limits>
#include <vector>

#include <QCoreApplication>
#include <QLocale>

#include "date/DateTypes.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "presentation/charts/MassCurve.h"
#include "serialization/Color.h"
#include "serialization/StateObject.h"

// Leaves the literal in place and marks it for Qt's lupdate under the context that Translate looks
// up. The two context strings must stay equal, or the lookup misses and the English text is shown.
// A text passed to Translate without this mark never reaches the translation files.
#define MW_PROPERTY_TEXT(text) QT_TRANSLATE_NOOP("mw::gui::PropertyManager", text)

namespace mw::gui {

namespace {

using serialization::Color;

// Looks the text up at the moment of the call and gives back the source text when no installed
// translator knows it. A text registered through it therefore keeps the language that was active
// at registration.
QString Translate(const char* text)
{
    return QCoreApplication::translate("mw::gui::PropertyManager", text);
}

// The key that SetDistanceIntervalLines writes and AddPresentationProperties hangs the line hooks
// on. It must stay equal to the literal under which the property is registered there.
const QString kDistanceIntervals = QStringLiteral("haulDistanceCombinationIntervals");
// Stands for positive infinity in the edited lines. The getter writes it and the setter looks for
// exactly this text, so both must use the one constant.
const QString kOpenEnd = QStringLiteral("...");

// Turns the stored bounds into one line each, in stored order. The default 0, 500, 1000, 2000,
// infinity gives five lines, the last of them "...". A value of another type gives no lines.
QStringList GetDistanceIntervalLines(const serialization::StateObject*, const std::any& value)
{
    const auto* list = std::any_cast<std::vector<std::any>>(&value);
    if (!list) {
        return {};
    }
    QStringList lines;
    for (const std::any& element : *list) {
        const double* number = std::any_cast<double>(&element);
        // any_cast matches the exact type, so an element held as int is skipped just like one that
        // is no number at all.
        if (!number) {
            continue;
        }
        if (std::isinf(*number) && *number > 0) {
            lines << kOpenEnd;
        } else {
            // The shortest exact form, so that writing the lines back unedited changes nothing.
            lines << ToString(*number, QLocale(), -128, false);
        }
    }
    return lines;
}

// The reverse of the getter: each line that reads as a number in the default locale becomes a
// bound, in the order typed and without sorting, and other lines are dropped. "..." counts as
// infinity only as the last line, so "0", "500", "..." stores 0, 500 and infinity. No lines at all
// store an empty list.
void SetDistanceIntervalLines(serialization::StateObject& owner, const QStringList& lines)
{
    std::vector<std::any> list;
    for (const QString& line : lines) {
        bool ok = false;
        const double number = ToDouble(line, QLocale(), &ok);
        if (ok) {
            list.emplace_back(number);
        }
    }
    if (!lines.isEmpty() && lines.back() == kOpenEnd) {
        list.emplace_back(std::numeric_limits<double>::infinity());
    }
    // The list goes in as a vector of std::any, the form of the default value. A vector of double
    // would make the getter's cast fail and the lines disappear.
    owner.SetProperty(kDistanceIntervals.toStdString(), list);
}

}  // namespace

// Registers a property for one view by putting the view's name before the key and its category
// before the text: "opacity" for the map becomes "MapView/opacity". The same short name can thus
// have its own default in each view. U is deduced from the default, so 0 and 1.0 register
// different value types.
template <class T, class U>
void PropertyManager::AddViewProperty(PresentationView view, const QString& name, const QString& text,
                                      const U& defaultValue)
{
    struct ViewRow {
        const char* prefix;
        Category category;
    };
    // Indexed by the enumerator's number without a range check, so the rows must follow the order
    // of PresentationView, and a new view needs its row at the same position.
    static const ViewRow kViews[] = {{"MassHaulView", Category::MassHaulView},
                                     {"GanttView", Category::GanttView},
                                     {"TimeLocationView", Category::TimeLocationView},
                                     {"MapView", Category::MapView},
                                     {"MassCurveView", Category::MassCurveView}};
    const ViewRow& row = kViews[int(view)];
    AddPresentationProperty<T, U>(QString::fromLatin1(row.prefix) + QLatin1Char('/') + name,
                                  GetCategoryString(row.category) + QStringLiteral(": ") + text, defaultValue,
                                  row.category);
}

template <class T, class U>
void PropertyManager::AddObjectViewProperty(PresentationView view, ObjectViewProperty kind, const U& defaultValue)
{
    struct KindRow {
        const char* name;
        const char* text;
    };
    // Holds untranslated literals, because a static table is filled only once; the translation
    // happens on each call below. The rows must follow the order of ObjectViewProperty.
    static const KindRow kKinds[] = {{"visible", MW_PROPERTY_TEXT("Visible")},
                                     {"label", MW_PROPERTY_TEXT("Label")},
                                     {"locked", MW_PROPERTY_TEXT("Locked")}};
    const KindRow& row = kKinds[int(kind)];
    AddViewProperty<T, U>(view, QString::fromLatin1(row.name), Translate(row.text), defaultValue);
}

// Gives class T the font settings, with family, size and colour taken from the user's preferences
// as they stand when this runs. The preferences are converted to the types the properties store:
// std::string for the family and serialization::Color for the colour.
template <class T>
void PropertyManager::AddFontProperties()
{
    const Preferences& preferences = GetPreferences();
    AddPresentationProperty<T>(QStringLiteral("fontFamily"), Translate(MW_PROPERTY_TEXT("Font family")),
                               preferences.fontFamily.toStdString(), Category::Font);
    // The hint is found by property name alone, so the classes that register a font family share
    // it. Each call for another class sets the same value again.
    GetPropertyData(QStringLiteral("fontFamily")).formatKind = 3;
    AddPresentationProperty<T>(QStringLiteral("fontSize"), Translate(MW_PROPERTY_TEXT("Font size")),
                               preferences.fontSize, Category::Font);
    AddPresentationProperty<T>(QStringLiteral("fontBold"), Translate(MW_PROPERTY_TEXT("Bold")), false,
                               Category::Font);
    AddPresentationProperty<T>(QStringLiteral("fontItalic"), Translate(MW_PROPERTY_TEXT("Italic")), false,
                               Category::Font);
    AddPresentationProperty<T>(QStringLiteral("fontUnderline"), Translate(MW_PROPERTY_TEXT("Underline")), false,
                               Category::Font);
    AddPresentationProperty<T>(QStringLiteral("fontStrikeout"), Translate(MW_PROPERTY_TEXT("Strikeout")), false,
                               Category::Font);
    AddPresentationProperty<T>(QStringLiteral("fontColor"), Translate(MW_PROPERTY_TEXT("Font color")),
                               Color(ToRgb(preferences.fontColor)), Category::Font);
}

template <class T>
void PropertyManager::AddLineProperties()
{
    AddPresentationProperty<T>(QStringLiteral("lineWidth"), Translate(MW_PROPERTY_TEXT("Line width")), 3,
                               Category::Presentation);
    AddPresentationProperty<T>(QStringLiteral("lineStyle"), Translate(MW_PROPERTY_TEXT("Line style")),
                               GetPreferences().lineStyle, Category::Presentation);
    // The keys are Qt's pen style numbers, the same numbering as Preferences::lineStyle, which
    // supplies the default above. A preference of 1 therefore shows as "Solid".
    SetPropertyOptions(QStringLiteral("lineStyle"), {{0, Translate(MW_PROPERTY_TEXT("None"))},
                                                     {1, Translate(MW_PROPERTY_TEXT("Solid"))},
                                                     {2, Translate(MW_PROPERTY_TEXT("Dash"))},
                                                     {3, Translate(MW_PROPERTY_TEXT("Dot"))},
                                                     {4, Translate(MW_PROPERTY_TEXT("Dash dot"))},
                                                     {5, Translate(MW_PROPERTY_TEXT("Dash dot dot"))}});
    // An explicit std::string, since the type of the default decides the type under which the
    // property is registered.
    AddPresentationProperty<T>(QStringLiteral("lineMarkerSymbol"), Translate(MW_PROPERTY_TEXT("Line marker symbol")),
                               std::string(), Category::Presentation);
    AddPresentationProperty<T>(QStringLiteral("lineMarkerSize"), Translate(MW_PROPERTY_TEXT("Line marker size")), 10,
                               Category::Presentation);
    AddPresentationProperty<T>(QStringLiteral("lineMarkerDistance"),
                               Translate(MW_PROPERTY_TEXT("Line marker distance")), 100, Category::Presentation);
    AddPresentationProperty<T>(QStringLiteral("lineMarkerOffset"), Translate(MW_PROPERTY_TEXT("Line marker offset")),
                               0, Category::Presentation);
    GetPropertyData(QStringLiteral("lineMarkerSymbol")).formatKind = 5;
}

void PropertyManager::AddPresentationProperties()
{
    using domain::Dependency;
    using domain::Haul;
    using domain::Intersection;
    using domain::Location;
    using domain::Material;
    using domain::Project;
    using domain::Task;
    using presentation::MassCurve;
    using View = PresentationView;
    using Kind = ObjectViewProperty;
    // A std::string rather than a bare literal, from which the templates below would deduce a
    // character array as the value type.
    const std::string nameLabel = "[name]";

    AddObjectViewProperty<Location>(View::Map, Kind::Visible, true);
    AddObjectViewProperty<Location>(View::Map, Kind::Label, nameLabel);
    AddObjectViewProperty<Location>(View::Map, Kind::Locked, false);
    AddObjectViewProperty<Location>(View::MassHaul, Kind::Label, nameLabel);
    AddObjectViewProperty<Location>(View::TimeLocation, Kind::Label, nameLabel);
    AddObjectViewProperty<Location>(View::MassCurve, Kind::Label, nameLabel);
    AddObjectViewProperty<Task>(View::MassHaul, Kind::Visible, true);
    AddObjectViewProperty<Task>(View::MassHaul, Kind::Label, nameLabel);
    AddObjectViewProperty<Task>(View::Gantt, Kind::Visible, true);
    AddObjectViewProperty<Task>(View::Gantt, Kind::Label, nameLabel);
    AddObjectViewProperty<Task>(View::Map, Kind::Visible, true);
    AddObjectViewProperty<Task>(View::Map, Kind::Label, nameLabel);
    AddObjectViewProperty<Task>(View::TimeLocation, Kind::Visible, true);
    AddObjectViewProperty<Task>(View::TimeLocation, Kind::Label, nameLabel);
    AddObjectViewProperty<Intersection>(View::Map, Kind::Visible, true);
    AddObjectViewProperty<Intersection>(View::MassHaul, Kind::Visible, true);
    AddObjectViewProperty<Intersection>(View::MassHaul, Kind::Label, nameLabel);
    AddObjectViewProperty<Dependency>(View::Gantt, Kind::Visible, true);
    AddObjectViewProperty<Dependency>(View::TimeLocation, Kind::Visible, true);
    // Hauls are the one class here whose visibility starts as false.
    AddObjectViewProperty<Haul>(View::MassHaul, Kind::Visible, false);
    AddViewProperty<Material>(View::MassHaul, QStringLiteral("drawOrder"), Translate(MW_PROPERTY_TEXT("Draw order")),
                              0);
    AddViewProperty<Material>(View::MassHaul, QStringLiteral("scale"), Translate(MW_PROPERTY_TEXT("Scale")), 1.0);
    AddViewProperty<Location>(View::Map, QStringLiteral("opacity"), Translate(MW_PROPERTY_TEXT("Opacity")), 0.7);
    // The full key with the view's prefix is needed here, as AddViewProperty registered it. A
    // plain "opacity" would name a different property.
    GetPropertyData(QStringLiteral("MapView/opacity")).formatKind = 1;

    // The objects' own "color" takes its text and category from here.
    AddProperty(QStringLiteral("color"), Translate(MW_PROPERTY_TEXT("Color")), Category::Presentation);
    AddPresentationProperty<Location>(QStringLiteral("colorNotStarted"),
                                      Translate(MW_PROPERTY_TEXT("Color: Not started")),
                                      Color::FromArgb(255, 128, 128, 128), Category::Presentation);
    AddPresentationProperty<Location>(QStringLiteral("colorInProgress"),
                                      Translate(MW_PROPERTY_TEXT("Color: In progress")),
                                      Color::FromArgb(255, 0, 0, 255), Category::Presentation);
    AddPresentationProperty<Location>(QStringLiteral("colorFinished"), Translate(MW_PROPERTY_TEXT("Color: Finished")),
                                      Color::FromArgb(255, 0, 128, 0), Category::Presentation);
    AddPresentationProperty<Location>(QStringLiteral("colorDowntime"), Translate(MW_PROPERTY_TEXT("Color: Downtime")),
                                      Color::FromArgb(255, 0, 255, 255), Category::Presentation);
    AddPresentationProperty<Location>(QStringLiteral("useInProgressTaskColors"),
                                      Translate(MW_PROPERTY_TEXT("Use colors of tasks in progress")), false,
                                      Category::Presentation);

    AddFontProperties<Location>();
    AddFontProperties<Material>();
    AddFontProperties<Task>();
    AddFontProperties<MassCurve>();
    AddLineProperties<Task>();
    AddLineProperties<MassCurve>();

    // Takes the default as auto, so its exact type passes through to the registration: 0 registers
    // an int, 300.0 a double. Texts must come in marked with MW_PROPERTY_TEXT, since the
    // translation happens inside.
    const auto addProject = [this](const char* name, const char* text, const auto& defaultValue) {
        AddPresentationProperty<Project>(QString::fromLatin1(name), Translate(text), defaultValue,
                                         Category::Presentation);
    };
    addProject("defaultObjectName", MW_PROPERTY_TEXT("Default object name"), std::string("[className] [id]"));
    addProject("defaultTaskName", MW_PROPERTY_TEXT("Default task name"), std::string("[material] [materialBasedId]"));
    addProject("defaultIntersectionName", MW_PROPERTY_TEXT("Default intersection name"),
               std::string("[locationFrom] \u2194 [locationTo]"));
    addProject("defaultHaulName", MW_PROPERTY_TEXT("Default haul name"), std::string("[source] \u2192 [destination]"));
    addProject("defaultDependencyName", MW_PROPERTY_TEXT("Default dependency name"),
               std::string("[predecessor] \u2192 [successor]"));
    addProject("decimalPlaces", MW_PROPERTY_TEXT("Decimal places (lengths, stations, quantities)"), 0);
    addProject("defaultBaselineName", MW_PROPERTY_TEXT("Default baseline name"),
               std::string("[className] [id] ([creationTime])"));
    // Each element has to be a double: with 0 in place of 0.0 the first bound would be held as int
    // and GetDistanceIntervalLines would skip it.
    addProject("haulDistanceCombinationIntervals", MW_PROPERTY_TEXT("Combine hauls within distances"),
               std::vector<std::any>{0.0, 500.0, 1000.0, 2000.0, std::numeric_limits<double>::infinity()});
    addProject("haulStationCombinationInterval", MW_PROPERTY_TEXT("Combine hauls within stations"), 300.0);
    PropertyData& intervals = GetPropertyData(kDistanceIntervals);
    intervals.textListGetter = &GetDistanceIntervalLines;
    intervals.textListSetter = &SetDistanceIntervalLines;
    // Stored as a plain int, not as date::Interval, so that it can also hold the -1 added below.
    // The choices must then be attached by property name, as the value's type no longer leads to
    // them.
    addProject("durationResolution", MW_PROPERTY_TEXT("Duration resolution"), int(date::Interval::Day));
    // A copy of the interval names, so that the extra entry stays out of the choices of the
    // enumeration itself. The names must have been registered by AddOptionStrings before this
    // runs.
    OptionItem::StringMap resolutions = GetOptionStrings(typeid(date::Interval));
    resolutions[-1] = Translate(MW_PROPERTY_TEXT("Automatic"));
    SetPropertyOptions(QStringLiteral("durationResolution"), resolutions);
}

}  // namespace mw::gui
