/*
 * Fills the open project with random tasks or quantities, rebuilds its material conversions,
 * exports a table of editable properties, and provokes failures on purpose. The functions that
 * change the project return at once when none is open; otherwise they work inside one transaction
 * and commit it last. The generators take their random values through Draw and its helpers. The
 * property export first gathers a sorted tree of texts, then flattens it into worksheet cells. The
 * failure functions share no state with the rest and trigger an exception, a signal or a crash.
 */
#include "gui/shell/Debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <QCoreApplication>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/tables/ExcelExport.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "serialization/Color.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

// Free functions have no tr() of their own, so the translation context is named here; changing it
// would lose the existing translations.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::Debug", text);
}

// The helpers below scale this value on the assumption 0 ≤ r < 1: with r = 1, DrawIndex(5) would
// give 5, one past the last index.
double Draw()
{
    return utils::GetRandomNumber();
}

/// ⌊r × n⌋ for one new draw r: a random index below n.
std::size_t DrawIndex(std::size_t count)
{
    // The cast cuts off the fraction: r = 0.75 with count 5 gives 3.75, so index 3. A count of 0
    // gives 0, which is no valid index.
    return static_cast<std::size_t>(Draw() * static_cast<double>(count));
}

/// A random element of a list of pointers.
template <class T>
T* DrawElement(const std::vector<T*>& elements)
{
    // The list must not be empty, since index 0 would then be read out of bounds. Callers add the
    // root object or a null entry, or test for empty first.
    return elements[DrawIndex(elements.size())];
}

/// A random whole number of seconds from 0 to `span` seconds, both included.
date::TimeDuration DrawSeconds(long long span)
{
    // The added 1 makes the last second reachable: with span 9, r = 0.95 gives 9.5, so 9 seconds.
    return date::Seconds(static_cast<long long>(Draw() * static_cast<double>(span + 1)));
}

// 2,592,000 seconds, the upper limit for random stockpile times and dependency delays.
constexpr long long kThirtyDays = 30LL * 24 * 3600;

/// The settings of one generated task that the domain may refuse: the first refusal ends
/// them, and the task keeps what was set before it.
void SetRandomSchedule(domain::Task& task, const domain::Project& project, const date::Date& a, const date::Date& b,
                       const date::TimeDuration& duration, long long span,
                       const std::vector<domain::Calendar*>& calendars)
{
    const date::Date start = project.startTime();
    // The order of the calls decides what survives a refusal. If constraintDate is refused, the
    // times and the constraint type stay set, while calendar, stockpile times and milestone keep
    // the values they had.
    try {
        // Five equal cases: both times, start only, finish only, duration only, or none of them.
        // Setting both relies on the caller having ordered a and b.
        switch (DrawIndex(5)) {
        case 0:
            task.startTime.Set(a);
            task.finishTime.Set(b);
            break;
        case 1:
            task.startTime.Set(a);
            break;
        case 2:
            task.finishTime.Set(b);
            break;
        case 3:
            task.duration.Set(duration);
            break;
        default:
            break;
        }
        // Nine draws shifted down by one cover the enum values -1 to 7, so a draw of 0 gives -1.
        // The range must follow the enum if its values change.
        task.constraintType.Set(static_cast<domain::Task::ConstraintType>(static_cast<int>(DrawIndex(9)) - 1));
        task.constraintDate.Set(start + DrawSeconds(span));
        if (!calendars.empty()) {
            task.calendar.Set(DrawElement(calendars));
        }
        task.localStockPileBefore.Set(DrawSeconds(kThirtyDays));
        task.localStockPileAfter.Set(DrawSeconds(kThirtyDays));
        task.milestone.Set(Draw() < 0.5);
    } catch (const domain::Exception&) {
    }
}

