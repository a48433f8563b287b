#include "presentation/views/ViewSettings.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <boost/numeric/conversion/cast.hpp>
#include <boost/uuid/string_generator.hpp>

#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "serialization/Exception.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

// The kinds that MoveUnder and the checks tell apart, by class id so that the view
// settings need not know the drawn classes.
const serialization::ClassIdType& GraphicsObjectClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("0703bbc9-3d73-4ab3-87eb-68641bd05702");
    return id;
}

const serialization::ClassIdType& ImageClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("070a4662-39bf-4e27-85b2-61628e4e7a5b");
    return id;
}

const serialization::ClassIdType& MapClassId()
{
    static const serialization::ClassIdType id =
        boost::uuids::string_generator{}("c9aa1997-ac44-455e-aedd-ef44e6085b75");
    return id;
}

bool IsGraphicsObject(const domain::Object& object)
{
    return object.IsKindOf(GraphicsObjectClassId());
}

/// What MoveUnder tells entries apart by. An entry added by a constructor of a base
/// class is not yet of its own class; its kind stays UNRESOLVED until asked for.
enum LayerKind : std::uint8_t { VIEW_CONTENT, LOCATION, IMAGE, MAP_LAYER, OTHER, UNRESOLVED, LAYER_KIND_COUNT };

LayerKind KindOf(const domain::Object* entry)
{
    if (entry == nullptr) {
        return VIEW_CONTENT;
    }
    // A location is never an image or a map layer: one kind test decides for the many
    // locations of a map view.
    if (entry->IsKindOf(domain::Location::GetStaticClassId())) {
        return LOCATION;
    }
    if (entry->IsKindOf(ImageClassId())) {
        return IMAGE;
    }
    return entry->IsKindOf(MapClassId()) ? MAP_LAYER : OTHER;
}

constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();

/// The position of an entry listed once, looking inwards from both ends: the entries
/// asked for are mostly among the first or the last made.
std::size_t FindFromBothEnds(const ViewSettings::ObjectVector& entries, const domain::Object* object)
{
    std::size_t low = 0;
    std::size_t high = entries.size();
    while (low < high) {
        if (entries[low] == object) {
            return low;
        }
        if (entries[--high] == object) {
            return high;
        }
        ++low;
    }
    return kNoPosition;
}

}  // namespace

/// How often each object is listed, and once MoveUnder asked, the kind of every entry and
/// the lowest position of each kind. It changes with the list operations step by step,
/// each at no more cost than the change of the list itself; counting never looks at the
/// objects, so a list that still names a destroyed object can be indexed.
class ViewSettings::LayerIndex {
public:
    explicit LayerIndex(const ObjectVector& entries)
    {
        m_counts.reserve(entries.size());
        for (const Object* entry : entries) {
            ++m_counts[entry];
        }
    }

    std::size_t Count(const Object* object) const
    {
        const auto it = m_counts.find(object);
        return it == m_counts.end() ? 0 : it->second;
    }

    /// After `entry`, not listed before, was appended to the list. An index that this
    /// fails for is of no more use.
    void PushBack(const Object* entry)
    {
        ++m_counts[entry];
        if (m_kinds) {
            m_kinds->push_back(UNRESOLVED);
            m_unresolved.push_back(entry);
        }
    }

    /// After the entry at `position`, listed once, left the list.
    void Erase(std::size_t position, const Object* entry) noexcept
    {
        m_counts.erase(entry);
        if (!m_kinds) {
            return;
        }
        if ((*m_kinds)[position] == UNRESOLVED) {
            std::erase(m_unresolved, entry);
        }
        m_kinds->erase(m_kinds->begin() + static_cast<std::ptrdiff_t>(position));
        for (std::size_t kind = 0; kind < UNRESOLVED; ++kind) {
            std::size_t& lowest = m_lowest[kind];
            if (lowest == kNoPosition || lowest < position) {
                continue;
            }
            lowest = lowest > position ? lowest - 1 : FindKind(static_cast<LayerKind>(kind), position);
        }
    }

