#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/uuid/uuid.hpp>

#include "date/Date.h"
#include "serialization/InputArchive.h"
#include "serialization/SnapshotField.h"
#include "serialization/Types.h"

namespace mw::serialization {
class Memento;
class Snapshot;
class SnapshotObject;
class StateManager;
}  // namespace mw::serialization
namespace mw::domain {
class Calendar;
class Dependency;
class HaulResource;
class Location;
class Material;
class Object;
class Project;
class Resource;
class Task;
}  // namespace mw::domain
namespace mw::presentation {
class Filter;
class Settings;
}  // namespace mw::presentation

namespace mw::importexport {

/// Bounds on what a legacy archive may make the reader do, far above what real files need;
/// beyond them the file fails "invalid format".
struct LegacyReadLimits {
    /// Inflated body bytes.
    std::uint64_t maxBodyBytes = std::uint64_t(1) << 31;
    /// Containers within containers.
    int maxDepth = 64;
    /// Distinct field ids new to the process (each element of a container has one).
    std::size_t maxFieldIds = serialization::detail::FieldIdScope::kDefaultMaxNewIds;
};

/// The text with the characters that HTML gives a meaning escaped, line feeds as line
/// breaks and carriage returns dropped; works on bytes, so UTF-8 passes unchanged.
std::string EscapeHtml(const std::string& text);

/// Reads a project saved in the legacy binary archive (a header and a zlib body of records
/// with typed fields) into a snapshot of generic records, and converts those records into a
/// new project in a state manager. One object serves one import.
class MarlowenInputArchive : public serialization::InputArchive {
public:
    using UuidType = boost::uuids::uuid;
    using Memento = serialization::Memento;
    using Snapshot = serialization::Snapshot;
    using SnapshotObject = serialization::SnapshotObject;

    /// Keeps the UTF-8 path and draws the namespace of this import's ids; reads nothing yet.
    explicit MarlowenInputArchive(const std::string& path, const LegacyReadLimits& limits = {});
    ~MarlowenInputArchive() override;

    // Reading.

    /// Opens the file, checks both headers and leaves the body at the first record.
    void Open();
    /// Reads every record up to the end marker; `totalBytes` is not used. Ownership of the
    /// snapshot is transferred to the caller.
    std::unique_ptr<Snapshot> ReadSnapshot(std::size_t totalBytes) override;

    UuidType MakeObjectId(std::uint64_t id) const;
    UuidType MakeClassId(std::uint32_t code) const;

    // Conversion.

    /// Reads the archive and builds the project in `stateManager`, which must be new and
    /// inside an open transaction. `cancel`, when given, is tested before each record.
    void Import(serialization::StateManager& stateManager, const std::atomic<bool>* cancel);
    /// The same into a new state manager of its own with change logging on.
    std::unique_ptr<serialization::StateManager> Import(const std::atomic<bool>* cancel);

    /// The restore memento of the record with that id; the nil id fails "!objectId.is_nil()".
    std::unique_ptr<Memento> MakeMemento(const UuidType& objectId) const;
    /// The memento of the record that the uuid field `fieldId` of `record` refers to.
    std::unique_ptr<Memento> MakeMemento(const Memento& record, const std::string& fieldId) const;

    /// The object of type T with that id, made (named from its own record) when there is
    /// none; null for the nil id.
    template <class T>
    T* GetOrCreateObject(const UuidType& id);

    void RestoreNameAndDescription(const Memento& record);
    void RestoreGraphicStyle(domain::Object& target, const Memento& style);
    void RestoreFont(domain::Object& target, const Memento& font);

private:
    friend struct MarlowenInputArchiveTestAccess;

    using FieldId = serialization::detail::InternedFieldId;
    struct RecordPart;
    class RecordParts;
    struct PartDecoderTag {};

    /// A decoder of the records of parts of `owner`'s body on a thread of its own: it has the
    /// owner's namespace, bounds and scope of ids, and takes only the ids that the owner's
    /// read has already (it fails a record that needs a new one).
    MarlowenInputArchive(const MarlowenInputArchive& owner, PartDecoderTag);
    /// Decodes the part's records into its objects, made at `now`; a record that fails is
    /// left empty, for the read to read itself.
    void DecodePart(RecordPart& part, const serialization::DateType& now);

