// The object property rows and the option texts of enumerations, registered once by the
// property manager's constructor; the row order is the display order.

#include <algorithm>
#include <vector>

#include <optional>

#include <unordered_set>

#include <boost/numeric/conversion/cast.hpp>

#include <QCollatorSortKey>
#include <QLocale>
#include <QRegularExpression>

#include <QCoreApplication>
#include <QTextDocument>

#include "date/DateTypes.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskStatus.h"
#include "domain/tasks/TaskTypes.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ValueText.h"
#include "presentation/charts/MaterialCoefficients.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"
#include "utils/Units.h"

// Marks a literal for translation and expands to the literal itself, so the constant tables below
// hold plain C strings that need no translator when they are set up. The context has to match the
// one in Translate.
#define MW_PROPERTY_TEXT(text) QT_TRANSLATE_NOOP("mw::gui::PropertyManager", text)

namespace mw::gui {

namespace {

// The step from marked literal to shown text. Registration calls it once for each row, so those
// texts stay in the language of that moment; NoneText calls it anew on each use.
QString Translate(const char* text)
{
    return QCoreApplication::translate("mw::gui::PropertyManager", text);
}

// One choice of an enumeration: the enumerator's number and its text, still untranslated. The
// number is what ties the text to a stored value, so it must equal the enumerator's value.
struct OptionRow {
    int value;
    const char* text;
};

// Translates a table into the map that SetOptionStrings takes; the array's length is deduced, so
// adding a row needs no count. If two rows had the same value, the later text would replace the
// earlier one.
template <std::size_t N>
OptionItem::StringMap MakeOptions(const OptionRow (&rows)[N])
{
    OptionItem::StringMap options;
    for (const OptionRow& row : rows) {
        options[row.value] = Translate(row.text);
    }
    return options;
}

/// One catalogue row: key, display text and the presentation hints it sets.
struct PropertyRow {
    // The property's name as objects store it. The entry is found by this name alone, so classes
    // that share a name, such as "type" or "name", also share its text and hints.
    const char* key;
    const char* text;
    // Zero means that the row gives no hint. Rows are filled by position, so one that needs only a
    // date kind must still write this zero, as "startTime" does with 0, 1.
    int formatKind = 0;
    // In the tables below 1 marks the start of a span and 2 its finish; zero leaves the property
    // without a date hint.
    int dateKind = 0;
};

// The attributes are split into two tables because the four filter rows, whose texts are class
// names, are registered between them. Moving a row from one table to the other moves it across the
// filters in the display order.
const PropertyRow kAttributeRows[] = {
    {"delay", MW_PROPERTY_TEXT("Delay")},
    {"min", MW_PROPERTY_TEXT("Minimum")},
    {"hard", MW_PROPERTY_TEXT("Hard")},
    {"type", MW_PROPERTY_TEXT("Type")},
    {"locationFrom", MW_PROPERTY_TEXT("From location")},
    {"stationFrom", MW_PROPERTY_TEXT("From station")},
    {"locationTo", MW_PROPERTY_TEXT("To location")},
    {"stationTo", MW_PROPERTY_TEXT("To station")},
    {"distance", MW_PROPERTY_TEXT("Distance")},
    {"twoWay", MW_PROPERTY_TEXT("Two-way")},
    {"lengthUnit", MW_PROPERTY_TEXT("Length unit")},
    {"currencySymbol", MW_PROPERTY_TEXT("Currency symbol")},
    {"roadClass", MW_PROPERTY_TEXT("Road class")},
    {"excludeEmptyLocations", MW_PROPERTY_TEXT("Exclude locations without tasks")},
    {"excludeEmptyMaterials", MW_PROPERTY_TEXT("Exclude materials without tasks")},
    {"taskDateFilter", MW_PROPERTY_TEXT("Filter tasks by project status date")},
    {"haulDateFilter", MW_PROPERTY_TEXT("Filter hauls by project status date")},
    {"strokeColor", MW_PROPERTY_TEXT("Stroke color")},
    {"strokeWidth", MW_PROPERTY_TEXT("Stroke width")},
    {"link", MW_PROPERTY_TEXT("Link")},
    {"opacity", MW_PROPERTY_TEXT("Opacity"), 1},
    {"imageX1", MW_PROPERTY_TEXT("Image X1"), 2},
    {"imageY1", MW_PROPERTY_TEXT("Image Y1"), 2},
    {"imageX2", MW_PROPERTY_TEXT("Image X2"), 2},
    {"imageY2", MW_PROPERTY_TEXT("Image Y2"), 2},
    {"worldX1", MW_PROPERTY_TEXT("World X1"), 2},
    {"worldY1", MW_PROPERTY_TEXT("World Y1"), 2},
    {"worldX2", MW_PROPERTY_TEXT("World X2"), 2},
    {"worldY2", MW_PROPERTY_TEXT("World Y2"), 2},
    {"pageNumber", MW_PROPERTY_TEXT("Page number")},
    {"password", MW_PROPERTY_TEXT("Password")},
    {"invertX", MW_PROPERTY_TEXT("Invert X-axis")},
    {"invertY", MW_PROPERTY_TEXT("Invert Y-axis")},
    {"url", MW_PROPERTY_TEXT("URL")},
    {"coordinateSystem", MW_PROPERTY_TEXT("Coordinate system")},
    {"grayscale", MW_PROPERTY_TEXT("Grayscale")},
    {"locked", MW_PROPERTY_TEXT("Locked")},
    {"x1", MW_PROPERTY_TEXT("X1"), 2},
    {"y1", MW_PROPERTY_TEXT("Y1"), 2},
    {"x2", MW_PROPERTY_TEXT("X2"), 2},
    {"y2", MW_PROPERTY_TEXT("Y2"), 2},
    {"startWidth", MW_PROPERTY_TEXT("Start width"), 2},
    {"endWidth", MW_PROPERTY_TEXT("End width"), 2},
    {"headLength", MW_PROPERTY_TEXT("Head length"), 2},
    {"headThickness", MW_PROPERTY_TEXT("Head thickness"), 2},
    {"startType", MW_PROPERTY_TEXT("Start type")},
    {"endType", MW_PROPERTY_TEXT("End type")},
    {"x", MW_PROPERTY_TEXT("X"), 2},
    {"y", MW_PROPERTY_TEXT("Y"), 2},
    {"width", MW_PROPERTY_TEXT("Width")},
    {"height", MW_PROPERTY_TEXT("Height")},
    {"text", MW_PROPERTY_TEXT("Text")},
    {"customPolygon", MW_PROPERTY_TEXT("Use custom polygon")},
    {"visible", MW_PROPERTY_TEXT("Visible")},
    {"timingTask", MW_PROPERTY_TEXT("Timing task")},
    {"calendarAxisTopInterval", MW_PROPERTY_TEXT("Timescale top interval")},
    {"calendarAxisMidInterval", MW_PROPERTY_TEXT("Timescale mid interval")},
    {"calendarAxisBottomInterval", MW_PROPERTY_TEXT("Timescale bottom interval")},
    {"showTaskLabels", MW_PROPERTY_TEXT("Show task labels")},
    {"showLabels", MW_PROPERTY_TEXT("Show labels")},
    {"showSumTaskRectangles", MW_PROPERTY_TEXT("Show sum tasks as rectangles")},
    {"speedInUserUnit", MW_PROPERTY_TEXT("Speed")},
    {"extraDuration", MW_PROPERTY_TEXT("Load and unload duration")},
    {"suitable", MW_PROPERTY_TEXT("Suitable for all locations")},
    {"maxDistance", MW_PROPERTY_TEXT("Maximum haul distance")},
    {"exceptions", MW_PROPERTY_TEXT("Exceptions")},
    {"capacities", MW_PROPERTY_TEXT("Capacities")},
    {"displayMode", MW_PROPERTY_TEXT("Display mode")},
    {"maintainAspectRatio", MW_PROPERTY_TEXT("Maintain aspect ratio")},
    {"length", MW_PROPERTY_TEXT("Length")},
    {"data", MW_PROPERTY_TEXT("Size")},
};

// Registered after the filter rows. "materials", "subdomains", "polygon" and "centerline" get
// their line hooks in AddProperties once this table is in.
const PropertyRow kAttributeRowsAfterFilters[] = {
    {"routeString", MW_PROPERTY_TEXT("Route")},
    {"haulDirection", MW_PROPERTY_TEXT("Haul direction")},
    {"groundZeroLocation", MW_PROPERTY_TEXT("Start location")},
    {"groundZeroStation", MW_PROPERTY_TEXT("Start station")},
    {"materials", MW_PROPERTY_TEXT("Materials")},
    {"massCurve", MW_PROPERTY_TEXT("Mass curve")},
    {"chart", MW_PROPERTY_TEXT("Chart")},
    {"showLegend", MW_PROPERTY_TEXT("Show legend")},
    {"showViolations", MW_PROPERTY_TEXT("Show resource constraint violations")},
    {"showCriticalPath", MW_PROPERTY_TEXT("Show critical path")},
    {"showBaseline", MW_PROPERTY_TEXT("Show baseline")},
    {"manual", MW_PROPERTY_TEXT("Manual")},
    {"tileWidth", MW_PROPERTY_TEXT("Tile width")},
    {"tileHeight", MW_PROPERTY_TEXT("Tile height")},
    {"minZoom", MW_PROPERTY_TEXT("Minimum zoom")},
    {"maxZoom", MW_PROPERTY_TEXT("Maximum zoom")},
    {"subdomains", MW_PROPERTY_TEXT("Subdomains")},
    {"onlyMustHaulTasks", MW_PROPERTY_TEXT("Include only must-haul tasks")},
    {"plannedQuantities", MW_PROPERTY_TEXT("Show planned quantities")},
    {"plannedHauls", MW_PROPERTY_TEXT("Show planned hauls")},
    {"actualQuantities", MW_PROPERTY_TEXT("Show actual quantities")},
    {"actualHauls", MW_PROPERTY_TEXT("Show actual hauls")},
    {"includeFacilityHauls", MW_PROPERTY_TEXT("Include facility tasks as planned haul sources")},
    {"stackTypes", MW_PROPERTY_TEXT("Stack materials")},
    {"cumulative", MW_PROPERTY_TEXT("Cumulative")},
    {"tiled", MW_PROPERTY_TEXT("Tiled")},
    {"polygon", MW_PROPERTY_TEXT("Polygon coordinates")},
    {"centerline", MW_PROPERTY_TEXT("Centerline coordinates")},
    {"showMaterialDependencies", MW_PROPERTY_TEXT("Show material dependencies")},
    {"customAreaOfUse", MW_PROPERTY_TEXT("Use custom area of use")},
    {"westBoundLongitude", MW_PROPERTY_TEXT("West bound longitude")},
    {"eastBoundLongitude", MW_PROPERTY_TEXT("East bound longitude")},
    {"southBoundLatitude", MW_PROPERTY_TEXT("South bound latitude")},
    {"northBoundLatitude", MW_PROPERTY_TEXT("North bound latitude")},
};

// "taskParent" and "locationParent" show the same text but are separate keys, so each remains a
// property of its own.
const PropertyRow kGeneralRows[] = {
    {"id", MW_PROPERTY_TEXT("ID")},
    {"autoname", MW_PROPERTY_TEXT("Auto-name")},
    {"name", MW_PROPERTY_TEXT("Name")},
    {"comment", MW_PROPERTY_TEXT("Comment")},
    {"taskParent", MW_PROPERTY_TEXT("Parent")},
    {"locationParent", MW_PROPERTY_TEXT("Parent")},
};

const PropertyRow kLocationRows[] = {
    {"location", MW_PROPERTY_TEXT("Location")},
    {"startStation", MW_PROPERTY_TEXT("Start station")},
    {"centerOfMass", MW_PROPERTY_TEXT("Center of mass")},
    {"endStation", MW_PROPERTY_TEXT("End station")},
    {"offset", MW_PROPERTY_TEXT("Offset")},
    {"order", MW_PROPERTY_TEXT("Direction of work")},
    {"source", MW_PROPERTY_TEXT("Source")},
    {"destination", MW_PROPERTY_TEXT("Destination")},
    {"sourceStartStation", MW_PROPERTY_TEXT("Source start station")},
    {"sourceCenterStation", MW_PROPERTY_TEXT("Source center station")},
    {"sourceEndStation", MW_PROPERTY_TEXT("Source end station")},
    {"destinationStartStation", MW_PROPERTY_TEXT("Destination start station")},
    {"destinationCenterStation", MW_PROPERTY_TEXT("Destination center station")},
    {"destinationEndStation", MW_PROPERTY_TEXT("Destination end station")},
};

// Several of these values are maps or lists of materials, for which AddQuantityProperties attaches
// functions that turn them into lines.
const PropertyRow kQuantityRows[] = {
    {"unit", MW_PROPERTY_TEXT("Unit")},
    {"massUsage", MW_PROPERTY_TEXT("Mass usage")},
    {"sources", MW_PROPERTY_TEXT("Hauls possible from")},
    {"destinations", MW_PROPERTY_TEXT("Hauls possible to")},
    {"refiningSources", MW_PROPERTY_TEXT("Hauls possible through")},
    {"material", MW_PROPERTY_TEXT("Material")},
    {"mustHaul", MW_PROPERTY_TEXT("Must be hauled")},
    {"quantity", MW_PROPERTY_TEXT("Quantity")},
    {"hauledQuantity", MW_PROPERTY_TEXT("Hauled quantity")},
    {"unhauledQuantity", MW_PROPERTY_TEXT("Unhauled quantity")},
    {"sourceMaterial", MW_PROPERTY_TEXT("Source material")},
    {"refined", MW_PROPERTY_TEXT("Refined material")},
    {"destinationQuantity", MW_PROPERTY_TEXT("Destination quantity")},
    {"destinationMaterial", MW_PROPERTY_TEXT("Destination material")},
    {"predecessorMaterials", MW_PROPERTY_TEXT("Predecessor materials")},
    {"successorMaterials", MW_PROPERTY_TEXT("Successor materials")},
};

// "predecessors" and "successors" serve tasks as well as materials; the functions attached to them
// tell the two apart by the type of the value.
const PropertyRow kScheduleRows[] = {
    {"customCalendar", MW_PROPERTY_TEXT("Use custom calendar")},
    {"calendar", MW_PROPERTY_TEXT("Calendar")},
    {"startTime", MW_PROPERTY_TEXT("Start"), 0, 1},
    {"autoFinishTime", MW_PROPERTY_TEXT("Automatically calculate project finish")},
    {"finishTime", MW_PROPERTY_TEXT("Finish"), 0, 2},
    {"autoDuration", MW_PROPERTY_TEXT("Auto-duration")},
    {"duration", MW_PROPERTY_TEXT("Duration")},
    {"predecessor", MW_PROPERTY_TEXT("Predecessor")},
    {"successor", MW_PROPERTY_TEXT("Successor")},
    {"predecessors", MW_PROPERTY_TEXT("Predecessors")},
    {"successors", MW_PROPERTY_TEXT("Successors")},
    {"constraintType", MW_PROPERTY_TEXT("Constraint type")},
    {"constraintDate", MW_PROPERTY_TEXT("Constraint date")},
    {"milestone", MW_PROPERTY_TEXT("Milestone")},
    {"localStockPileBefore", MW_PROPERTY_TEXT("Local stockpile before task")},
    {"localStockPileAfter", MW_PROPERTY_TEXT("Local stockpile after task")},
    {"defaultCalendar", MW_PROPERTY_TEXT("Default calendar")},
    {"minimalDaysInFirstWeek", MW_PROPERTY_TEXT("Minimal days in first week")},
    {"firstDayOfWeek", MW_PROPERTY_TEXT("First day of week")},
    {"hoursPerWorkDay", MW_PROPERTY_TEXT("Hours per work day"), 2},
    {"hoursPerWorkWeek", MW_PROPERTY_TEXT("Hours per work week"), 2},
    {"hoursPerWorkMonth", MW_PROPERTY_TEXT("Hours per work month"), 2},
    {"hoursPerWorkYear", MW_PROPERTY_TEXT("Hours per work year"), 2},
    {"statusStartTime", MW_PROPERTY_TEXT("Status start")},
    {"statusFinishTime", MW_PROPERTY_TEXT("Status finish")},
    {"status", MW_PROPERTY_TEXT("Status")},
    {"dependencyCalendar", MW_PROPERTY_TEXT("Dependency calendar")},
};

const PropertyRow kResourceRows[] = {
    {"autoLevelResources", MW_PROPERTY_TEXT("Automatically level resources")},
    {"levelWithinFloat", MW_PROPERTY_TEXT("Level only within available float")},
    {"resourceUnits", MW_PROPERTY_TEXT("Resource units")},
    {"haulResources", MW_PROPERTY_TEXT("Haul resources")},
    {"productionRates", MW_PROPERTY_TEXT("Production rates")},
    {"productionPerHour", MW_PROPERTY_TEXT("Production rate")},
    {"maxUnits", MW_PROPERTY_TEXT("Max units")},
    {"canLevel", MW_PROPERTY_TEXT("Can level")},
    {"priority", MW_PROPERTY_TEXT("Priority")},
    {"doNotLevel", MW_PROPERTY_TEXT("Do not level")},
};

const PropertyRow kActualRows[] = {
    {"actualStartStation", MW_PROPERTY_TEXT("Actual start station")},
    {"actualEndStation", MW_PROPERTY_TEXT("Actual end station")},
    {"actualQuantity", MW_PROPERTY_TEXT("Actual quantity")},
    {"remainingQuantity", MW_PROPERTY_TEXT("Remaining quantity")},
    {"actualStartTime", MW_PROPERTY_TEXT("Actual start"), 0, 1},
    {"actualFinishTime", MW_PROPERTY_TEXT("Actual finish"), 0, 2},
    {"actualDuration", MW_PROPERTY_TEXT("Actual duration"), 6},
    {"completion", MW_PROPERTY_TEXT("Completion"), 1},
};

const PropertyRow kBaselineRows[] = {
    {"baseline", MW_PROPERTY_TEXT("Baseline")},
    {"baselineStart", MW_PROPERTY_TEXT("Baseline start")},
    {"baselineFinish", MW_PROPERTY_TEXT("Baseline finish")},
    {"baselineDuration", MW_PROPERTY_TEXT("Baseline duration")},
    {"startVariance", MW_PROPERTY_TEXT("Start variance"), 6},
    {"finishVariance", MW_PROPERTY_TEXT("Finish variance"), 6},
    {"durationVariance", MW_PROPERTY_TEXT("Duration variance")},
};

const PropertyRow kFloatRows[] = {
    {"earlyStart", MW_PROPERTY_TEXT("Early start")},
    {"earlyFinish", MW_PROPERTY_TEXT("Early finish")},
    {"lateStart", MW_PROPERTY_TEXT("Late start")},
    {"lateFinish", MW_PROPERTY_TEXT("Late finish")},
    {"freeFloat", MW_PROPERTY_TEXT("Free float")},
    {"totalFloat", MW_PROPERTY_TEXT("Total float")},
    {"critical", MW_PROPERTY_TEXT("Critical")},
};

const PropertyRow kHaulCalculationRows[] = {
    {"haulConstraint", MW_PROPERTY_TEXT("Haul constraint")},
    {"useSchedule", MW_PROPERTY_TEXT("Created scheduled hauls")},
    {"maximumHaulDistance", MW_PROPERTY_TEXT("Maximum haul distance")},
    {"stationResolution", MW_PROPERTY_TEXT("Station resolution")},
    {"timeResolution", MW_PROPERTY_TEXT("Time resolution")},
    {"haulExceptions", MW_PROPERTY_TEXT("Denied haul destinations")},
};

const PropertyRow kAdvancedRows[] = {
    {"uuid", MW_PROPERTY_TEXT("UUID")},
    {"creationTime", MW_PROPERTY_TEXT("Created"), 4},
    {"modificationTime", MW_PROPERTY_TEXT("Modified"), 4},
    {"materialBasedId", MW_PROPERTY_TEXT("Material-based ID")},
    {"generateWBS", MW_PROPERTY_TEXT("Generate WBS code for new tasks")},
    {"WBSformat", MW_PROPERTY_TEXT("WBS code format")},
    {"WBS", MW_PROPERTY_TEXT("WBS")},
    {"outlineLevel", MW_PROPERTY_TEXT("Outline level")},
    {"isDefault", MW_PROPERTY_TEXT("Default")},
};

/// The comment is stored as rich text; the pane shows and edits it as plain lines.
QStringList GetCommentLines(const serialization::StateObject*, const std::any& value)
{
    // The result has a single entry, the whole comment with its line breaks inside. A value that
    // is no string gives an empty list, which differs from the one empty entry for an empty
    // comment.
    const std::string* text = std::any_cast<std::string>(&value);
    if (!text) {
        return {};
    }
    // Most tasks have no comment: a rich-text document for each of them costs a grid rebuild dearly.
    if (text->empty()) {
        return {QString()};
    }
    // The document parses the markup and returns only the text, so tags are gone and "&lt;" reads
    // as "<" again.
    QTextDocument document;
    document.setHtml(QString::fromStdString(*text));
    return {document.toPlainText()};
}

/// Escaped, so that "<" and "&" in the typed text survive the rich-text reading above.
void SetCommentLines(serialization::StateObject& owner, const QStringList& lines)
{
    // Several lines become one text: "a < b" and "c" are stored as "a &lt; b; c". The join comes
    // before the escaping, so the whole text is escaped exactly once.
    owner.SetProperty("comment", lines.join(QStringLiteral("; ")).toHtmlEscaped().toStdString());
}

/// A text box's rich text as the box shows it, without the markup: one entry, its
/// paragraphs on lines of their own.
QStringList GetTextBoxLines(const serialization::StateObject*, const std::any& value)
{
    // The cast matches std::string only; another type gives an empty list, not an empty line.
    const std::string* text = std::any_cast<std::string>(&value);
    if (!text) {
        return {};
    }
    // The safe form, as the box reads it: the raw text may name local files to load.
    return GetCommentLines(nullptr, std::any(presentation::MakeSafeHtml(*text)));
}

/// The typed text as rich text; a text that reads as the box already shows it keeps the
/// stored formatting.
void SetTextBoxLines(serialization::StateObject& owner, const QStringList& lines)
{
    // Joined by line breaks, not by "; " as comments are, because the getter shows the paragraphs
    // of a box on lines of their own and the comparison below needs the same form.
    const QString typed = lines.join(QLatin1Char('\n'));
    // Compares the typed text with what the getter shows for the stored value, as a list of one
    // entry. On a match nothing is written, so a box with bold words keeps them when its editor is
    // closed unchanged.
    if (GetTextBoxLines(&owner, owner.GetPropertyValue("text")) == QStringList{typed}) {
        return;
    }
    // Reached only when the text differs. The whole value is then replaced by plain paragraphs,
    // with special characters escaped, and earlier formatting is not carried over.
    owner.SetProperty("text", Qt::convertFromPlainText(typed).toStdString());
}

/// Entries of a collection as lines, in the collator's order of their key objects.
template <class Entry, class Less, class Line>
QStringList MakeLines(std::vector<Entry> entries, Less less, Line line)
{
    // The entries were taken by value, so sorting does not touch the caller's container. The early
    // return also spares the sort for empty input.
    if (entries.empty()) {
        return {};
    }
    // `less` must be a strict ordering, which the callers get by testing Compare for a result
    // below zero. Entries that compare equal may come out in either order, since std::sort is not
    // stable.
    std::sort(entries.begin(), entries.end(), less);
    QStringList lines;
    lines.reserve(qsizetype(entries.size()));
    for (const Entry& entry : entries) {
        lines << line(entry);
    }
    return lines;
}

// Accepts null and gives an empty text for it, so callers can pass a missing end or partner
// without a check. The name is read as UTF-8.
QString NameOf(const domain::Object* object)
{
    return object ? QString::fromStdString(object->GetName()) : QString();
}

// The fewest digits that still read back as the same double, in the default locale. A factor of
// 0.1 shows as 0.1 and not with a tail of rounding digits, and an unedited text does not shift the
// stored value.
QString CoefficientText(double value)
{
    return ToString(value, QLocale(), QLocale::FloatingPointShortest, false);
}

// Shared by the source and destination maps, whose mapped values differ. The caller passes a
// function that picks the coefficient out of a mapped value, and the result is one "name:
// coefficient" line for each material, sorted by material.
template <class Map>
QStringList MaterialCoefficientLines(const Map& map, double (*coefficient)(const typename Map::mapped_type&))
{
    if (map.empty()) {
        return {};
    }
    // Created only after the empty check, as in the other line functions, so objects with empty
    // maps do not pay for a collator.
    const Collator collator;
    using Entry = std::pair<domain::Material*, double>;
    std::vector<Entry> entries;
    for (const auto& [material, value] : map) {
        // Only the number is taken from the mapped value, so the sort moves small pairs instead of
        // copies of nested maps.
        entries.emplace_back(material, coefficient(value));
    }
    return MakeLines(
        std::move(entries), [&](const Entry& a, const Entry& b) { return collator.Compare(a.first, b.first) < 0; },
        [](const Entry& e) { return QStringLiteral("%1: %2").arg(NameOf(e.first), CoefficientText(e.second)); });
}

// Takes its own copy of the pointers, which it sorts; the materials themselves stay with the
// project. Both the material lists and the successor sets end up here.
QStringList MaterialNameLines(std::vector<domain::Material*> materials)
{
    // The empty lists of most objects cost no collator.
    if (materials.empty()) {
        return {};
    }
    const Collator collator;
    return MakeLines(
        std::move(materials),
        [&](const domain::Material* a, const domain::Material* b) { return collator.Compare(a, b) < 0; },
        [](const domain::Material* material) { return NameOf(material); });
}

/// Task dependencies show the task at their other end, ordered by the dependencies.
QStringList DependencyLines(const domain::Task::DependencyList& dependencies, bool predecessors)
{
    // Checked before the collator is created, as a task without dependencies is a frequent case in
    // a grid.
    if (dependencies.empty()) {
        return {};
    }
    const Collator collator;
    // The sort key and the shown text differ: the dependencies are compared with each other, while
    // the line names a task. The lines therefore need not be alphabetical by task name.
    return MakeLines(
        dependencies, [&](const domain::Dependency* a, const domain::Dependency* b) { return collator.Compare(a, b) < 0; },
        [predecessors](const domain::Dependency* dependency) {
            // In the predecessor list the other end is the dependency's predecessor, in the
            // successor list its successor. An end that is null gives an empty line through
            // NameOf.
            return NameOf(predecessors ? dependency->GetPredecessor() : dependency->successor());
        });
}

// A source's mapped value is a pair of the coefficient and a map of refining materials. Only the
// coefficient is shown here; the refining side has its own property, read by RefiningSourceLines.
QStringList SourceLines(const serialization::StateObject*, const std::any& value)
{
    const auto* map = std::any_cast<domain::Material::SourceMap>(&value);
    return map ? MaterialCoefficientLines(*map, +[](const std::pair<double, domain::Material::RefiningMap>& v) {
        return v.first;
    })
               : QStringList();
}

// The mapped value is already the coefficient, so the picking function hands it through unchanged.
QStringList DestinationLines(const serialization::StateObject*, const std::any& value)
{
    const auto* map = std::any_cast<domain::Material::DestinationMap>(&value);
    return map ? MaterialCoefficientLines(*map, +[](const double& v) { return v; }) : QStringList();
}

// The key is a pair of materials, so a line reads "(Rock, Gravel): 1.5". The map is copied into a
// vector first, because its own order means nothing to the user.
QStringList RefiningSourceLines(const serialization::StateObject*, const std::any& value)
{
    const auto* map = std::any_cast<domain::Material::RefiningSourceMap>(&value);
    if (!map) {
        return {};
    }
    const Collator collator;
    using Entry = std::pair<domain::Material::MaterialPair, double>;
    std::vector<Entry> entries(map->begin(), map->end());
    return MakeLines(
        std::move(entries),
        [&](const Entry& a, const Entry& b) {
            // Orders by the first material and turns to the second only on a tie. The three-way
            // result is kept so that the first pair of names is compared only once.
            const int first = collator.Compare(a.first.first, b.first.first);
            return first != 0 ? first < 0 : collator.Compare(a.first.second, b.first.second) < 0;
        },
        [](const Entry& e) {
            // The three texts go into one arg call, which fills all places in a single pass. With
            // chained calls a material named "%3" would itself be taken for a place to fill.
            return QStringLiteral("(%1, %2): %3")
                .arg(NameOf(e.first.first), NameOf(e.first.second), CoefficientText(e.second));
        });
}

// Serves both "predecessorMaterials" and "successorMaterials", whose values have the same list
// type. Any other type gives no lines.
QStringList MaterialListLines(const serialization::StateObject*, const std::any& value)
{
    const auto* list = std::any_cast<domain::Task::MaterialList>(&value);
    return list ? MaterialNameLines(*list) : QStringList();
}

// One property name covers two kinds of owner. A dependency list comes from a task and is shown as
// task names; a predecessor map comes from a material and is shown as "name: duration". The stored
// type decides, so the owner is not needed.
QStringList PredecessorLines(const serialization::StateObject*, const std::any& value)
{
    if (const auto* dependencies = std::any_cast<domain::Task::DependencyList>(&value)) {
        return DependencyLines(*dependencies, true);
    }
    const auto* map = std::any_cast<domain::Material::PredecessorMap>(&value);
    if (!map) {
        return {};
    }
    const Collator collator;
    using Entry = std::pair<domain::Material*, date::TimeDuration>;
    std::vector<Entry> entries(map->begin(), map->end());
    return MakeLines(
        std::move(entries), [&](const Entry& a, const Entry& b) { return collator.Compare(a.first, b.first) < 0; },
        [](const Entry& e) { return QStringLiteral("%1: %2").arg(NameOf(e.first), ToString(e.second, nullptr)); });
}

// Like PredecessorLines, but a material's successors are a plain set without durations, so their
// lines are bare names.
QStringList SuccessorLines(const serialization::StateObject*, const std::any& value)
{
    if (const auto* dependencies = std::any_cast<domain::Task::DependencyList>(&value)) {
        return DependencyLines(*dependencies, false);
    }
    const auto* set = std::any_cast<domain::Material::SuccessorSet>(&value);
    return set ? MaterialNameLines(std::vector<domain::Material*>(set->begin(), set->end())) : QStringList();
}

// Gives a default-constructed date when the object has no such value, so the date getters need no
// check of their own.
date::Date GetDateOf(const serialization::StateObject& object, const char* name)
{
    return object.GetPropertyValue<date::Date>(name, date::Date());
}


// The number by which the choices of a MultiOptionItem are keyed. The functions that build a
// choice and the ones that read it back must both use it, or a chosen entry would not find its
// object; an object without an "id" counts as 0.
int GetObjectNumber(const domain::Object& object)
{
    return object.GetPropertyValue<int>("id", 0);
}

/// The visible objects that a multiple choice offers, keyed by their running number.
template <class T>
MultiOptionItem MakeChoices(const std::vector<T*>& candidates, const domain::Object* skip = nullptr)
{
    MultiOptionItem item;
    // The class is set even when no candidate follows, so an empty choice still tells which class
    // it is about.
    item.classId = T::GetStaticClassId();
    for (const T* candidate : candidates) {
        // `skip` is the owner itself: a resource group must not be offered as its own member. It
        // is null for owners of other classes, and then no visible candidate is left out.
        if (candidate->IsInvisible() || candidate == skip) {
            continue;
        }
        if constexpr (std::is_same_v<T, domain::Resource>) {
            // A group cannot take a member that contains it.
            if (const auto* group = dynamic_cast<const domain::Resource*>(skip);
                group && candidate->HasResource(group, true)) {
                continue;
            }
        }
        item.options[GetObjectNumber(*candidate)] = NameOf(candidate);
    }
    return item;
}

// Offers the project's resources and marks the owner's present ones with their amounts, for
// example "Crane: 2". SetResourceUnits reads this same text form back, so a change to the format
// needs a change to its pattern.
MultiOptionItem ResourceUnitChoices(const serialization::StateObject* owner, const std::any& value)
{
    // Without an open project the choice has its class but no options; values that the owner
    // already holds are still listed as selected.
    const domain::Project* project = GetProject();
    MultiOptionItem item = project ? MakeChoices(project->GetResources(), dynamic_cast<const domain::Resource*>(owner))
                                   : MultiOptionItem{domain::Resource::GetStaticClassId(), {}, {}};
    // The selection comes from the stored map, not from the options, so a resource that
    // MakeChoices left out still appears as chosen when the owner holds it.
    if (const auto* units = std::any_cast<std::unordered_map<const domain::Resource*, double>>(&value)) {
        for (const auto& [resource, amount] : *units) {
            item.selected[GetObjectNumber(*resource)] =
                QStringLiteral("%1: %2").arg(NameOf(resource), CoefficientText(amount));
        }
    }
    return item;
}

// The same split of offer and selection as for resource units, but without amounts: the selected
// text is the bare name, and SetHaulResources looks only at the numbers.
MultiOptionItem HaulResourceChoices(const serialization::StateObject*, const std::any& value)
{
    const domain::Project* project = GetProject();
    MultiOptionItem item = project ? MakeChoices(project->GetHaulResources())
                                   : MultiOptionItem{domain::HaulResource::GetStaticClassId(), {}, {}};
    if (const auto* resources = std::any_cast<std::unordered_set<const domain::HaulResource*>>(&value)) {
        for (const domain::HaulResource* resource : *resources) {
            item.selected[GetObjectNumber(*resource)] = NameOf(resource);
        }
    }
    return item;
}

// The selected text has the rate per hour and the material's unit, while the property holds it per
// second. A stored 0.25 of a material in "t" reads "Soil: 900 t/h", since 0.25 × 3600 = 900.
// SetProductionRates divides by the same 3600.
MultiOptionItem ProductionRateChoices(const serialization::StateObject*, const std::any& value)
{
    const domain::Project* project = GetProject();
    MultiOptionItem item = project ? MakeChoices(project->GetMaterials())
                                   : MultiOptionItem{domain::Material::GetStaticClassId(), {}, {}};
    if (const auto* rates = std::any_cast<std::unordered_map<const domain::Material*, double>>(&value)) {
        for (const auto& [material, rate] : *rates) {
            item.selected[GetObjectNumber(*material)] =
                QStringLiteral("%1: %2 %3/h")
                    .arg(NameOf(material), CoefficientText(rate * 3600.0),
                         QString::fromStdString(material->GetPropertyValue<std::string>("unit", {})));
        }
    }
    return item;
}

/// Whether the exception list shows `other`: a partner that could take part in a haul with
/// the task's material.
bool IsShownException(const domain::Material* material, const domain::Task& other)
{
    // A task without a material has no haul partners, so none of its exceptions are shown and
    // SetHaulExceptions keeps all of them.
    if (!material) {
        return false;
    }
    // Both roles are looked at because a material may be source and destination at once. If this
    // task's material can only be a source, the other task is shown only when its material can be
    // a destination, and the reverse.
    const bool source = domain::CanBeHaulSource(*material);
    const bool destination = domain::CanBeHaulDestination(*material);
    const domain::Material* m = other.GetMaterial();
    return m && ((source && domain::CanBeHaulDestination(*m)) || (destination && domain::CanBeHaulSource(*m)));
}

// Reads the exceptions from the owner instead of the value passed in, as the filter also needs the
// task's own material. An owner that is no task gives no lines.
QStringList HaulExceptionLines(const serialization::StateObject* owner, const std::any&)
{
    const auto* task = dynamic_cast<const domain::Task*>(owner);
    if (!task) {
        return {};
    }
    const auto exceptions = task->GetPropertyValue<domain::Task::TaskExceptionSet>("haulExceptions", {});
    const Collator collator;
    std::vector<const domain::Task*> sorted(exceptions.begin(), exceptions.end());
    std::sort(sorted.begin(), sorted.end(),
              [&](const domain::Task* a, const domain::Task* b) { return collator.Compare(a, b) < 0; });
    QStringList lines;
    for (const domain::Task* other : sorted) {
        // The hidden exceptions remain in the property. SetHaulExceptions applies the same test to
        // decide what to keep, so the two must go on using one function.
        if (IsShownException(task->GetMaterial(), *other)) {
            lines << NameOf(other);
        }
    }
    return lines;
}

/// Finds objects of one class by name as the collator compares them (numeric,
/// case-insensitive): the first in the object manager's order among equal names. Built on
/// the first lookup, so that a long list costs one pass over the project's objects.
template <class T>
class ObjectNameIndex {
public:
    /// Null for no project or no such object.
    T* Find(const QString& name)
    {
        // The index is a snapshot taken at the first lookup. Names changed or objects added later
        // are not seen, so the callers create one for each write and let it go afterwards.
        if (!m_built) {
            Build();
        }
        const QCollatorSortKey key = m_collator.sortKey(name);
        // lower_bound returns the first entry that is not less than the key, which within a run of
        // equal names is the one that came first in the object manager.
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                         [](const Entry& entry, const QCollatorSortKey& k) {
                                             return entry.key.compare(k) < 0;
                                         });
        // lower_bound also stops at the next greater name when there is no match, hence the
        // comparison for equality.
        return it != m_entries.end() && it->key.compare(key) == 0 ? it->object : nullptr;
    }

private:
    // A name's sort key with the object it belongs to. The object is not owned and must outlive
    // the index.
    struct Entry {
        QCollatorSortKey key;
        // The position at which the object was met. It breaks ties between equal names, because
        // std::sort alone would leave their order open.
        std::size_t order;
        T* object;
    };