    /// After the entry at `from` moved to `to`, the ones between shifting by one.
    void Move(std::size_t from, std::size_t to) noexcept
    {
        if (!m_kinds || from == to) {
            return;
        }
        std::vector<LayerKind>& kinds = *m_kinds;
        const LayerKind moved = kinds[from];
        const auto first = kinds.begin();
        const auto offset = [](std::size_t position) { return static_cast<std::ptrdiff_t>(position); };
        if (from < to) {
            std::rotate(first + offset(from), first + offset(from) + 1, first + offset(to) + 1);
        } else {
            std::rotate(first + offset(to), first + offset(from), first + offset(from) + 1);
        }
        for (std::size_t kind = 0; kind < UNRESOLVED; ++kind) {
            std::size_t& lowest = m_lowest[kind];
            if (lowest == kNoPosition) {
                continue;
            }
            if (from < to) {
                if (kind == moved && lowest == from) {
                    // The moved entry was the lowest of its kind: the next one, at `to` at the latest.
                    lowest = FindKind(moved, from);
                } else if (lowest > from && lowest <= to) {
                    --lowest;
                }
            } else if (kind == moved) {
                lowest = std::min(lowest, to);
            } else if (lowest >= to && lowest < from) {
                ++lowest;
            }
        }
    }

    /// The lowest position of an entry of a kind in `kinds` (bits by LayerKind), or
    /// kNoPosition.
    std::size_t FindLowest(const ObjectVector& entries, unsigned kinds)
    {
        if (!m_kinds) {
            std::vector<LayerKind> built;
            built.reserve(entries.size());
            for (const Object* entry : entries) {
                built.push_back(KindOf(entry));
            }
            m_kinds = std::move(built);
            m_lowest.fill(kNoPosition);
            for (std::size_t position = m_kinds->size(); position-- > 0;) {
                m_lowest[(*m_kinds)[position]] = position;
            }
        }
        // Entries added since the last question, mostly one on top.
        for (const Object* entry : m_unresolved) {
            const std::size_t position = FindFromBothEnds(entries, entry);
            const LayerKind kind = KindOf(entry);
            (*m_kinds)[position] = kind;
            m_lowest[kind] = std::min(m_lowest[kind], position);
        }
        m_unresolved.clear();
        std::size_t result = kNoPosition;
        for (std::size_t kind = 0; kind < UNRESOLVED; ++kind) {
            if ((kinds & (1U << kind)) != 0) {
                result = std::min(result, m_lowest[kind]);
            }
        }
        return result;
    }

private:
    std::size_t FindKind(LayerKind kind, std::size_t from) const noexcept
    {
        const auto it = std::find(m_kinds->begin() + static_cast<std::ptrdiff_t>(from), m_kinds->end(), kind);
        return it == m_kinds->end() ? kNoPosition : static_cast<std::size_t>(it - m_kinds->begin());
    }

    std::unordered_map<const Object*, std::size_t> m_counts;
    std::optional<std::vector<LayerKind>> m_kinds;
    /// The entries whose kind is UNRESOLVED, each listed once.
    std::vector<const Object*> m_unresolved;
    /// By kind; that of UNRESOLVED is not kept.
    std::array<std::size_t, LAYER_KIND_COUNT> m_lowest{};
};

// ---- identity ----

bool ViewSettings::IsInvisible() const
{
    return true;
}

// ---- construction ----

ViewSettings::ViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : Object(manager, objectId),
      graphicsObjects{this, ObjectVector{nullptr}},
      activeLocation{this, nullptr},
      activeFilter{this, nullptr},
      activeHighlight{this, nullptr}
{
}

ViewSettings::ViewSettings(domain::Object& parent)
    : Object(parent),
      graphicsObjects{this, ObjectVector{nullptr}},
      activeLocation{this, GetDefaultLocation()},
      activeFilter{this, GetDefaultFilter()},
      activeHighlight{this, nullptr}
{
}