// Links the task to a random candidate in a random direction. The caller adds the task to the
// candidates only after its links are made, so it cannot draw itself as partner.
void AddRandomDependency(domain::Task& task, const std::vector<domain::Task*>& candidates)
{
    domain::Task& partner = *DrawElement(candidates);
    // A partner without a parent task gets no link, so a task may end up with fewer links than
    // were drawn for it.
    if (partner.GetTaskParent() == nullptr) {
        return;
    }
    const double r1 = Draw();
    const double r2 = Draw();
    const double r3 = Draw();
    const double r4 = Draw();
    const double r5 = Draw();
    domain::Task& predecessor = r1 < 0.5 ? partner : task;
    domain::Task& successor = r1 < 0.5 ? task : partner;
    // Maps the draw to the enum values 0 to 3: r5 = 0.6 gives 2.4, so type 2.
    const auto type = static_cast<domain::DependencyType>(static_cast<int>(r5 * 4.0));
    const date::TimeDuration delay = date::Seconds(static_cast<long long>(r4 * static_cast<double>(kThirtyDays + 1)));
    const bool hard = r2 < 0.5;
    // Only a hard link can be critical; r3 has no effect when r2 is 0.5 or more.
    const bool critical = hard && r3 < 0.5;
    // A link that the domain refuses is dropped silently, and the caller goes on with the next
    // one.
    try {
        domain::AnnounceCreated(new domain::Dependency(predecessor, successor, type, delay, hard, critical));
    } catch (const domain::Exception&) {
    }
}

/// The text of a property's type in the property file.
QString MakeTypeText(const serialization::PropertyInfo& info)
{
    // Tested first, so an enum property reads "options" whatever its class id or C++ type;
    // CollectProperties lists the choices themselves.
    if (info.isEnum) {
        return QStringLiteral("options");
    }
    if (!info.classId.is_nil()) {
        return GetClassName(info.classId, false);
    }
    const std::type_index type(*info.type);
    // The project's own date and duration types share their texts with the Boost ones, so the
    // reader of the file sees no difference between them.
    static const std::map<std::type_index, const char*> texts = {
        {typeid(bool), "bool"},
        {typeid(int), "integer"},
        {typeid(double), "decimal number"},
        {typeid(std::string), "string"},
        {typeid(date::Date), "date"},
        {typeid(boost::posix_time::ptime), "date"},
        {typeid(date::TimeDuration), "duration"},
        {typeid(boost::posix_time::time_duration), "duration"},
        {typeid(serialization::Color), "color"},
    };
    const auto found = texts.find(type);
    // A type missing from the table still gets a row, with this vague text instead of an error.
    return QString::fromLatin1(found != texts.end() ? found->second : "something");
}

/// The classes that the property file lists, in the order they are looked at.
std::vector<serialization::ClassIdType> GetPropertyFileClasses()
{
    // The order does not show in the file, because the tree sorts classes by their text. It
    // matters only when two classes share a text, as their properties then merge and the later one
    // wins.
    return {
        domain::Calendar::GetStaticClassId(),
        domain::Dependency::GetStaticClassId(),
        domain::Haul::GetStaticClassId(),
        domain::HaulResource::GetStaticClassId(),
        domain::Intersection::GetStaticClassId(),
        domain::Location::GetStaticClassId(),
        domain::Material::GetStaticClassId(),
        domain::Resource::GetStaticClassId(),
        domain::Task::GetStaticClassId(),
        presentation::LocationLayout::GetStaticClassId(),
        presentation::Filter::GetStaticClassId(),
        presentation::Image::GetStaticClassId(),
        presentation::WmsMap::GetStaticClassId(),
        presentation::Report::GetStaticClassId(),
        domain::Project::GetStaticClassId(),
        presentation::MassHaulViewSettings::GetStaticClassId(),
        presentation::TimeLocationViewSettings::GetStaticClassId(),
        presentation::GanttViewSettings::GetStaticClassId(),
        presentation::MapViewSettings::GetStaticClassId(),
        presentation::MassCurveViewSettings::GetStaticClassId(),
    };
}

// What the file tells about one property; `options` stays empty unless the property is an enum.
struct PropertyEntry {
    QString type;
    QStringList options;
};

/// Class text → category text → property text, each level in exact, case-sensitive order.
using PropertyTree = std::map<QString, std::map<QString, std::map<QString, PropertyEntry>>>;