    void Build()
    {
        // Set before the project is looked up, so a call without a project leaves an empty index
        // that is not built again for each line.
        m_built = true;
        domain::Project* project = GetProject();
        if (!project) {
            return;
        }
        // Each name is read once: only what the names share is worth remembering.
        const NameReadBatch names(NameReadBatch::Keep::SharedParts);
        for (const auto& [id, object] : project->GetManager().GetObjectManager().GetObjects()) {
            // A class-id test: a failing dynamic_cast compares type names along the whole
            // hierarchy, and most objects of a project are of other classes.
            if (object->IsKindOf(T::GetStaticClassId())) {
                // The class test above makes this static_cast valid; it must not be moved ahead of
                // that test.
                auto* candidate = static_cast<T*>(object);
                m_entries.push_back(
                    {m_collator.sortKey(QString::fromStdString(candidate->GetName())), m_entries.size(), candidate});
            }
        }
        // Equal names keep the manager's order, so the first of a run is the one to find.
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            const int order = a.key.compare(b.key);
            return order != 0 ? order < 0 : a.order < b.order;
        });
    }

    // Makes the keys of the entries as well as those of the names looked up. Sort keys can only be
    // compared with each other when they come from the same collation settings.
    Collator m_collator;
    std::vector<Entry> m_entries;
    bool m_built = false;
};