ViewSettings::ViewSettings(const ViewSettings& other)
    : Object(other),
      graphicsObjects{this, ObjectVector{nullptr}},
      activeLocation{this, other.activeLocation()},
      activeFilter{this, other.activeFilter()},
      activeHighlight{this, other.activeHighlight()}
{
}

// The graphics objects are destroyed later by the base, when this is no longer a view
// settings object, so they leave the list alone.
ViewSettings::~ViewSettings() = default;

Settings* ViewSettings::FindSettings() const
{
    return presentation::FindSettings(GetProject());
}

domain::Object* ViewSettings::GetDefaultLocation() const
{
    const domain::Project& project = GetProject();
    const std::vector<domain::Location*> locations = project.GetLocations(false);
    if (!locations.empty()) {
        return locations.front();
    }
    return project.rootLocation();
}

Filter* ViewSettings::GetDefaultFilter() const
{
    const Settings* settings = FindSettings();
    ASSERT(settings);
    return settings->defaultFilter();
}

// ---- active location and filter ----

domain::Object* ViewSettings::GetActiveLocation()
{
    if (Object* location = activeLocation()) {
        return location;
    }
    return GetProject().rootLocation();
}

const domain::Object* ViewSettings::GetActiveLocation() const
{
    return const_cast<ViewSettings*>(this)->GetActiveLocation();
}

void ViewSettings::SetActiveLocation(Object* location)
{
    if (location == nullptr) {
        location = GetProject().rootLocation();
    }
    NotifyChange();
    activeLocation.Assign(location);
}

void ViewSettings::SetActiveFilter(Filter* filter)
{
    if (filter == nullptr) {
        filter = GetDefaultFilter();
    }
    NotifyChange();
    activeFilter.Assign(filter);
}

// ---- layer list ----

ViewSettings::LayerIndex& ViewSettings::GetLayerIndex() const
{
    if (!m_layerIndex) {
        m_layerIndex = std::make_unique<LayerIndex>(graphicsObjects());
    }
    return *m_layerIndex;
}

void ViewSettings::DropLayerIndex() const noexcept
{
    m_layerIndex.reset();
}

void ViewSettings::AddGraphicsObject(Object& object)
{
    NotifyChange();
    LayerIndex& index = GetLayerIndex();
    if (index.Count(&object) != 0) {
        // Listed already: the scan only states the rule that fails.
        const ObjectVector& objects = graphicsObjects();
        ASSERT(std::find(objects.begin(), objects.end(), &object) == objects.end());
    }
    ObjectVector& entries = graphicsObjects.GetMutable();
    entries.push_back(&object);
    try {
        index.PushBack(&object);
    } catch (...) {
        DropLayerIndex();
        entries.pop_back();
        throw;
    }
    graphicsObjects.GetChangedSignal().Emit();
    // Only the new entry needs following: the others are followed already, and following
    // them all again on every add made building a large list quadratic.
    FollowSubject(object);
}

void ViewSettings::AddGraphicsObjects(const std::vector<Object*>& objects)
{
    NotifyChange();
    const ObjectVector& listed = graphicsObjects();
    std::unordered_set<const Object*> present(listed.begin(), listed.end());
    for (const Object* object : objects) {
        ASSERT(object != nullptr && present.insert(object).second);
    }
    if (objects.empty()) {
        return;
    }
    ObjectVector& entries = graphicsObjects.GetMutable();
    entries.insert(entries.end(), objects.begin(), objects.end());
    DropLayerIndex();
    graphicsObjects.GetChangedSignal().Emit();
    for (const Object* object : objects) {
        FollowSubject(*object);
    }
}

bool ViewSettings::IsReferenced(const Object& subject) const
{
    return activeLocation() == &subject || activeFilter() == &subject || activeHighlight() == &subject;
}