// Builds the tree from the property lists of the classes above, keeping only properties that can
// be edited and have a display text. Works without an open project too, then passing a null state
// manager to the lookup.
PropertyTree CollectProperties()
{
    const PropertyManager& manager = PropertyManager::GetInstance();
    domain::Project* project = GetProject();
    serialization::StateManager* state = project != nullptr ? &project->GetManager() : nullptr;
    PropertyTree tree;
    for (const serialization::ClassIdType& classId : GetPropertyFileClasses()) {
        const QString className = GetClassName(classId, false);
        for (const serialization::PropertyInfo& info :
             GetObjectProperties(classId, state, kListPresentation | kListUnitTwins)) {
            if (info.isReadOnly) {
                continue;
            }
            const PropertyManager::PropertyData* data = manager.FindPropertyText(QString::fromStdString(info.name));
            // A property without a display text has nothing to stand under in the file, so it is
            // left out.
            if (data == nullptr || data->text.isEmpty()) {
                continue;
            }
            PropertyEntry entry;
            entry.type = MakeTypeText(info);
            if (info.isEnum) {
                // Options keep the order in which the manager returns them; unlike the tree's
                // keys, they are not sorted.
                for (const auto& [value, text] : manager.GetOptionStrings(std::type_index(*info.type))) {
                    entry.options.append(text);
                }
            }
            // The keys are display texts, so two properties of one class with the same category
            // and text collapse into one entry, the later replacing the earlier.
            tree[className][manager.GetCategoryString(data->category)][data->text] = std::move(entry);
        }
    }
    return tree;
}

}  // namespace

// Adds `count` tasks at random places in the task tree, with random schedules, progress and up to
// ten links each. A count of 0 or less adds none but still updates the timings and commits.
void AddDebugTasks(int count)
{
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    std::vector<domain::Task*> candidates = project->GetTasks(true);
    // The root makes the list non-empty even in a project without tasks, which DrawElement needs.
    candidates.push_back(project->rootTask());
    const date::Date start = project->startTime();
    // Random dates fall between the project's start and its finish as they were before the first
    // new task; the span is not measured again in the loop.
    const long long span = (project->GetFinishTime() - start).GetTotalSeconds();
    const std::vector<domain::Calendar*> calendars = project->GetCalendars();
    for (int i = 0; i < count; ++i) {
        domain::Task& parent = *DrawElement(candidates);
        auto& task = *domain::AnnounceCreated(new domain::Task(parent));
        date::Date a = start + DrawSeconds(span);
        date::Date b = start + DrawSeconds(span);
        const date::TimeDuration duration = DrawSeconds(span);
        task.order.Set(static_cast<domain::Task::Order>(DrawIndex(3)));
        // Swapped so that a is the earlier, as SetRandomSchedule uses a for the start and b for
        // the finish.
        if (b < a) {
            std::swap(a, b);
        }
        SetRandomSchedule(task, *project, a, b, duration, span, calendars);
        // Two of four cases set an actual start, one an actual finish, and one leaves both alone.
        switch (DrawIndex(4)) {
        case 0:
        case 1:
            task.actualStartTime.Set(start + DrawSeconds(span));
            break;
        case 2:
            task.actualFinishTime.Set(start + DrawSeconds(span));
            break;
        default:
            break;
        }
        // Whole percents from 0.00 to 1.00: index 37 gives 0.37. With 101 values, 100 percent can
        // be drawn too.
        task.completion.Set(static_cast<double>(DrawIndex(101)) / 100.0);
        const std::size_t links = DrawIndex(11);
        for (std::size_t link = 0; link < links; ++link) {
            AddRandomDependency(task, candidates);
        }
        // From here on the new task can be the parent or the link partner of later ones, so the
        // tree grows deeper as well as wider.
        candidates.push_back(&task);
    }
    // Runs once after all tasks and links are in place, not per task, and before the commit.
    project->UpdateTimings(false);
    transaction.Commit(QStringLiteral("add tasks"));
}

