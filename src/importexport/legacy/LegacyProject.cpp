/*
 * Restores the project's own data, its status period, default calendar and Gantt columns from the
 * legacy project record. Part of what is read goes straight to the project and the view settings;
 * map layers, text box ids, the shape order and the Gantt rows are kept in members of the archive
 * instead. The Gantt part comes last, because a file without a Gantt view ends the method there.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/topological_sort.hpp>

#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;

/// The Gantt column key of a legacy column code; null for the codes that have no column.
const char* FindColumnKey(int code)
{
    // Codes 12, 21 and 22 share one key, so the caller may set the width of that column more than
    // once.
    switch (code) {
    case 1:
        return "name";
    case 2:
        return "quantity_u";
    case 8:
        return "startStation_u";
    case 9:
        return "endStation_u";
    case 12:
    case 21:
    case 22:
        return "resources";
    case 16:
        return "startTime";
    case 17:
        return "finishTime";
    case 18:
        return "duration";
    case 19:
        return "completion";
    case 23:
        return "location";
    case 29:
        return "material";
    case 30:
        return "custom/Description";
    case 31:
        return "comment";
    default:
        return nullptr;
    }
}

/// The shapes of an order map (each key drawn over its value) so that every value comes
/// before its key; the graph is walked depth first from the ids in the order first met.
std::vector<UuidType> MakeShapeOrder(const std::map<UuidType, UuidType>& pairs)
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    std::unordered_map<UuidType, std::size_t, serialization::ObjectIdHash> indexes;
    std::vector<UuidType> ids;
    // Numbers an id at its first appearance; emplace leaves a known id alone, so a shape has the
    // same index as key and as value.
    const auto indexOf = [&](const UuidType& id) {
        const auto [it, added] = indexes.emplace(id, ids.size());
        if (added) {
            ids.push_back(id);
        }
        return it->second;
    };
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    for (const auto& [key, value] : pairs) {
        if (key.is_nil() || value.is_nil()) {
            continue;
        }
        // Two statements and not two arguments of one call, whose order of evaluation is open: the
        // key has to be numbered before the value.
        const std::size_t from = indexOf(key);
        const std::size_t to = indexOf(value);
        edges.emplace_back(from, to);
    }
    Graph graph(ids.size());
    for (const auto& [from, to] : edges) {
        boost::add_edge(from, to, graph);
    }
    std::vector<std::size_t> finished;
    // Boost writes a vertex after those its edges lead to. For the pairs A over B and B over C the
    // result is C, B, A, from the bottom up. A cycle among the pairs throws not_a_dag.
    boost::topological_sort(graph, std::back_inserter(finished));
    std::vector<UuidType> order;
    order.reserve(finished.size());
    for (const std::size_t index : finished) {
        order.push_back(ids.at(index));
    }
    return order;
}

}  // namespace

void MarlowenInputArchive::RestoreProject(const Memento& record)
{
    domain::Project& project = *m_project;
    project.SetObjectId(record.GetObject().GetObjectId());
    RestoreNameAndDescription(record);
    // Replaces whatever name the call above restored, so it has to follow that call.
    project.name.Set(MakeMemento(record, "241")->Get<std::string>("100"));
    project.startTime.Set(GetLegacyDate(record, "228"));
    project.finishTime.Set(GetLegacyDate(record, "229"));
    project.currencySymbol.Set(record.Get<std::string>("271"));
    project.lengthUnit.Set(record.Get<std::string>("275"));
    const int firstDay = record.Get<int>("300");
    // Checked before the cast, which would accept a number that is no day of the week.
    if (firstDay < date::SUN || firstDay > date::SAT) {
        MW_THROW(std::runtime_error("invalid file format"));
    }
    project.firstDayOfWeek.Set(static_cast<date::WeekDay>(firstDay));
    project.minimalDaysInFirstWeek.Set(record.Get<int>("301"));
    project.SetProperty("custom/Client", record.Get<std::string>("201"));
    project.SetProperty("custom/Planner", record.Get<std::string>("202"));
    m_massCurveUnit = MakeMemento(record, "220")->Get<std::string>("100");

    date::Date statusStart = GetLegacyDate(*MakeMemento(record, "245"), "213");
    project.statusStartTime.Set(statusStart);
    // A week after the status date, but not beyond the last supported date.
    const date::Date& last = date::Date::GetMaximum();
    // Compared as plain times, so that AddDays is called only when its result is in range. A
    // status date exactly seven days before the last date still has room; one five days before it
    // gets the last date as its finish.
    const bool room = statusStart.GetTime() + boost::posix_time::hours(24 * 7) <= last.GetTime();
    project.statusFinishTime.Set(room ? statusStart.AddDays(7) : last);
    m_mapLayers = record.Get<std::vector<UuidType>>("273");

    const std::unique_ptr<Memento> view = MakeMemento(record, "262");
    m_textBoxes = view->Get<std::vector<UuidType>>("209");
    m_shapeOrder = MakeShapeOrder(MakeMemento(*view, "221")->Get<std::map<UuidType, UuidType>>("200"));

    project.defaultCalendar.Set(
        GetOrCreateObject<domain::Calendar>(MakeMemento(record, "225")->Get<UuidType>("201")));

    const auto views = view->Get<std::map<int, UuidType>>("208");
    const auto ganttEntry = views.find(0);
    // Whatever does not depend on the Gantt view has to be restored before this return.
    if (ganttEntry == views.end()) {
        return;
    }
    const std::unique_ptr<Memento> gantt = MakeMemento(ganttEntry->second);
    m_ganttExpanded = gantt->Get<std::set<UuidType>>("200");
    m_ganttRows = gantt->Get<std::vector<UuidType>>("201");
    m_ganttEmptyRows = gantt->Get<std::map<UuidType, int>>("202");

    presentation::GanttViewSettings* ganttSettings = m_settings->ganttViewSettings.Get();
    // Sorted by position: name at 4 and duration at 1 give duration, name. Of two shown columns
    // with the same position, the one read later stays.
    std::map<int, std::string> visible;
    for (const UuidType& columnId : gantt->Get<std::vector<UuidType>>("203")) {
        const std::unique_ptr<Memento> column = MakeMemento(columnId);
        const int code = column->Get<int>("200");
        const int position = column->Get<int>("201");
        const int width = column->Get<int>("202");
        const bool shown = column->Get<bool>("203");
        const char* key = FindColumnKey(code);
        if (key == nullptr) {
            continue;
        }
        ganttSettings->SetProperty("column/" + std::string(key) + "/width", width);
        if (shown) {
            visible[position] = key;
        }
    }
    // When no known column is shown, the settings keep the column list they already have.
    if (!visible.empty()) {
        std::vector<std::string> columns;
        for (const auto& [position, key] : visible) {
            columns.push_back(key);
        }
        ganttSettings->columns.Set(columns);
    }
}

}  // namespace mw::importexport