void ViewSettings::FollowSubject(const Object& subject)
{
    // The references are followed already, by this object's own reaction; a policy of a
    // derived class for the same object does not make it one.
    if (!IsReferenced(subject)) {
        WhenDestroyed(subject, [this, target = &subject] { OnSubjectDestroyed(target); });
    }
}

void ViewSettings::RemoveGraphicsObject(Object& object)
{
    NotifyChange();
    LayerIndex& index = GetLayerIndex();
    ObjectVector& entries = graphicsObjects.GetMutable();
    if (index.Count(&object) == 1) {
        const std::size_t position = FindFromBothEnds(entries, &object);
        ASSERT(position != kNoPosition);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
        index.Erase(position, &object);
    } else {
        const ObjectVector& objects = graphicsObjects();
        ASSERT(std::find(objects.begin(), objects.end(), &object) != objects.end());
        std::erase(entries, &object);
        DropLayerIndex();
    }
    graphicsObjects.GetChangedSignal().Emit();
    // Following everything again after every removal made removing many entries
    // quadratic: only the removed object stops being followed, unless it still is a
    // reference or a derived class follows it too (rare; everything is followed again).
    if (IsReferenced(object)) {
        return;
    }
    if (GetPolicyCount(object) <= 1) {
        StopFollowing(object);
    } else {
        RestoreSubjects();
    }
}

bool ViewSettings::IsGraphicsObjectChild(const Object& object) const
{
    return GetLayerIndex().Count(&object) != 0;
}

int ViewSettings::IndexOfGraphicsObject(const Object* object) const
{
    const std::size_t count = GetLayerIndex().Count(object);
    if (count == 0) {
        return -1;
    }
    const ObjectVector& objects = graphicsObjects();
    if (count == 1) {
        return boost::numeric_cast<int>(FindFromBothEnds(objects, object));
    }
    return boost::numeric_cast<int>(std::find(objects.begin(), objects.end(), object) - objects.begin());
}

void ViewSettings::ReorderGraphicsObject(const Object* object, ReorderStep step)
{
    NotifyChange();
    const ObjectVector& objects = graphicsObjects();
    const auto it = std::find(objects.begin(), objects.end(), object);
    ASSERT(it != objects.end());
    const int index = boost::numeric_cast<int>(it - objects.begin());
    const int target = step(index, boost::numeric_cast<int>(objects.size()));
    if (target != index) {
        MoveEntry(index, target);
    }
}

void ViewSettings::BringToFront(const Object* object)
{
    ReorderGraphicsObject(object, [](int, int size) { return size - 1; });
}

void ViewSettings::SendToBack(const Object* object)
{
    ReorderGraphicsObject(object, [](int, int) { return 0; });
}

void ViewSettings::BringForward(const Object* object)
{
    ReorderGraphicsObject(object, [](int index, int size) { return std::min(index + 1, size - 1); });
}

void ViewSettings::SendBackward(const Object* object)
{
    ReorderGraphicsObject(object, [](int index, int) { return std::max(index - 1, 0); });
}

void ViewSettings::MoveGraphicsObject(int from, int to)
{
    NotifyChange();
    const ObjectVector& objects = graphicsObjects();
    ASSERT(from >= 0 && from < boost::numeric_cast<int>(objects.size()));
    ASSERT(to >= 0 && to < boost::numeric_cast<int>(objects.size()));
    if (from != to) {
        MoveEntry(from, to);
    }
}

void ViewSettings::MoveEntry(int from, int to)
{
    ObjectVector& entries = graphicsObjects.GetMutable();
    const auto first = entries.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    if (m_layerIndex) {
        m_layerIndex->Move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    }
    graphicsObjects.GetChangedSignal().Emit();
}