// Adds `count` tasks directly under the root task, each with a material, a location and 1 to 100
// random quantity intervals. Materials made on the way can be drawn again by later rounds.
void AddDebugQuantities(int count)
{
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    std::vector<domain::Location*> locations = project->GetLocations(true);
    locations.push_back(project->rootLocation());
    std::vector<domain::Material*> materials = project->GetMaterials();
    // The empty entry stands for a material made on the spot.
    materials.push_back(nullptr);
    for (int i = 0; i < count; ++i) {
        domain::QuantityIntervalMap intervals;
        const std::size_t pieces = DrawIndex(100) + 1;
        const double a = Draw() * 10000.0;
        const double b = Draw() * 10000.0;
        // The two draws bound all pieces of this task: a = 7000 and b = 2000 give low 2000 and
        // width 5000, so a piece starting at draw 0.5 begins at 4500.
        const double low = std::min(a, b);
        const double width = std::max(a, b) - low;
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            const double from = Draw() * width + low;
            // An end drawn before the start is moved to 0.01 past it, so that no interval is empty
            // or reversed: from 4500 and a drawn end of 3000 give 4500.01.
            const double to = std::max(Draw() * width + low, from + 0.01);
            const double density = std::max(Draw() * 100.0, 0.01);
            intervals += std::make_pair(domain::QuantityInterval::right_open(from, to), density);
        }
        domain::Material* material = DrawElement(materials);
        if (material == nullptr) {
            material = domain::AnnounceCreated(new domain::Material(static_cast<domain::Object&>(*project)));
            // The mode holds for the whole new material: 0 leaves it without conversions, 1 adds
            // destinations, 2 sources, 3 sources refined into another material.
            const std::size_t mode = DrawIndex(4);
            if (mode != 0) {
                // Goes through the project's own list, not `materials`, whose null entry could not
                // be dereferenced.
                for (domain::Material* other : project->GetMaterials()) {
                    const double coefficient = std::max(Draw() * 10.0, 0.01);
                    const domain::MassUsage usage = other->GetMassUsage();
                    // Destinations must be fill or of no usage yet; in the two modes below,
                    // sources must be cut or of no usage. Other materials are passed over.
                    if (mode == 1 && (usage == domain::MassUsage::Fill || usage == domain::MassUsage::None)) {
                        material->AddOrUpdateDestination(*other, coefficient);
                    } else if (mode == 2 && (usage == domain::MassUsage::Cut || usage == domain::MassUsage::None)) {
                        material->AddOrUpdateSource(*other, coefficient);
                    } else if (mode == 3 && (usage == domain::MassUsage::Cut || usage == domain::MassUsage::None)) {
                        domain::Material& refined = *DrawElement(project->GetMaterials());
                        material->AddOrUpdateRefining(*other, refined, coefficient);
                    }
                }
            }
            // Inserted before the null entry, which stays last and can still be drawn. With three
            // materials a new one comes up in one of four draws, and after this insertion in one
            // of five.
            materials.insert(materials.end() - 1, material);
        }
        domain::Location* location = DrawElement(locations);
        auto& task = *domain::AnnounceCreated(new domain::Task(*project->rootTask(), material, location, intervals));
        const domain::MassUsage usage = material->GetMassUsage();
        // About one in nine cut or fill tasks is freed from hauling; tasks of another usage keep
        // their setting.
        if ((usage == domain::MassUsage::Cut || usage == domain::MassUsage::Fill) && DrawIndex(9) == 0) {
            task.mustHaul.Set(false);
        }
    }
    transaction.Commit(QStringLiteral("add quantities"));
}

// Removes all material conversions and enters them again from a copy of each material's sources.
// The materials themselves stay, so the pointers in the copy remain valid throughout.
void FixSuitabilities()
{
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    const std::vector<domain::Material*> materials = project->GetMaterials();
    std::vector<std::pair<domain::Material*, domain::Material::SourceMap>> kept;
    kept.reserve(materials.size());
    for (domain::Material* material : materials) {
        // Stores a copy of the map. All copies must be made before the first removal, because they
        // are the only record from which the links are rebuilt.
        kept.emplace_back(material, material->sources());
    }
    for (domain::Material* material : materials) {
        material->RemoveAllConversions();
    }
    for (auto& [material, sources] : kept) {
        for (const auto& [source, link] : sources) {
            // The pair holds the source's own coefficient first, then the coefficients by refined
            // material. The source is entered before its refinings.
            material->AddOrUpdateSource(*source, link.first);
            for (const auto& [refined, coefficient] : link.second) {
                material->AddOrUpdateRefining(*source, *refined, coefficient);
            }
        }
    }
    transaction.Commit(QStringLiteral("Fix suitabilities"));
}