/// The written lines replace the shown exceptions only: those the list hid for their
/// material stay, so writing back an unedited list changes nothing.
void SetHaulExceptions(serialization::StateObject& owner, const QStringList& lines)
{
    // The setter is meant for tasks alone, which the assertion below states; the exceptions are
    // stored on this task.
    auto* task = dynamic_cast<domain::Task*>(&owner);
    ASSERT(task);
    // Starts with the old exceptions that the list did not show, then adds the typed ones. With A
    // shown and B hidden before, the single line "C" leaves B and C: A is gone because its line is
    // missing.
    domain::Task::TaskExceptionSet exceptions;
    for (const domain::Task* old : task->GetPropertyValue<domain::Task::TaskExceptionSet>("haulExceptions", {})) {
        if (!IsShownException(task->GetMaterial(), *old)) {
            exceptions.insert(old);
        }
    }
    ObjectNameIndex<domain::Task> tasks;
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        // A line that names no task is passed over without an error, and the set drops repeated
        // names by itself.
        if (const domain::Task* other = tasks.Find(line.trimmed())) {
            exceptions.insert(other);
        }
    }
    task->SetProperty("haulExceptions", exceptions);
}

/// The offered object of the class whose running number is `number`; null for none.
template <class T>
const T* FindByNumber(const std::vector<T*>& candidates, int number)
{
    // A plain search through the list, which the caller fetches once before its loop. The first
    // candidate with the number wins.
    for (const T* candidate : candidates) {
        if (GetObjectNumber(*candidate) == number) {
            return candidate;
        }
    }
    return nullptr;
}