    /// The records up to the end marker; field ids are interned in m_fieldIdScope.
    std::unique_ptr<Snapshot> ReadRecords();
    /// The id of the record with that number whose header was read last, `hashed` when a
    /// decoder hashed it already; `repeated` tells whether a record of the number was read
    /// before.
    UuidType MakeRecordId(std::uint64_t id, bool& repeated, const UuidType* hashed);
    /// Interns in the read's scope; a file with too many distinct ids fails "invalid format".
    const FieldId* InternFieldId(std::string_view text);
    /// Drops the caches of the read's ids and the read's scope.
    void ForgetFieldIds() noexcept;
    /// Reads one field (a null `id` and a zero `type` are read from the body) and, for
    /// containers, its elements; the body bytes consumed.
    std::size_t ReadField(Snapshot& snapshot, SnapshotObject& object, const FieldId* id, int& type);
    /// The id of a field of the record being read with that code: starred when the record
    /// has a field of the plain id already. `fresh` tells whether the record surely has no
    /// field of the id yet (the plain id; a starred one may be there).
    const FieldId* GetRecordFieldId(std::uint32_t code, bool& fresh);
    /// Notes that the record being read has a field of `id`, read under `code`.
    void MarkRecordField(std::uint32_t code, const FieldId& id);
    /// The id of element `index` of a container; `ids` are those of its elements so far.
    const FieldId* GetElementId(const FieldId& container, std::vector<const FieldId*>& ids, std::size_t index);

    // Body reads: each counts against the record and the body bounds. The bytes are taken
    // from a window over the inflated body; a view stays valid until the next read.
    void ReadBody(char* data, std::size_t size);
    template <class T>
    T ReadBody();
    const char* TakeBody(std::size_t size);
    /// TakeBody's checks and window fill where the bytes are not at hand.
    void MakeBodyReady(std::size_t size);
    /// A payload, counted in chunks so that memory follows the bytes actually there.
    const char* TakePayload(std::size_t size);
    /// Makes `size` bytes ready in the window: blocks are inflated into it only while bytes
    /// are missing. False when the body ends first.
    bool FillWindow(std::size_t size);
    void CheckRecordBytes(std::uint64_t size) const;

    // Class handlers.
    void RestoreProject(const Memento& record);
    void RestoreCalendar(const Memento& record);
    void RestoreLocationAttributes(domain::Location& location, const Memento& record);
    void RestoreCenterlineLocation(const Memento& record);
    void RestoreShape(const Memento& record);
    void RestoreUsageBreak(const Memento& record);
    void RestoreIntersection(const Memento& record);
    void RestoreMaterial(const Memento& record);
    void RestorePlainMaterial(const Memento& record);

    /// How one work-site class maps onto a task; exactly one material is set.
    struct RestoreWorkSiteOptions {
        const domain::Material* sourceType = nullptr;
        const domain::Material* destinationType = nullptr;
        const domain::Material* otherType = nullptr;
        bool mustHaul = true;
        bool stockPileAfter = false;
        bool stockPileBefore = false;
        int stockPileDays = 0;
        bool newTask = false;
    };
    void RestoreWorkSite(const Memento& record, RestoreWorkSiteOptions options);
    void RestoreExcavation(const Memento& record);
    void RestoreFill(const Memento& record);
    void RestoreStockpile(const Memento& record);
    void RestoreBorrowPit(const Memento& record);
    void RestoreTransfer(const Memento& record);
    void RestoreOtherWork(const Memento& record);
    void RestoreDump(const Memento& record);
    void RestoreFacility(const Memento& record);
    void RestoreSummaryTask(const Memento& record);
    void RestoreDependency(const Memento& record);
    void RestoreFilter(const Memento& record);
    void RestoreMilestoneFilter(const Memento& record);
    void RestoreWorkSiteActual(const Memento& record);
    void RestoreTaskActual(const Memento& record);
    void RestoreResource(const Memento& record);
    void RestoreResourceGroup(const Memento& record);
    void RestoreMassCurve(const Memento& record);
    void RestoreMaterialLink(const Memento& record);
    void RestoreImage(const Memento& record);
    void RestoreLocationLayouts(const Memento& record);
    void RestoreHaulResource(const Memento& record);
    void RestoreNote(const Memento& record);
    std::pair<domain::Task*, bool> RestoreVariantTiming(const Memento& record);

    /// The handler of a record's class, or null when the class is not converted.
    using Handler = void (MarlowenInputArchive::*)(const Memento&);
    Handler FindHandler(const serialization::ClassIdType& classId) const;
    void RestoreLocation(const Memento& record);

    /// Sets a new task's times after the last record: they snap to the task's calendar,
    /// which may get its work times only from a later record.
    void DeferTaskTimes(domain::Task& task, const date::Date& start, const date::Date& finish);

    // Finishing passes.
    void CreateMilestones();
    void SetMaterialDrawOrder();
    void SetMapViewDrawOrder();
    void SetGanttViewState();
    void SetMassCurveUnits();
    void SetHaulCapacities();
    void AddActuals();
    void SetWorkSiteTimings();
    void SetWorkDayDelays();
    void RemoveEmptyFolders();

