/*
 * Turns a persistent class's id into what the user sees of it: a translated name, an icon and a
 * help topic. MakeRows lists the raw rows, and the constructor, which runs once behind
 * GetInstance, translates their texts, makes the icons and derives the faded ones. From then on
 * the table is read and not changed, so references and pointers into it stay valid. GetName,
 * GetIcon and GetHelpTopic go through Find, each with its own fallback for an id without a row.
 * GetClassIdentifier bypasses the table and asks the object factory for the untranslated name.
 */
#include "gui/foundation/ClassIdTranslator.h"

#include <string_view>

#include <QCoreApplication>

#include <boost/uuid/string_generator.hpp>

#include "domain/core/Object.h"
#include "domain/locations/ActualHaul.h"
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
#include "gui/foundation/Icons.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Map.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/ObjectFactory.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Qt finds a translation by context and source text together, so this must stay equal to the
// context in MW_CLASS_TEXT and to the one GetName uses for "Unknown"; otherwise the lookup misses
// and the source text is shown.
constexpr const char* kClassIdContext = "mw::gui::ClassIdTranslator";

// Expands to the bare source literal and translates nothing. Rows can therefore hold plain
// pointers, and the translation waits until the constructor runs.
#define MW_CLASS_TEXT(text) QT_TRANSLATE_NOOP("mw::gui::ClassIdTranslator", text)

// The raw form of an Entry. The pointers refer to string literals, so copying a row is cheap and
// nothing has to be freed. A null iconFile means that the row has no icon, and a helpTopic of 0
// that it has no help page.
struct Row {
    ClassIdType classId;
    const char* name;
    const char* pluralName;
    const char* iconFile;
    int helpTopic;
};

/// The haul-truck import settings live in the exchange-format library above this one; only
/// their id is needed here.
ClassIdType GetHaulTruckImportSettingsClassId()
{
    // The id is repeated by hand and must stay equal to that of the settings class, or lookups of
    // that class miss its row. The text is parsed at run time, while the table is built, and the
    // generator throws on malformed text.
    return boost::uuids::string_generator()("fe532b63-8750-41a5-b6fc-b24d7f7c0229");
}