/// The number after the name's colon; none when the text does not match or brings no
/// number group (a text without a colon, or with text after the number).
struct ChoiceMatch {
    // Whether the text has the expected form at all. It is true for a bare name, which then has no
    // number.
    bool matches = false;
    // Having a number group does not mean having digits: "Crane:" matches with an empty group, so
    // the reader of this text must expect one that is no number.
    std::optional<QString> number;
};

// Used with patterns whose second group is the number. With the pattern of SetResourceUnits,
// "Crane: 2" gives the number 2 and "Crane" gives none. A name with a colon works too: for "Crane:
// big: 2" the first group grows until a number and the end of the text follow.
ChoiceMatch MatchChoice(const QRegularExpression& pattern, const QString& text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    // "$" also matches before a final line break; the whole text must match.
    if (!match.hasMatch() || match.capturedEnd(0) != text.size()) {
        return {};
    }
    ChoiceMatch result{true, std::nullopt};
    // The start of a group that took no part in the match is -1, which tells a missing number
    // apart from an empty one.
    if (match.capturedStart(2) >= 0) {
        result.number = match.captured(2);
    }
    return result;
}

// Builds the whole map anew from the selection, so a resource that is no longer selected loses its
// entry. The resource is found by its number and the text supplies only the amount; an entry of
// the wrong form or with an unknown number is left out.
void SetResourceUnits(serialization::StateObject& owner, const MultiOptionItem& item)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(.+?)(?::\\s*([+-]?[0-9]*(?:[.,][0-9]*)?))?$"));
    const domain::Project* project = GetProject();
    ASSERT(project);
    const auto resources = project->GetResources();
    domain::ResourceUnitsMap units;
    for (const auto& [number, text] : item.selected) {
        const domain::Resource* resource = FindByNumber(resources, number);
        const ChoiceMatch match = MatchChoice(pattern, text);
        if (!resource || !match.matches) {
            continue;
        }
        // One unit is the amount for a bare name and also for a number that cannot be read, so
        // picking a resource without typing anything assigns one of it.
        double amount = 1.0;
        if (match.number) {
            bool ok = false;
            const double read = ToDouble(*match.number, QLocale(), &ok);
            if (ok) {
                amount = read;
            }
        }
        units[resource] = amount;
    }
    // Only tasks and resources take this property. For other owners nothing is written, since
    // setting an unknown name could create a dynamic property.
    if (dynamic_cast<domain::Task*>(&owner) || dynamic_cast<domain::Resource*>(&owner)) {
        owner.SetProperty("resourceUnits", units);
    }
}

