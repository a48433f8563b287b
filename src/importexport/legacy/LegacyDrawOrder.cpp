/*
 * Applies the links, layer orders and row lists held in the archive's members to materials, the
 * map view and the objects of the Gantt view. No record is read here: objects come from the
 * project or are looked up by id in the object manager, so they must have been restored before.
 * SetMapViewDrawOrder also relies on m_shapes, which RestoreShape fills. Ids without an object are
 * passed over in the Gantt lists and for text boxes, but asserted against in the map's layers and
 * shape order.
 */
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/topological_sort.hpp>

#include "date/TimeDuration.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/graphics/TextBox.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::importexport {

// Draws successors before their predecessors. topological_sort emits vertices in reverse order, so
// the links A to B and B to C give C, B, A and the draw orders 0, 1 and 2.
void MarlowenInputArchive::SetMaterialDrawOrder()
{
    const std::vector<domain::Material*> materials = m_project->GetMaterials();
    std::unordered_map<const domain::Material*, std::size_t> numbers;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        numbers.emplace(materials[i], i);
    }
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    // Vertex i stands for materials[i]. All materials are vertices, so one without a link gets a
    // draw order too.
    Graph graph(materials.size());
    for (const MaterialLink& link : m_materialLinks) {
        // The lag is stored in days: 2 days become 48 hours.
        link.predecessor->SetSuccessor(*link.successor, date::Hours(link.days * 24));
        const auto it1 = numbers.find(link.predecessor);
        const auto it2 = numbers.find(link.successor);
        ASSERT(it1 != numbers.end() && it2 != numbers.end());
        boost::add_edge(it1->second, it2->second, graph);
    }
    std::vector<std::size_t> order;
    // Links that form a cycle have no such order; Boost then throws not_a_dag.
    boost::topological_sort(graph, std::back_inserter(order));
    int index = 0;
    for (const std::size_t vertex : order) {
        materials.at(vertex)->SetProperty("MassHaulView/drawOrder", index++);
    }
}

// Builds the list from one null entry, the map layers, the shapes in their stored order, the
// locations not named there, other graphics objects of the view and last the text boxes.
void MarlowenInputArchive::SetMapViewDrawOrder()
{
    serialization::ObjectManager& objects = m_stateManager->GetObjectManager();
    const auto find = [&objects](const UuidType& id) -> domain::Object* {
        return id.is_nil() ? nullptr : dynamic_cast<domain::Object*>(objects.GetObject(id));
    };
    std::vector<domain::Object*> layers{nullptr};
    for (const UuidType& id : m_mapLayers) {
        domain::Object* p = find(id);
        ASSERT(p);
        layers.push_back(p);
    }
    const std::vector<domain::Location*> locations = m_project->GetLocations(true);
    std::unordered_set<const domain::Object*> remaining(locations.begin(), locations.end());
    for (const UuidType& id : m_shapeOrder) {
        // A shape whose points became the polygon of a location has no object of its own; the
        // location takes its place in the order.
        const auto shape = m_shapes.find(id);
        if (shape != m_shapes.end()) {
            layers.push_back(shape->second);
            remaining.erase(shape->second);
            continue;
        }
        domain::Object* p = find(id);
        ASSERT(p);
        remaining.erase(p);
        layers.push_back(p);
    }
    // The locations that no order names, in tree order so that every import agrees.
    for (domain::Location* location : locations) {
        if (remaining.count(location) != 0) {
            layers.push_back(location);
        }
    }
    // Graphics objects of the view that no order names (shapes made polygons that the
    // project's order leaves out) keep a layer: the view must list all of its own.
    presentation::MapViewSettings& view = *m_settings->mapViewSettings.Get();
    std::unordered_set<const domain::Object*> placed(layers.begin(), layers.end());
    std::vector<const domain::Object*> textBoxes;
    for (const UuidType& id : m_textBoxes) {
        if (const auto* textBox = dynamic_cast<const presentation::TextBox*>(find(id))) {
            textBoxes.push_back(textBox);
        }
    }
    // Marked as placed before the loop over the view's objects, which would otherwise add them
    // there and again at the end.
    placed.insert(textBoxes.begin(), textBoxes.end());
    for (domain::Object* object : view.graphicsObjects.Get()) {
        if (object != nullptr && placed.count(object) == 0) {
            layers.push_back(object);
        }
    }
    for (const UuidType& id : m_textBoxes) {
        if (auto* textBox = dynamic_cast<presentation::TextBox*>(find(id))) {
            layers.push_back(textBox);
        }
    }
    // Replaces the whole list, so it must come after the loop that reads the view's present
    // objects.
    view.graphicsObjects.Set(layers);
}

void MarlowenInputArchive::SetGanttViewState()
{
    serialization::ObjectManager& objects = m_stateManager->GetObjectManager();
    const auto find = [&objects](const UuidType& id) -> domain::Object* {
        return id.is_nil() ? nullptr : dynamic_cast<domain::Object*>(objects.GetObject(id));
    };
    for (const UuidType& id : m_ganttExpanded) {
        if (domain::Object* object = find(id)) {
            object->SetProperty("GanttView/expanded", true);
        }
    }
    // The row counts on for an id without an object, so the others keep their stored places: with
    // the second of three ids unknown, the first gets row 0 and the third row 2.
    int row = 0;
    for (const UuidType& id : m_ganttRows) {
        if (domain::Object* object = find(id)) {
            object->SetProperty("GanttView/row", row);
        }
        ++row;
    }
    for (const auto& [id, count] : m_ganttEmptyRows) {
        if (domain::Object* object = find(id)) {
            object->SetProperty("GanttView/emptyRows", count);
        }
    }
}

}  // namespace mw::importexport