void ViewSettings::MoveUnder(const Object& object, bool underImages, bool underLocations)
{
    const int currentIndex = IndexOfGraphicsObject(&object);
    ASSERT(currentIndex >= 0);
    unsigned kinds = 1U << OTHER;
    if (underImages) {
        kinds |= 1U << IMAGE;
    }
    if (underLocations) {
        kinds |= 1U << LOCATION;
    }
    const std::size_t target = GetLayerIndex().FindLowest(graphicsObjects(), kinds);
    if (target != kNoPosition) {
        MoveGraphicsObject(currentIndex, boost::numeric_cast<int>(target));
    }
}

// ---- observation ----

void ViewSettings::RestoreSubjects()
{
    // A full Set of the list ends here before anyone hears of it.
    DropLayerIndex();
    Object::RestoreSubjects();
    std::vector<const Object*> subjects;
    std::unordered_set<const Object*> seen;
    const auto add = [&](const Object* subject) {
        if (subject != nullptr && seen.insert(subject).second) {
            subjects.push_back(subject);
        }
    };
    for (const Object* entry : graphicsObjects()) {
        add(entry);
    }
    add(activeLocation());
    add(activeFilter());
    // Not in the layer list's rules, but a highlight must not outlive its filter either.
    add(activeHighlight());
    for (const Object* subject : subjects) {
        WhenDestroyed(*subject, [this, target = subject] { OnSubjectDestroyed(target); });
    }
}

void ViewSettings::OnSubjectDestroyed(const Object* subject)
{
    if (activeLocation() == subject) {
        activeLocation.Set(nullptr);
    }
    if (activeFilter() == subject) {
        activeFilter.Set(nullptr);
    }
    if (activeHighlight() == subject) {
        activeHighlight.Set(nullptr);
    }
    // A graphics object takes itself out of the list when it goes.
    if (IsGraphicsObjectChild(*subject) && !IsGraphicsObject(*subject)) {
        RemoveGraphicsObject(const_cast<Object&>(*subject));
    }
}

// ---- state ----

void ViewSettings::ManageState(Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == Memento::RESTORE || memento.GetOperation() == Memento::RESET) {
        DropLayerIndex();
    }
    if (memento.GetOperation() != Memento::VALIDATE) {
        return;
    }
    NotifyChange();
    const ObjectVector& objects = graphicsObjects();
    if (std::find(objects.begin(), objects.end(), nullptr) == objects.end()) {
        NotifyChange();
        graphicsObjects.GetMutable().insert(graphicsObjects.GetMutable().begin(), nullptr);
        DropLayerIndex();
        graphicsObjects.GetChangedSignal().Emit();
    }
    if (activeLocation() == nullptr) {
        activeLocation.Set(GetDefaultLocation());
    }
    if (activeFilter() == nullptr) {
        activeFilter.Set(GetDefaultFilter());
    }
    if (GetClassId() == GetStaticClassId() && memento.GetVersion() < 2) {
        MW_THROW(serialization::Exception(serialization::ExceptionCode::UnsupportedClassVersion));
    }
}

void ViewSettings::CheckObject() const
{
    Object::CheckObject();
    const ObjectVector& objects = graphicsObjects();
    ASSERT(std::count(objects.begin(), objects.end(), nullptr) == 1);
    for (const Object* go : objects) {
        if (go != nullptr && IsGraphicsObject(*go)) {
            ASSERT(go->parent() == this);
        }
    }
    ASSERT(graphicsObjects().size() ==
           std::unordered_set<mw::domain::Object*>(graphicsObjects().begin(), graphicsObjects().end()).size());
    ASSERT(activeLocation());
    ASSERT(activeFilter());
}

// ---- project view settings ----

ProjectViewSettings::ProjectViewSettings(StateManager& manager, const ObjectIdType& objectId)
    : ViewSettings(manager, objectId)
{
}

ProjectViewSettings::ProjectViewSettings(domain::Object& parent) : ViewSettings(parent) {}

ProjectViewSettings::ProjectViewSettings(const ProjectViewSettings& other) : ViewSettings(other) {}

ProjectViewSettings::~ProjectViewSettings() = default;

}  // namespace mw::presentation