// Replaces the owner's set by the selected haul resources; an empty selection stores an empty set.
void SetHaulResources(serialization::StateObject& owner, const MultiOptionItem& item)
{
    const domain::Project* project = GetProject();
    ASSERT(project);
    const auto candidates = project->GetHaulResources();
    domain::HaulResourceSet resources;
    // Only the chosen ids count; the texts are the editor's.
    for (const auto& entry : item.selected) {
        if (const domain::HaulResource* resource = FindByNumber(candidates, entry.first)) {
            resources.insert(resource);
        }
    }
    // The same limit on owners as in SetResourceUnits.
    if (dynamic_cast<domain::Task*>(&owner) || dynamic_cast<domain::Resource*>(&owner)) {
        owner.SetProperty("haulResources", resources);
    }
}

void SetProductionRates(serialization::StateObject& owner, const MultiOptionItem& item)
{
    // Unlike the pattern for resource units, this one lets text follow the number, so the "t/h"
    // written by ProductionRateChoices does no harm. "Soil: 900 t/h" yields 900, stored as 900 /
    // 3600 = 0.25. The expression is static and so compiled only once.
    static const QRegularExpression pattern(
        QStringLiteral("^(.+?)(?::\\s*([+-]?[0-9]*(?:[.,][0-9]*)?).*?)?$"));
    auto* resource = dynamic_cast<domain::Resource*>(&owner);
    ASSERT(resource);
    const domain::Project* project = GetProject();
    ASSERT(project);
    const auto materials = project->GetMaterials();
    domain::Resource::ProductionRateMap rates;
    // The rates are collected afresh, so materials missing from the selection lose theirs. A
    // selected number that belongs to no material of the project is skipped.
    for (const auto& [number, text] : item.selected) {
        const domain::Material* material = FindByNumber(materials, number);
        const ChoiceMatch match = MatchChoice(pattern, text);
        if (!material || !match.matches) {
            continue;
        }
        // Shown per hour, stored per second; a bare name stands for 1 per second.
        rates[material] = match.number ? ToDouble(*match.number, QLocale()) / 3600.0 : 1.0;
    }
    resource->SetProperty("productionRates", rates);
}

// Written by FilterLines and recognised by SetFilterLines, which must both see the same text;
// taking it from one function keeps them together in every language.
QString NoneText()
{
    return Translate(MW_PROPERTY_TEXT("(None)"));
}

// Shows the hand-picked objects of a filter with their sign: "+Soil" for one taken in, "-Soil" for
// one kept out. The value is a pointer to the filter object; a null pointer or another class gives
// no lines.
QStringList FilterLines(const serialization::StateObject*, const std::any& value)
{
    const auto* object = std::any_cast<serialization::StateObject*>(&value);
    const auto* filter = object ? dynamic_cast<const presentation::ObjectFilter*>(*object) : nullptr;
    if (!filter) {
        return {};
    }
    const presentation::ObjectFilter::CherryMap& cherries = filter->cherries();
    using Entry = std::pair<const domain::Object*, bool>;
    const Collator collator;
    return MakeLines(
        std::vector<Entry>(cherries.begin(), cherries.end()),
        [&](const Entry& a, const Entry& b) { return collator.Compare(a.first, b.first) < 0; },
        [](const Entry& e) {
            // Invisible picks have no name to show, so each is written as "(None)" behind its
            // sign. Several of them give several such lines.
            return (e.second ? QStringLiteral("+") : QStringLiteral("-")) +
                   (e.first->IsInvisible() ? NoneText() : NameOf(e.first));
        });
}

