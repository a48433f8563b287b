#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/icl/interval_map.hpp>

#include "domain/tasks/Chunk.h"
#include "gui/graphics/GraphicalView.h"
#include "presentation/views/ViewSettings.h"

namespace mw::domain {
class Haul;
class Location;
class Material;
class Task;
}  // namespace mw::domain
namespace mw::presentation {
class Filter;
class MassHaulViewSettings;
}

namespace mw::gui {

class LocationAxis;
class MassHaulItem;

/// The earthworks of the plan along the road line: stations of the laid-out locations from
/// left to right, the task amounts as bands on both sides of a centre line (material that
/// leaves above, material that arrives below), the hauls as arcs between them, and markers
/// for intersections and tasks that need no haul in bands along the top and bottom edges.
/// Scene y runs from -1 (top) to 1 (bottom): bands reach 0.5 from the line, arcs 0.5 to
/// 0.9, markers 0.9 to 1. Every view of a project shares the project's settings.
class MassHaulView : public GraphicalView {
    Q_OBJECT

public:
    /// Registers with the manager, which must outlive the view.
    explicit MassHaulView(DocumentViewManager& manager);
    ~MassHaulView() override;

    /// Held by the axis scene widget; null only during construction.
    LocationAxis* GetLocationAxis() const { return m_locationAxis; }

    bool InsertObject(const ClassIdType& classId) override;
    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    void AddContextMenuActions(QMenu& menu, gui::Table* table) override;
    /// Tasks whose location is not laid out on the axis are not.
    bool IsObjectShown(const domain::Object& object) const override;
    bool CanSetActiveLocation() const override { return true; }
    bool CanSetActiveFilter() const override { return true; }
    bool IsModeAvailable(InputMode mode) const override;
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;
    std::vector<LegendItem> GetLegendItems() const override;
    QRectF GetContentsRect() const override;

    /// The item of the object on that side (`source` true: the side that sends hauls) in
    /// the last rebuild; null when it has none there.
    const MassHaulItem* GetItem(const domain::Object* object, bool source) const;
    /// The amount that a scene rectangle of that height and width stands for at scale 1.
    double GetAmount(double height, double width) const;
    /// The density at scene height 1 in the last rebuild; 0 before the first or without bars.
    double GetAmountScale() const { return m_amountScale; }
    presentation::ViewSettings::DisplayMode GetDisplayMode() const { return m_displayMode; }
    bool ShowsTaskLabels() const;

protected:
    void UpdateScene(QGraphicsScene& scene) override;
    /// Nothing to do when only other views' settings changed. Changes of tasks that leave
    /// every band, marker and arc where it was (a rename, a font) read the items' looks
    /// again; anything else rebuilds.
    bool UpdateChanged(const serialization::DiffStats& changes) override;

private:
    using LaneMap = boost::icl::interval_map<double, std::set<int>>;
    using HaulList = std::vector<domain::Haul*>;
    using HaulsByTask = std::unordered_map<const domain::Task*, HaulList>;

    /// What a task's bands and markers are laid out from, beyond their looks; equal inputs
    /// give the same bands in the same places. Arcs take the task's colour.
    struct TaskInputs {
        bool shown = false;
        const domain::Location* location = nullptr;
        const domain::Material* material = nullptr;
        bool mustHaul = false;
        unsigned colour = 0;
        std::optional<double> quantity;
        std::optional<double> centre;
        /// The chunks of the drawn passes and the intervals, each list after its length.
        std::vector<double> values;
        bool operator==(const TaskInputs&) const = default;
    };
    /// The filter's sets in a rebuild, sorted; the tasks are the keys of m_taskInputs.
    struct FilterContents {
        std::vector<const void*> locations;
        std::vector<const void*> materials;
        std::vector<const void*> hauls;
        std::vector<const void*> intersections;
        bool operator==(const FilterContents&) const = default;
    };

    /// One marker of a rebuild.
    struct Special {
        bool source = false;  ///< false: top band (destination side); true: bottom band
        int lane = 0;         ///< 0 at the edge of the view
        double to = 0.0;
        double from = 0.0;
        const domain::Location* location = nullptr;
        const domain::Object* object = nullptr;
    };
    using SpecialVector = std::vector<Special>;

    const presentation::MassHaulViewSettings& Settings() const;
    void AddIntersectionSpecials(SpecialVector& specials);
    /// A point marker when the two stations are equal, else a range marker; none off the axis.
    void AddSpecial(const domain::Object& object, const domain::Location& location, double fromStation,
                    double toStation, bool source, SpecialVector& specials);
    void AddSpecialItems(QGraphicsScene& scene, const SpecialVector& specials);
    /// The task bands, stacked material by material, and markers for the tasks that need no haul.
    void AddTasks(QGraphicsScene& scene, SpecialVector& specials);
    /// The haul arcs between the bands and markers; in plan mode only.
    void AddHauls(QGraphicsScene& scene);
    bool CompareMaterials(const domain::Material* a, const domain::Material* b) const;
    /// For every task of the project, its outgoing (or incoming) hauls.
    HaulsByTask MapHaulsByTask(bool outgoing) const;
    void SetItem(const domain::Object* object, bool source, MassHaulItem* item);
    /// `chunks`, when given, takes the chunks read of the drawn passes (planned, actual).
    TaskInputs MakeTaskInputs(const domain::Task& task, std::array<domain::ChunkVector, 2>* chunks = nullptr) const;
    static FilterContents MakeFilterContents(const presentation::Filter& filter);
    /// After a change of the tasks alone: the looks of their items and of the items whose
    /// labels read other objects read again; every tip, arcs' too, is made again when next
    /// hovered (names made from other objects' fields may have changed).
    void RefreshLooks(const std::vector<const domain::Task*>& tasks);

    LocationAxis* m_locationAxis = nullptr;
    std::map<std::pair<const domain::Object*, bool>, MassHaulItem*> m_items;
    presentation::ViewSettings::DisplayMode m_displayMode = presentation::ViewSettings::PLAN;
    double m_amountScale = 0.0;
    LaneMap m_destinationLanes;
    LaneMap m_sourceLanes;
    /// Of every task the filter passed in the last rebuild.
    std::unordered_map<const domain::Task*, TaskInputs> m_taskInputs;
    FilterContents m_filterContents;
};

}  // namespace mw::gui