// Writes an outline in which each level has its own column. A class in row 2 has its first
// category in row 3 and that category's first property in row 4; two options take rows 5 and 6,
// and the next property row 7. Rows and columns count from 0.
void WritePropertyFile(const QString& path)
{
    ExcelSheetSnapshot sheet;
    unsigned row = 0;
    const auto put = [&sheet](unsigned cellRow, unsigned column, const QString& text) {
        ExcelSheetSnapshot::Cell cell;
        cell.row = cellRow;
        cell.column = column;
        cell.kind = ExcelSheetSnapshot::Kind::Text;
        cell.text = text.toStdString();
        sheet.cells.push_back(std::move(cell));
    };
    // The position in this list is the column number used below. Nothing is written under the last
    // heading.
    const QStringList headers = {QStringLiteral("Object type"), QStringLiteral("Category"),
                                 QStringLiteral("Property name"), QStringLiteral("Type"),
                                 QStringLiteral("Option"), QStringLiteral("Explanation")};
    for (int column = 0; column < headers.size(); ++column) {
        put(row, static_cast<unsigned>(column), headers[column]);
    }
    // The second row stays empty.
    row = 2;
    for (const auto& [className, categories] : CollectProperties()) {
        put(row++, 0, className);
        for (const auto& [category, properties] : categories) {
            put(row++, 1, category);
            for (const auto& [text, entry] : properties) {
                // The row does not advance here, so the type lands beside the name; the options
                // then start one row below.
                put(row, 2, text);
                put(row++, 3, entry.type);
                for (const QString& option : entry.options) {
                    put(row++, 4, option);
                }
            }
        }
    }
    WriteExcelWorkbook(sheet, path);
}

void MakePropertyFile()
{
    const QString path =
        FileDialog::GetSaveFileName(nullptr, Tr("Make property file"),
                                     GetWorkingDirectory() + QStringLiteral("/properties.xlsx"),
                                     FormatManager::GetFilter(FormatManager::Excel));
    // An empty path means that the dialog was cancelled, and no file is written.
    if (path.isEmpty()) {
        return;
    }
    WritePropertyFile(path);
}

void ThrowTestException()
{
    // Derives from std::exception, so when thrown in an event handler it reaches the barrier in
    // Application::notify, which reports it and lets the program go on.
    throw std::runtime_error("test");
}

void AssertionFailure()
{
    ASSERT(false);
    // The check above always fails; this keeps the promise of never returning.
    std::abort();
}

void DereferenceNullPointer()
{
    // Volatile, so that the compiler keeps the write it could prove undefined.
    volatile int* volatile pointer = nullptr;
    *pointer = 0;
}

void CallAbort()
{
    // Ends the process without running destructors or atexit functions, so the CloseLog that
    // Application registers is not called.
    std::abort();
}

void PrintNullFormat()
{
    // Through a pointer, so that the compiler's format checks do not refuse the call.
    int (*volatile print)(const char*, ...) = &std::printf;
    print(nullptr);
    // The C library of this platform refuses the null format with EINVAL instead of
    // ending the program; the test ends it all the same.
    std::abort();
}

DummyBase::DummyBase()
{
    // While this constructor runs, the object is still a DummyBase, so the virtual call inside
    // CallPure cannot reach a derived class's override.
    CallPure();
}

DummyBase::~DummyBase() = default;

void DummyBase::Trap()
{
    std::abort();
}

void DummyBase::CallPure()
{
    // Read through a volatile pointer, so that the compiler cannot see the dynamic type
    // of the object under construction and drop the call.
    DummyBase* volatile self = this;
    self->Pure();
}

void CallPureVirtualFunction()
{
    class Dummy : public DummyBase {
    public:
        // Needed only to make the class concrete; the call made during construction does not get
        // here.
        void Pure() override {}
    };
    // Constructing the object is the whole test, as the base constructor makes the call.
    const Dummy dummy;
}

void AllocateTerabyteWithNew()
{
    // 2^40 = 1,099,511,627,776 bytes. The shift is done in std::size_t, which must therefore be
    // wider than 40 bits.
    constexpr std::size_t kTerabyte = std::size_t(1) << 40;
    // The nothrow form returns null on failure instead of throwing std::bad_alloc, and delete[]
    // accepts null, so the signal below is raised whether or not the memory was granted.
    char* block = new (std::nothrow) char[kTerabyte];
    delete[] block;
    std::raise(SIGABRT);
}

void AllocateTerabyteWithMalloc()
{
    constexpr std::size_t kTerabyte = std::size_t(1) << 40;
    // The volatile pointer keeps the compiler from dropping the unused malloc and free as a pair.
    // A null result is fine for free.
    void* volatile block = std::malloc(kTerabyte);
    std::free(block);
    std::raise(SIGABRT);
}

void RaiseSignal(int signal)
{
    // Returns to the caller if the signal is ignored or its handler returns, unlike std::abort.
    std::raise(signal);
}

}  // namespace mw::gui