/// Replaces the hand-picked objects of one class. A line "+(None)" or "-(None)" keeps the
/// invisible picks it stood for (the root task, the null material...), which have no name
/// to look up, with the line's sign.
template <class T>
void SetFilterLines(serialization::StateObject& owner, const QStringList& lines)
{
    auto* filter = dynamic_cast<presentation::Filter*>(&owner);
    ASSERT(filter);
    // The filter keeps one part for each class, and only the part for T is changed here.
    presentation::ObjectFilter* objectFilter = filter->MakeFilterForClass(T::GetStaticClassId());
    // The invisible picks have to be gathered before ClearCherries, which removes them along with
    // the others; afterwards no line could bring them back by name.
    std::vector<const domain::Object*> invisible;
    for (const auto& [object, included] : objectFilter->cherries()) {
        if (object->IsInvisible()) {
            invisible.push_back(object);
        }
    }
    objectFilter->ClearCherries();
    ObjectNameIndex<T> objects;
    const Collator collator;
    const QString none = NoneText();
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        // A line without a sign counts as "+". The sign is cut off and the rest trimmed, so "-
        // Soil" keeps the object "Soil" out.
        const bool minus = line.startsWith(QLatin1Char('-'));
        const bool sign = minus || line.startsWith(QLatin1Char('+'));
        const QString name = line.mid(sign ? 1 : 0).trimmed();
        // Tested ahead of the name lookup and only when there were invisible picks. Otherwise
        // "(None)" is treated as an ordinary name. One such line applies its sign to all the
        // invisible picks.
        if (!invisible.empty() && collator.Compare(name, none) == 0) {
            for (const domain::Object* object : invisible) {
                objectFilter->SetCherry(object, !minus);
            }
            continue;
        }
        if (const T* object = objects.Find(name)) {
            objectFilter->SetCherry(object, !minus);
        }
    }
}

// Offers only units of length. Neither the object nor its value is looked at, which is why
// AddProperties can mark the offer as shared.
OptionItem::StringMap LengthUnitOptions(const serialization::StateObject*, const std::any&)
{
    return PropertyManager::MakeUnitOptions(utils::kLength);
}

/// The project's road classes in byte order, so that the offer does not follow a hash.
std::vector<std::string> SortedRoadClasses()
{
    // Without a project there are no road classes, so the choices built from this list are empty
    // as well.
    const domain::Project* project = GetProject();
    if (!project) {
        return {};
    }
    const std::unordered_set<std::string> classes = project->GetRoadClasses();
    std::vector<std::string> sorted(classes.begin(), classes.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The keys are just positions in the sorted list: with classes "A" and "B", B has key 1, and a new
// class "AA" moves it to 2. The text is what identifies a class, and keys must not be kept beyond
// one offer.
OptionItem::StringMap RoadClassOptions(const serialization::StateObject*, const std::any&)
{
    OptionItem::StringMap options;
    int key = 0;
    for (const std::string& roadClass : SortedRoadClasses()) {
        options[key++] = QString::fromStdString(roadClass);
    }
    return options;
}

// Builds the offer first and then selects from it the classes that the stored set contains. Taking
// keys from the offer itself keeps options and selection in step.
MultiOptionItem RoadClassExceptionChoices(const serialization::StateObject*, const std::any& value)
{
    MultiOptionItem item;
    item.options = RoadClassOptions(nullptr, value);
    if (const auto* exceptions = std::any_cast<domain::HaulResource::StringSet>(&value)) {
        for (const auto& [key, text] : item.options) {
            if (exceptions->count(text.toStdString()) != 0) {
                item.selected[key] = text;
            }
        }
    }
    return item;
}

// Stores the texts of the selection, not its keys, as the keys are only positions in the offer.
// Owners other than haul resources are left alone.
void SetRoadClassExceptions(serialization::StateObject& owner, const MultiOptionItem& item)
{
    if (!dynamic_cast<domain::HaulResource*>(&owner)) {
        return;
    }
    domain::HaulResource::StringSet exceptions;
    for (const auto& entry : item.selected) {
        exceptions.insert(entry.second.toStdString());
    }
    owner.SetProperty("exceptions", exceptions);
}

/// Entries keyed by material, in the collator's order of the materials.
template <class Map>
std::vector<std::pair<const domain::Material*, double>> SortByMaterial(const Map& map)
{
    // A copy of the pairs; the map stays as it is and the materials are not owned. A single entry
    // needs no order, so the collator is created for two or more.
    std::vector<std::pair<const domain::Material*, double>> entries(map.begin(), map.end());
    if (entries.size() > 1) {
        const Collator collator;
        std::sort(entries.begin(), entries.end(),
                  [&](const auto& a, const auto& b) { return collator.Compare(a.first, b.first) < 0; });
    }
    return entries;
}

/// In the shortest exact form, so that the lines written back unedited change nothing.
QStringList CapacityLines(const serialization::StateObject*, const std::any& value)
{
    const auto* capacities = std::any_cast<domain::HaulResource::CapacityMap>(&value);
    if (!capacities) {
        return {};
    }
    QStringList lines;
    for (const auto& [material, capacity] : SortByMaterial(*capacities)) {
        // Name, capacity and the material's own unit, for example "Gravel: 12.5 t". The unit is
        // there for the reader; SetCapacityLines ignores what follows the number.
        lines << QStringLiteral("%1: %2 %3")
                     .arg(NameOf(material), CoefficientText(capacity),
                          QString::fromStdString(material->GetPropertyValue<std::string>("unit", {})));
    }
    return lines;
}

/// A line "name: number [unit]" per material; the name runs to the last colon that a
/// number follows. A number that cannot be read keeps the material's old capacity.
void SetCapacityLines(serialization::StateObject& owner, const QStringList& lines)
{
    // The first group is greedy, so the split falls at the last colon that fits: "Rock: hard: 12.5
    // t" gives the name "Rock: hard" and the number text "12.5". The number text ends at the first
    // space.
    static const QRegularExpression pattern(QStringLiteral("^(.+):\\s*([^ ]+).*$"));
    auto* resource = dynamic_cast<domain::HaulResource*>(&owner);
    // Without a project no material can be found, and writing would empty the map; returning here
    // keeps the stored capacities.
    if (!resource || !GetProject()) {
        return;
    }
    // The old capacities are read before the new map replaces them, since lines with an unreadable
    // number fall back on them.
    const auto old = resource->GetPropertyValue<domain::HaulResource::CapacityMap>("capacities", {});
    ObjectNameIndex<domain::Material> materials;
    domain::HaulResource::CapacityMap capacities;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        const domain::Material* material = materials.Find(match.captured(1).trimmed());
        if (!material) {
            continue;
        }
        // "Gravel: abc" keeps an old 12.5, and for a material without an old capacity it adds
        // nothing. A material whose line is missing altogether loses its capacity, because the new
        // map starts empty.
        bool ok = false;
        const double capacity = ToDouble(match.captured(2), QLocale(), &ok);
        if (ok) {
            capacities[material] = capacity;
        } else if (const auto kept = old.find(material); kept != old.end()) {
            capacities[material] = kept->second;
        }
    }
    resource->SetProperty("capacities", capacities);
}

// Lists the materials of a mass curve with their coefficients. The property has a getter but no
// line setter, so these lines are for display only.
QStringList MassCurveMaterialLines(const serialization::StateObject*, const std::any& value)
{
    const auto* coefficients = std::any_cast<presentation::MaterialCoefficientMap>(&value);
    if (!coefficients) {
        return {};
    }
    QStringList lines;
    for (const auto& [material, coefficient] : SortByMaterial(*coefficients)) {
        lines << QStringLiteral("%1: %2").arg(NameOf(material), CoefficientText(coefficient));
    }
    return lines;
}

// The order is the stored one, not a sorted one, so that writing the lines back keeps it.
QStringList SubdomainLines(const serialization::StateObject*, const std::any& value)
{
    const auto* subdomains = std::any_cast<std::vector<std::string>>(&value);
    if (!subdomains) {
        return {};
    }
    QStringList lines;
    for (const std::string& subdomain : *subdomains) {
        lines << QString::fromStdString(subdomain);
    }
    return lines;
}

// Writes only to tile maps; for another owner the lines are ignored.
void SetSubdomainLines(serialization::StateObject& owner, const QStringList& lines)
{
    if (dynamic_cast<presentation::TileMap*>(&owner)) {
        owner.SetProperty("subdomains", ToStdStringVector(lines));
    }
}

/// The number of points, the only part of a geometry that the pane shows.
template <class Geometry>
QStringList CountLine(const std::any& value)
{
    // The size is converted with a check: a count beyond the range of int throws instead of
    // wrapping to a wrong number. A value of another type gives no line.
    const auto* geometry = std::any_cast<Geometry>(&value);
    return geometry ? QStringList{ToString(boost::numeric_cast<int>(geometry->size()), QLocale())} : QStringList();
}

// Shows the length of the bytes as a readable size and never their content. Matching the row
// "data", whose text is "Size", it has no setter.
QStringList DataSizeLines(const serialization::StateObject*, const std::any& value)
{
    const auto* bytes = std::any_cast<std::vector<unsigned char>>(&value);
    return bytes ? QStringList{ToDataSizeString(bytes->size())} : QStringList();
}


}  // namespace

// Takes the table by reference to its array, so the length comes from the type and the rows are
// visited in written order, which sets the display order.
template <std::size_t N>
void AddRows(const PropertyRow (&rows)[N], const std::function<void(const PropertyRow&)>& add)
{
    std::for_each(std::begin(rows), std::end(rows), add);
}