// A class becomes known to the translator by a row here. The order of rows carries no meaning,
// since they end in a hash map, but an id may occur just once: the constructor checks this.
std::vector<Row> MakeRows()
{
    namespace d = domain;
    namespace p = presentation;
    // The Task row, for example, makes GetName give the translation of "Task", or of "Tasks" for
    // the plural, GetIcon the image shape_square.png and GetHelpTopic 16. The view settings repeat
    // one text as name and plural, so GetName answers the same for both.
    return {
        {d::Calendar::GetStaticClassId(), MW_CLASS_TEXT("Calendar"), MW_CLASS_TEXT("Calendars"), "calendar.png", 1},
        {d::Intersection::GetStaticClassId(), MW_CLASS_TEXT("Intersection"), MW_CLASS_TEXT("Intersections"),
         "intersection.png", 10},
        {d::Task::GetStaticClassId(), MW_CLASS_TEXT("Task"), MW_CLASS_TEXT("Tasks"), "shape_square.png", 16},
        {d::Location::GetStaticClassId(), MW_CLASS_TEXT("Location"), MW_CLASS_TEXT("Locations"), "road.png", 11},
        {d::Resource::GetStaticClassId(), MW_CLASS_TEXT("Resource"), MW_CLASS_TEXT("Resources"), "helmet.png", 14},
        {d::Material::GetStaticClassId(), MW_CLASS_TEXT("Material"), MW_CLASS_TEXT("Materials"), "soil_layers.png",
         12},
        {d::Dependency::GetStaticClassId(), MW_CLASS_TEXT("Dependency"), MW_CLASS_TEXT("Dependencies"), "link.png", 7},
        {d::Haul::GetStaticClassId(), MW_CLASS_TEXT("Haul"), MW_CLASS_TEXT("Hauls"), "manual_move_mode.png", 9},
        {d::Project::GetStaticClassId(), MW_CLASS_TEXT("Project"), MW_CLASS_TEXT("Projects"), "database.png", 26},
        {p::LocationLayout::GetStaticClassId(), MW_CLASS_TEXT("Location layout"), MW_CLASS_TEXT("Location layouts"),
         "location_configuration.png", 56},
        {p::Filter::GetStaticClassId(), MW_CLASS_TEXT("Filter"), MW_CLASS_TEXT("Filters"), "filter.png", 54},
        {p::MassCurve::GetStaticClassId(), MW_CLASS_TEXT("Mass curve"), MW_CLASS_TEXT("Mass curves"), "masscurve.png",
         59},
        {p::ObjectFilter::GetStaticClassId(), MW_CLASS_TEXT("Object filter"), MW_CLASS_TEXT("Object filters"),
         "filter.png", 54},
        {d::UsageBreak::GetStaticClassId(), MW_CLASS_TEXT("Usage break"), MW_CLASS_TEXT("Usage breaks"),
         "usage_break.png", 17},
        {p::Criterion::GetStaticClassId(), MW_CLASS_TEXT("Criterion"), MW_CLASS_TEXT("Criteria"), "filter.png", 54},
        {p::Polygon::GetStaticClassId(), MW_CLASS_TEXT("Polygon"), MW_CLASS_TEXT("Polygons"), "draw_polygon.png", 21},
        {p::Image::GetStaticClassId(), MW_CLASS_TEXT("Image"), MW_CLASS_TEXT("Images"), "image.png", 21},
        {d::Object::GetStaticClassId(), MW_CLASS_TEXT("Object"), MW_CLASS_TEXT("Objects"), "brick.png", 0},
        {p::Map::GetStaticClassId(), MW_CLASS_TEXT("Map"), MW_CLASS_TEXT("Maps"), "map.png", 58},
        {p::Line::GetStaticClassId(), MW_CLASS_TEXT("Line"), MW_CLASS_TEXT("Lines"), "draw_line.png", 21},
        {p::MassHaulViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Mass Haul View"), MW_CLASS_TEXT("Mass Haul View"),
         "mass_haul_view.png", 2},
        {p::GanttViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Gantt View"), MW_CLASS_TEXT("Gantt View"),
         "gantt_view.png", 55},
        {p::TimeLocationViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Time-Location View"),
         MW_CLASS_TEXT("Time-Location View"), "time_location_view.png", 63},
        {p::MassCurveViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Mass Curve View"),
         MW_CLASS_TEXT("Mass Curve View"), "mass_curve_view.png", 59},
        {p::MapViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Map View"), MW_CLASS_TEXT("Map View"), "map_view.png",
         57},
        {p::ResourceGraphViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Resource Graph View"),
         MW_CLASS_TEXT("Resource Graph View"), "resource_view.png", 62},
        {p::ChartViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Chart View"), MW_CLASS_TEXT("Chart View"),
         "chart_view.png", 52},
        {GetHaulTruckImportSettingsClassId(), MW_CLASS_TEXT("Haul Truck import settings"),
         MW_CLASS_TEXT("Haul Truck import settings"), "chart_line_edit.png", 0},
        {p::Rectangle::GetStaticClassId(), MW_CLASS_TEXT("Rectangle"), MW_CLASS_TEXT("Rectangles"),
         "shape_square.png", 21},
        {p::Ellipse::GetStaticClassId(), MW_CLASS_TEXT("Ellipse"), MW_CLASS_TEXT("Ellipses"), "draw_ellipse.png", 21},
        {p::TextBox::GetStaticClassId(), MW_CLASS_TEXT("Text box"), MW_CLASS_TEXT("Text boxes"), "text_large_cap.png",
         21},
        {d::HaulResource::GetStaticClassId(), MW_CLASS_TEXT("Haul resource"), MW_CLASS_TEXT("Haul resources"),
         "tipper.png", 0},
        {p::Report::GetStaticClassId(), MW_CLASS_TEXT("Report"), MW_CLASS_TEXT("Reports"), "report.png", 61},
        {p::ViewSettings::GetStaticClassId(), MW_CLASS_TEXT("View"), MW_CLASS_TEXT("View"), "chart_line_edit.png", 64},
        {p::ObjectGridViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Data Sheet"), MW_CLASS_TEXT("Data Sheet"),
         "table.png", 53},
        {p::WmsMap::GetStaticClassId(), MW_CLASS_TEXT("WMS map"), MW_CLASS_TEXT("WMS maps"), "map.png", 58},
        {p::TileMap::GetStaticClassId(), MW_CLASS_TEXT("Tile map"), MW_CLASS_TEXT("Tile maps"), "map_torn.png", 58},
        {d::Baseline::GetStaticClassId(), MW_CLASS_TEXT("Baseline"), MW_CLASS_TEXT("Baselines"), "baseline.png", 6},
        {d::ActualHaul::GetStaticClassId(), MW_CLASS_TEXT("Actual haul"), MW_CLASS_TEXT("Actual hauls"),
         "manual_move_mode.png", 4},
        {p::Chart::GetStaticClassId(), MW_CLASS_TEXT("Chart"), MW_CLASS_TEXT("Charts"), "chart.png", 52},
        {DatasetClassId, MW_CLASS_TEXT("Dataset"), MW_CLASS_TEXT("Datasets"), nullptr, 0},
        {p::ProjectViewSettings::GetStaticClassId(), MW_CLASS_TEXT("Project Explorer"),
         MW_CLASS_TEXT("Project Explorer"), "application_side_tree.png", 43},
    };
}

#undef MW_CLASS_TEXT

}  // namespace