    std::string m_path;
    LegacyReadLimits m_limits;
    UuidType m_namespace;
    std::ifstream m_file;
    /// Whole records cut from the body as it is inflated, decoded ahead of the read on
    /// threads of their own; records of at least this many bytes make a part (none: 0).
    std::size_t m_partBytes;
    std::unique_ptr<RecordParts> m_parts;
    /// Ids are only looked up, never made (a part decoder).
    bool m_findIdsOnly = false;
    /// The records of the read that a decoder read.
    std::size_t m_recordsFromParts = 0;
    /// The zlib stream of the body, inflated straight into m_window.
    class BodyInflater;
    std::unique_ptr<BodyInflater> m_inflater;
    /// Body bytes read so far, and those left in the record being read.
    std::uint64_t m_bodyBytes = 0;
    std::uint64_t m_recordLeft = 0;
    int m_depth = 0;
    bool m_opened = false;
    /// The inflated bytes of the body not yet read, from m_windowBegin on.
    std::vector<char> m_window;
    std::size_t m_windowBegin = 0;
    /// Field ids by code, plain and starred (codes are small numbers, but any code is read),
    /// and the element ids of each container id.
    std::vector<const FieldId*> m_fieldIds;
    std::vector<const FieldId*> m_starredFieldIds;
    std::unordered_map<std::uint64_t, const FieldId*> m_otherFieldIds;
    std::unordered_map<const FieldId*, std::vector<const FieldId*>> m_elementIds;
    /// The ids of the fields of large codes that the record being read has so far; for the
    /// small codes, by code, the serial of the last record with a field of the plain id
    /// (m_recordSerial counts the records read).
    std::vector<const FieldId*> m_recordFieldIds;
    std::vector<std::uint64_t> m_plainFieldRecords;
    std::uint64_t m_recordSerial = 0;
    /// Where the running read interns its ids.
    serialization::detail::FieldIdScope* m_fieldIdScope = nullptr;
    std::vector<std::pair<serialization::ClassIdType, Handler>> m_handlers;
    /// Name-based ids by legacy number in one open-addressing table: most records are
    /// referenced, so most numbers are looked up more than once.
    class IdCache {
    public:
        struct Slot {
            std::uint64_t number = 0;
            bool used = false;
            /// A record of the number was read.
            bool record = false;
            UuidType id{};
        };
        /// The slot of the number, and whether it is new (then its id is still to be made:
        /// it is nil).
        std::pair<Slot*, bool> Find(std::uint64_t number);

    private:
        void Grow();

        std::vector<Slot> m_slots;
        std::size_t m_used = 0;
    };
    /// Ids already hashed: most records are referenced, and all share a few classes.
    mutable IdCache m_objectIds;
    mutable std::unordered_map<std::uint32_t, UuidType> m_classIds;

    std::unique_ptr<Snapshot> m_snapshot;
    serialization::StateManager* m_stateManager = nullptr;
    domain::Project* m_project = nullptr;
    presentation::Settings* m_settings = nullptr;
    domain::Task* m_notes = nullptr;
    domain::Task* m_images = nullptr;
    domain::Task* m_intersections = nullptr;
    domain::Task* m_milestones = nullptr;
    presentation::Filter* m_notesFilter = nullptr;
    struct MilestoneFilter {
        presentation::Filter* filter;
        date::Date start;
        date::Date finish;
    };
    /// By the filter's id, so that the milestones come in the same order in every import.
    std::map<UuidType, MilestoneFilter> m_milestoneFilters;
    struct Actual {
        double quantity;
        date::Date finish;
        date::Date start;
        bool keepTask;
        domain::Task* task;
    };
    std::vector<Actual> m_actuals;
    struct MaterialLink {
        int days;
        domain::Material* successor;
        domain::Material* predecessor;
    };
    std::vector<MaterialLink> m_materialLinks;
    struct HaulResourceCapacity {
        double capacity;
        std::string unit;
        domain::HaulResource* haulResource;
    };
    std::vector<HaulResourceCapacity> m_haulResourceCapacities;
    /// Per material, its conversion factor by unit name.
    std::unordered_map<const domain::Material*, std::unordered_map<std::string, double>> m_unitFactors;
    std::map<UuidType, domain::Location*> m_shapes;
    std::vector<UuidType> m_mapLayers;
    std::vector<UuidType> m_shapeOrder;
    std::vector<UuidType> m_textBoxes;
    domain::Task* m_usageBreaks = nullptr;
    struct WorkSiteTiming {
        date::Date finish;
        date::Date start;
        domain::Task* task;
    };
    std::vector<WorkSiteTiming> m_workSiteTimings;
    std::map<UuidType, domain::Task*> m_secondTasks;
    std::set<UuidType> m_ganttExpanded;
    std::vector<UuidType> m_ganttRows;
    std::map<UuidType, int> m_ganttEmptyRows;
    std::string m_massCurveUnit;
    std::list<std::function<void()>> m_deferredActions;
    std::map<domain::Dependency*, int> m_workDayDelays;
    /// Tasks made here that no record gave a calendar: a task takes the project's default
    /// calendar when it is made, and the project's record may come later.
    std::unordered_set<domain::Task*> m_tasksOnDefaultCalendar;
};

}  // namespace mw::importexport