// Registers the property first and then sets its hints on the entry that this made. The row's text
// arrives untranslated and is translated here.
void PropertyManager::AddRow(const char* key, const char* text, Category category, int formatKind, int dateKind)
{
    const QString name = QString::fromLatin1(key);
    AddProperty(name, Translate(text), category);
    // Most rows have no hints and skip the second lookup. When either is given both are assigned,
    // so the other becomes zero.
    if (formatKind != 0 || dateKind != 0) {
        PropertyData& data = GetPropertyData(name);
        data.formatKind = formatKind;
        data.dateKind = dateKind;
    }
}

// Passes a whole table to AddRow under one category. The lambda captures `this`, so the macro can
// be used only inside member functions of PropertyManager.
#define MW_REGISTER_ROWS(rows, category) \
    AddRows(rows, [&](const PropertyRow& row) { AddRow(row.key, row.text, category, row.formatKind, row.dateKind); })

// Ties the texts to the C++ type of each enumeration, so properties of that type find their
// choices without naming them one by one. The compiler does not compare the numbers with the
// enumerators, so a changed or added enumerator needs its row changed here too.
// AddPresentationProperties builds on the interval texts and must come later.
void PropertyManager::AddOptionStrings()
{
    static const OptionRow kTaskOrder[] = {{0, MW_PROPERTY_TEXT("Low station to high station")},
                                           {1, MW_PROPERTY_TEXT("High station to low station")},
                                           {2, MW_PROPERTY_TEXT("Non-linear")}};
    SetOptionStrings<domain::Task::Order>(MakeOptions(kTaskOrder));
    static const OptionRow kHaulConstraint[] = {{0, MW_PROPERTY_TEXT("No constraint")},
                                                {1, MW_PROPERTY_TEXT("Prevent hauls")},
                                                {2, MW_PROPERTY_TEXT("Prefer internal hauls")},
                                                {3, MW_PROPERTY_TEXT("Only internal hauls")}};
    SetOptionStrings<domain::TaskHaulConstraint>(MakeOptions(kHaulConstraint));
    static const OptionRow kDependencyType[] = {{0, MW_PROPERTY_TEXT("Finish-Finish")},
                                                {1, MW_PROPERTY_TEXT("Start-Finish")},
                                                {2, MW_PROPERTY_TEXT("Finish-Start")},
                                                {3, MW_PROPERTY_TEXT("Start-Start")}};
    SetOptionStrings<domain::DependencyType>(MakeOptions(kDependencyType));
    static const OptionRow kMassUsage[] = {{0, MW_PROPERTY_TEXT("None")},
                                           {1, MW_PROPERTY_TEXT("Cut")},
                                           {2, MW_PROPERTY_TEXT("Fill")},
                                           {3, MW_PROPERTY_TEXT("Facility")}};
    SetOptionStrings<domain::MassUsage>(MakeOptions(kMassUsage));
    OptionItem::StringMap weekDays;
    // Both ends are included, so the loop covers the whole week. The names come from GetDayName
    // and not from a table here.
    for (int day = date::SUN; day <= date::SAT; ++day) {
        weekDays[day] = GetDayName(static_cast<date::WeekDay>(day));
    }
    SetOptionStrings<date::WeekDay>(weekDays);
    static const OptionRow kHeadType[] = {{0, MW_PROPERTY_TEXT("Flat")},
                                          {1, MW_PROPERTY_TEXT("Square")},
                                          {2, MW_PROPERTY_TEXT("Round")},
                                          {3, MW_PROPERTY_TEXT("Arrow")}};
    SetOptionStrings<presentation::Line::HeadType>(MakeOptions(kHeadType));
    static const OptionRow kAxisInterval[] = {{0, MW_PROPERTY_TEXT("None")},
                                              {1, MW_PROPERTY_TEXT("Automatic")},
                                              {2, MW_PROPERTY_TEXT("Hour")},
                                              {3, MW_PROPERTY_TEXT("Weekday (narrow)")},
                                              {4, MW_PROPERTY_TEXT("Weekday")},
                                              {5, MW_PROPERTY_TEXT("Day")},
                                              {6, MW_PROPERTY_TEXT("Day (with month and year)")},
                                              {7, MW_PROPERTY_TEXT("Week")},
                                              {8, MW_PROPERTY_TEXT("Week (with month)")},
                                              {9, MW_PROPERTY_TEXT("Week (with month and year)")},
                                              {10, MW_PROPERTY_TEXT("Week number")},
                                              {11, MW_PROPERTY_TEXT("Week number (with year)")},
                                              {12, MW_PROPERTY_TEXT("Month (narrow)")},
                                              {13, MW_PROPERTY_TEXT("Month")},
                                              {14, MW_PROPERTY_TEXT("Month (with year)")},
                                              {15, MW_PROPERTY_TEXT("Quarter")},
                                              {16, MW_PROPERTY_TEXT("Quarter (with year)")},
                                              {17, MW_PROPERTY_TEXT("Half-year")},
                                              {18, MW_PROPERTY_TEXT("Half-year (with year)")},
                                              {19, MW_PROPERTY_TEXT("Year")},
                                              {20, MW_PROPERTY_TEXT("Decade")}};
    SetOptionStrings<presentation::CalendarAxisInterval>(MakeOptions(kAxisInterval));
    static const OptionRow kDisplayMode[] = {{0, MW_PROPERTY_TEXT("Plan")},
                                             {1, MW_PROPERTY_TEXT("Actuals")},
                                             {2, MW_PROPERTY_TEXT("Plan and actuals")}};
    SetOptionStrings<presentation::ViewSettings::DisplayMode>(MakeOptions(kDisplayMode));
    static const OptionRow kFunction[] = {{0, MW_PROPERTY_TEXT("None")},    {1, MW_PROPERTY_TEXT("Sum")},
                                          {2, MW_PROPERTY_TEXT("Average")}, {3, MW_PROPERTY_TEXT("Minimum")},
                                          {4, MW_PROPERTY_TEXT("Maximum")}, {5, MW_PROPERTY_TEXT("Count")}};
    SetOptionStrings<presentation::Report::Function>(MakeOptions(kFunction));
    static const OptionRow kSortOrder[] = {{0, MW_PROPERTY_TEXT("Ascending")}, {1, MW_PROPERTY_TEXT("Descending")}};
    SetOptionStrings<presentation::Report::SortOrder>(MakeOptions(kSortOrder));
    static const OptionRow kDirection[] = {{0, MW_PROPERTY_TEXT("Two-way")},
                                           {1, MW_PROPERTY_TEXT("Low station to high station")},
                                           {2, MW_PROPERTY_TEXT("High station to low station")}};
    SetOptionStrings<domain::Location::Direction>(MakeOptions(kDirection));
    // Also the base for the choices of "durationResolution", which copies these texts and adds its
    // own -1 for "Automatic".
    static const OptionRow kInterval[] = {{0, MW_PROPERTY_TEXT("Second")},    {1, MW_PROPERTY_TEXT("Minute")},
                                          {2, MW_PROPERTY_TEXT("Hour")},      {3, MW_PROPERTY_TEXT("Day")},
                                          {4, MW_PROPERTY_TEXT("Week")},      {5, MW_PROPERTY_TEXT("Month")},
                                          {6, MW_PROPERTY_TEXT("Quarter")},   {7, MW_PROPERTY_TEXT("Half-year")},
                                          {8, MW_PROPERTY_TEXT("Year")},      {9, MW_PROPERTY_TEXT("Decade")}};
    SetOptionStrings<date::Interval>(MakeOptions(kInterval));
    // The missing constraint is -1 and is distinct from "As soon as possible", which is 0; a test
    // for zero would confuse the two.
    static const OptionRow kConstraintType[] = {{-1, MW_PROPERTY_TEXT("No constraint")},
                                                {0, MW_PROPERTY_TEXT("As soon as possible")},
                                                {1, MW_PROPERTY_TEXT("As late as possible")},
                                                {2, MW_PROPERTY_TEXT("Must start on")},
                                                {3, MW_PROPERTY_TEXT("Must finish on")},
                                                {4, MW_PROPERTY_TEXT("Start no earlier than")},
                                                {5, MW_PROPERTY_TEXT("Start no later than")},
                                                {6, MW_PROPERTY_TEXT("Finish no earlier than")},
                                                {7, MW_PROPERTY_TEXT("Finish no later than")}};
    SetOptionStrings<domain::Task::ConstraintType>(MakeOptions(kConstraintType));
    static const OptionRow kStatus[] = {{-1, MW_PROPERTY_TEXT("Unknown")},
                                        {0, MW_PROPERTY_TEXT("Not started")},
                                        {1, MW_PROPERTY_TEXT("In progress")},
                                        {2, MW_PROPERTY_TEXT("Finished")},
                                        {3, MW_PROPERTY_TEXT("Downtime")}};
    SetOptionStrings<domain::TaskStatus>(MakeOptions(kStatus));
    static const OptionRow kDependencyCalendar[] = {{0, MW_PROPERTY_TEXT("Predecessor")},
                                                    {1, MW_PROPERTY_TEXT("Successor")},
                                                    {2, MW_PROPERTY_TEXT("24 hours")},
                                                    {3, MW_PROPERTY_TEXT("Project default")}};
    SetOptionStrings<domain::DependencyCalendar>(MakeOptions(kDependencyCalendar));
}