// Works in two passes: the first fills the map from the rows, the second derives each faded icon
// from the finished normal one.
ClassIdTranslator::ClassIdTranslator()
{
    const std::vector<Row> rows = MakeRows();
    m_entries.reserve(rows.size());
    for (const Row& row : rows) {
        Entry entry;
        // The text is fixed in the language installed at this moment. A translator installed later
        // does not change it, because the table is never rebuilt.
        entry.name = QCoreApplication::translate(kClassIdContext, row.name);
        entry.pluralName = QCoreApplication::translate(kClassIdContext, row.pluralName);
        // A row without a file, such as that of DatasetClassId, keeps the default-constructed,
        // empty QIcon.
        if (row.iconFile != nullptr) {
            entry.icon = MakeIcon(QString::fromLatin1(row.iconFile));
        }
        // HelpTopic is declared with int as its underlying type, so each row's number can be held
        // without naming an enumerator. The cast is needed because int does not convert to an enum
        // by itself.
        entry.helpTopic = static_cast<HelpTopic>(row.helpTopic);
        // emplace keeps the first entry when the id is already there and reports false.
        const bool inserted = m_entries.emplace(row.classId, std::move(entry)).second;
        // Two rows with one id would otherwise lose the second one silently, and its class would
        // show the other row's name and icon.
        ASSERT(inserted);
    }
    // The entries are bound by reference, so the faded icon is stored in the map itself. The row
    // without a file passes through here too, which means MakeFadedIcon also receives an empty
    // icon.
    for (auto& [classId, entry] : m_entries) {
        entry.fadedIcon = MakeFadedIcon(entry.icon, 0.1);
    }
}

const ClassIdTranslator& ClassIdTranslator::GetInstance()
{
    // A local static is built on the first call, and the language guarantees that this happens
    // once even if threads race for it. Building it at program start would come before any
    // translator could be installed.
    static const ClassIdTranslator instance;
    return instance;
}

// The reference stays valid until the program's statics are destroyed, since it refers either to
// an entry of the unchanging table or to a static.
const QString& ClassIdTranslator::GetName(const ClassIdType& classId, bool plural) const
{
    const Entry* entry = Find(classId);
    if (entry == nullptr) {
        // Static, because a reference is returned and a local string would be gone by then. It is
        // translated at the first miss.
        static const QString unknown = QCoreApplication::translate("mw::gui::ClassIdTranslator", "Unknown");
        return unknown;
    }
    return plural ? entry->pluralName : entry->name;
}

const QIcon& ClassIdTranslator::GetIcon(const ClassIdType& classId, bool enabled) const
{
    const Entry* entry = Find(classId);
    if (entry == nullptr) {
        // Made at the first miss and then shared, whatever `enabled` says: an unknown class has no
        // faded variant.
        static const QIcon missing = MakeIcon(QStringLiteral("missing.png"));
        return missing;
    }
    const QIcon& icon = enabled ? entry->icon : entry->fadedIcon;
    // An icon without an image gives a null pixmap. Asking here for the icon of a row with a null
    // iconFile therefore fails this check, while Find hands out such a row without it.
    ASSERT(!icon.pixmap(16, 16).isNull());
    return icon;
}

// An id without a row gives the zero topic, the same as a row whose topic is 0, so a caller cannot
// tell the two apart by the result.
HelpTopic ClassIdTranslator::GetHelpTopic(const ClassIdType& classId) const
{
    const Entry* entry = Find(classId);
    return entry == nullptr ? HelpTopic{} : entry->helpTopic;
}

const ClassIdTranslator::Entry* ClassIdTranslator::Find(const ClassIdType& classId) const
{
    const auto it = m_entries.find(classId);
    return it == m_entries.end() ? nullptr : &it->second;
}

// The first use of this function or of GetClassIcon may build the whole table, with all its
// translations and icons, so it can cost far more than later calls.
const QString& GetClassName(const ClassIdType& classId, bool plural)
{
    return ClassIdTranslator::GetInstance().GetName(classId, plural);
}

const QIcon& GetClassIcon(const ClassIdType& classId, bool enabled)
{
    return ClassIdTranslator::GetInstance().GetIcon(classId, enabled);
}

QString GetClassIdentifier(const ClassIdType& classId)
{
    const serialization::ObjectFactory& factory = serialization::ObjectFactory::Instance();
    // Asked first, so that the factory is not queried for the name of an id it does not know.
    if (!factory.IsRegistered(classId)) {
        return {};
    }
    const std::string_view name = factory.GetClassName(classId);
    // Cuts after the last colon: in "mw::domain::Calendar" that is position 11, so the identifier
    // starts at 12 and reads "Calendar". A name without a colon is taken whole.
    const std::size_t colon = name.rfind(':');
    const std::string_view identifier = colon == std::string_view::npos ? name : name.substr(colon + 1);
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size()));
}

}  // namespace mw::gui