// Registers the attributes in three steps, first table, filters, second table, and that sequence
// is the display order. The hooks are attached after both tables, when the entries they belong to
// have been registered.
void PropertyManager::AddProperties()
{
    MW_REGISTER_ROWS(kAttributeRows, Category::Attributes);
    // The filter rows read the plural class names at registration.
    const auto addFilter = [this](const char* key, const serialization::ClassIdType& classId,
                                  TextListSetter setter) {
        // The four filters share FilterLines, as a filter's picks can be listed without knowing
        // their class. Writing needs the class to look names up, so each passes its own instance
        // of SetFilterLines.
        const QString name = QString::fromLatin1(key);
        AddProperty(name, GetClassName(classId, true), Category::Attributes);
        PropertyData& data = GetPropertyData(name);
        data.textListGetter = &FilterLines;
        data.textListSetter = std::move(setter);
    };
    addFilter("taskFilter", domain::Task::GetStaticClassId(), &SetFilterLines<domain::Task>);
    addFilter("locationFilter", domain::Location::GetStaticClassId(), &SetFilterLines<domain::Location>);
    addFilter("materialFilter", domain::Material::GetStaticClassId(), &SetFilterLines<domain::Material>);
    addFilter("haulFilter", domain::Haul::GetStaticClassId(), &SetFilterLines<domain::Haul>);
    MW_REGISTER_ROWS(kAttributeRowsAfterFilters, Category::Attributes);
    PropertyData& lengthUnit = GetPropertyData(QStringLiteral("lengthUnit"));
    lengthUnit.optionsGetter = &LengthUnitOptions;
    // An engaged but empty set states that the offer reads no objects of other classes: the units
    // come from a fixed table. This differs from leaving the field unset.
    lengthUnit.readClasses.emplace();
    lengthUnit.sharedOptions = true;
    PropertyData& roadClass = GetPropertyData(QStringLiteral("roadClass"));
    roadClass.optionsGetter = &RoadClassOptions;
    // The offer is every road class that a location or a haul resource names.
    roadClass.readClasses = {domain::Location::GetStaticClassId(), domain::HaulResource::GetStaticClassId()};
    // The getter ignores the object it is given, so one offer can serve all objects.
    roadClass.sharedOptions = true;
    PropertyData& exceptions = GetPropertyData(QStringLiteral("exceptions"));
    exceptions.multiOptionGetter = &RoadClassExceptionChoices;
    exceptions.multiOptionSetter = &SetRoadClassExceptions;
    PropertyData& capacities = GetPropertyData(QStringLiteral("capacities"));
    capacities.textListGetter = &CapacityLines;
    capacities.textListSetter = &SetCapacityLines;
    // Only a getter is set here and for "materials", so the lines can be shown but not written
    // back through SetPropertyVariant.
    GetPropertyData(QStringLiteral("data")).textListGetter = &DataSizeLines;
    GetPropertyData(QStringLiteral("materials")).textListGetter = &MassCurveMaterialLines;
    PropertyData& subdomains = GetPropertyData(QStringLiteral("subdomains"));
    subdomains.textListGetter = &SubdomainLines;
    subdomains.textListSetter = &SetSubdomainLines;
    PropertyData& polygon = GetPropertyData(QStringLiteral("polygon"));
    // A lambda brings CountLine into the getter's form, since it takes only the value. The type
    // argument must be the stored geometry type, or the cast fails and nothing is shown.
    polygon.textListGetter = [](const StateObject*, const std::any& value) {
        return CountLine<domain::Location::Outline>(value);
    };
    polygon.readClasses.emplace();
    PropertyData& text = GetPropertyData(QStringLiteral("text"));
    text.textListGetter = &GetTextBoxLines;
    text.textListSetter = &SetTextBoxLines;
    // The text of a box is made from its own value alone, so no other class is read.
    text.readClasses.emplace();
    PropertyData& centerline = GetPropertyData(QStringLiteral("centerline"));
    centerline.textListGetter = [](const StateObject*, const std::any& value) {
        return CountLine<domain::Location::Centerline>(value);
    };
    centerline.readClasses.emplace();
}

void PropertyManager::AddGeneralProperties()
{
    MW_REGISTER_ROWS(kGeneralRows, Category::General);
    // Fetched after the table is registered, which brings the entry for "comment". The lines come
    // from the comment itself, hence the empty set of read classes.
    PropertyData& comment = GetPropertyData(QStringLiteral("comment"));
    comment.textListGetter = &GetCommentLines;
    comment.textListSetter = &SetCommentLines;
    comment.readClasses.emplace();
}

void PropertyManager::AddLocationProperties()
{
    MW_REGISTER_ROWS(kLocationRows, Category::Location);
}

void PropertyManager::AddQuantityProperties()
{
    MW_REGISTER_ROWS(kQuantityRows, Category::Quantity);
    PropertyData& unit = GetPropertyData(QStringLiteral("unit"));
    // The -1 asks for units of all dimensions, in contrast to "lengthUnit", which is limited to
    // lengths.
    unit.optionsGetter = [](const StateObject*, const std::any&) { return MakeUnitOptions(-1); };
    unit.readClasses.emplace();
    unit.sharedOptions = true;
    GetPropertyData(QStringLiteral("sources")).textListGetter = &SourceLines;
    GetPropertyData(QStringLiteral("destinations")).textListGetter = &DestinationLines;
    GetPropertyData(QStringLiteral("refiningSources")).textListGetter = &RefiningSourceLines;
    // Both lists use the same function, since they differ only in the property they are read from.
    GetPropertyData(QStringLiteral("predecessorMaterials")).textListGetter = &MaterialListLines;
    GetPropertyData(QStringLiteral("successorMaterials")).textListGetter = &MaterialListLines;
}

void PropertyManager::AddScheduleProperties()
{
    MW_REGISTER_ROWS(kScheduleRows, Category::Schedule);
    // Each end of a span is edited knowing the other.
    GetPropertyData(QStringLiteral("startTime")).dateGetter = [](const StateObject& object) {
        return GetDateOf(object, "finishTime");
    };
    GetPropertyData(QStringLiteral("finishTime")).dateGetter = [](const StateObject& object) {
        return GetDateOf(object, "startTime");
    };
    GetPropertyData(QStringLiteral("predecessors")).textListGetter = &PredecessorLines;
    GetPropertyData(QStringLiteral("successors")).textListGetter = &SuccessorLines;
}

void PropertyManager::AddResourceProperties()
{
    MW_REGISTER_ROWS(kResourceRows, Category::Resources);
    // Each property here needs its getter and setter as a pair, because the setter reads the very
    // texts and numbers that the getter wrote.
    PropertyData& units = GetPropertyData(QStringLiteral("resourceUnits"));
    units.multiOptionGetter = &ResourceUnitChoices;
    units.multiOptionSetter = &SetResourceUnits;
    PropertyData& haulResources = GetPropertyData(QStringLiteral("haulResources"));
    haulResources.multiOptionGetter = &HaulResourceChoices;
    haulResources.multiOptionSetter = &SetHaulResources;
    PropertyData& rates = GetPropertyData(QStringLiteral("productionRates"));
    rates.multiOptionGetter = &ProductionRateChoices;
    rates.multiOptionSetter = &SetProductionRates;
}

void PropertyManager::AddActualProperties()
{
    MW_REGISTER_ROWS(kActualRows, Category::Actuals);
    // Crossed in the same way as the planned start and finish, but between the two actual dates.
    GetPropertyData(QStringLiteral("actualStartTime")).dateGetter = [](const StateObject& object) {
        return GetDateOf(object, "actualFinishTime");
    };
    GetPropertyData(QStringLiteral("actualFinishTime")).dateGetter = [](const StateObject& object) {
        return GetDateOf(object, "actualStartTime");
    };
}

void PropertyManager::AddBaselineProperties()
{
    MW_REGISTER_ROWS(kBaselineRows, Category::Baseline);
}

void PropertyManager::AddFloatProperties()
{
    MW_REGISTER_ROWS(kFloatRows, Category::Float);
}

void PropertyManager::AddHaulCalculationProperties()
{
    MW_REGISTER_ROWS(kHaulCalculationRows, Category::HaulCalculation);
    // Getter and setter must stay together: the getter hides some exceptions, and only this setter
    // knows to keep them when the lines are written back.
    GetPropertyData(QStringLiteral("haulExceptions")).textListGetter = &HaulExceptionLines;
    GetPropertyData(QStringLiteral("haulExceptions")).textListSetter = &SetHaulExceptions;
}

void PropertyManager::AddAdvancedProperties()
{
    MW_REGISTER_ROWS(kAdvancedRows, Category::Advanced);
}

// Lists unit names in byte order, so the offer does not depend on the order of the name map. A
// dimension of -1 takes them all, any other value only the units of that dimension.
OptionItem::StringMap PropertyManager::MakeUnitOptions(int dimension)
{
    const auto& names = utils::GetUnitNameMap();
    std::vector<std::pair<std::string, utils::Unit>> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    OptionItem::StringMap options;
    int counter = 0;
    for (const auto& [name, unit] : sorted) {
        if (dimension == -1 || utils::GetUnitInfo(unit).dimension == dimension) {
            // The counter advances only for units that are taken, so the keys run from 0 without
            // gaps. They are positions, not unit numbers: the same unit can have one key among the
            // lengths and another in the full list.
            options[counter++] = QString::fromStdString(name);
        }
    }
    return options;
}

}  // namespace mw::gui
