#include "gui/widgets/ObjectComboBox.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QIcon>
#include <QStandardItemModel>
#include <QUuid>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

ObjectComboBox::NewObjectHook& GetHook()
{
    static ObjectComboBox::NewObjectHook hook;
    return hook;
}

/// "Any object" lists the two kinds that users pick as objects: tasks and locations.
ObjectComboBox::ClassIdSet ExpandClassIds(ObjectComboBox::ClassIdSet classIds)
{
    if (classIds.erase(domain::Object::GetStaticClassId()) > 0) {
        classIds.insert(domain::Task::GetStaticClassId());
        classIds.insert(domain::Location::GetStaticClassId());
    }
    return classIds;
}

/// Restores the flag to its former value on every way out.
class UpdatingGuard {
public:
    explicit UpdatingGuard(bool& flag) : m_flag(flag), m_former(flag) { m_flag = true; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;
    ~UpdatingGuard() { m_flag = m_former; }

private:
    bool& m_flag;
    bool m_former;
};

}  // namespace

ObjectComboBox::ObjectComboBox(ClassIdSet classIds, int flags, Filter filter, QWidget* parent)
    : OptionComboBox(parent),
      m_classIds(ExpandClassIds(std::move(classIds))),
      m_flags(flags),
      m_noneText(QStringLiteral("(None)")),
      m_filter(std::move(filter))
{
    UpdateItems();
    connect(this, &QComboBox::currentIndexChanged, this, &ObjectComboBox::OnCurrentIndexChanged);
}

ObjectComboBox::ObjectComboBox(std::initializer_list<serialization::ClassIdType> classIds, int flags, Filter filter,
                               QWidget* parent)
    : ObjectComboBox(ClassIdSet(classIds), flags, std::move(filter), parent)
{
}

ObjectComboBox::~ObjectComboBox() = default;

void ObjectComboBox::SetNewObjectHook(NewObjectHook hook)
{
    GetHook() = std::move(hook);
}

bool ObjectComboBox::HasNewObjectHook()
{
    return static_cast<bool>(GetHook());
}

void ObjectComboBox::UpdateItems()
{
    const UpdatingGuard guard(m_updating);
    clear();
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    if ((m_flags & AllowNone) != 0) {
        addItem(m_noneText);
    }
    // Only reads below: the names of many tasks share their material's name and template.
    const NameReadBatch names;
    std::vector<const domain::Object*> objects;
    for (const auto& [id, stateObject] : project->GetManager().GetObjectManager().GetObjects()) {
        if (stateObject == nullptr || m_classIds.count(stateObject->GetClassId()) == 0) {
            continue;
        }
        const auto* object = dynamic_cast<const domain::Object*>(stateObject);
        if (object != nullptr && !object->IsInvisible() && (!m_filter || m_filter(*object))) {
            objects.push_back(object);
        }
    }
    const Collator collator;
    collator.Sort(objects);
    // One insertion for all rows: row by row, every row reaches the box, its list and its
    // completer on its own.
    QList<QStandardItem*> rows;
    rows.reserve(static_cast<qsizetype>(objects.size()));
    // Each class's icon is drawn once, not once per object.
    std::unordered_map<serialization::ClassIdType, QIcon, serialization::ObjectIdHash> icons;
    for (const domain::Object* object : objects) {
        const serialization::ClassIdType classId = object->GetClassId();
        auto icon = icons.find(classId);
        if (icon == icons.end()) {
            icon = icons.emplace(classId, GetClassIcon(classId, true)).first;
        }
        // The name the sort fetched: a task's name is formatted from its label settings.
        auto* row = new QStandardItem(icon->second, QString::fromStdString(collator.GetName(*object)));
        row->setData(MakeObjectItemVariant(object), Qt::UserRole);
        rows.append(row);
    }
    // The box's own model, which it makes and keeps.
    auto* items = qobject_cast<QStandardItemModel*>(model());
    ASSERT(items != nullptr);
    items->invisibleRootItem()->appendRows(rows);
    // Creating needs the object dialog; until one is installed there is nothing to offer.
    if ((m_flags & AllowNew) != 0 && HasNewObjectHook() && !m_classIds.empty()) {
        if (m_classIds.size() == 1) {
            addItem(tr("(New...)"), ToQUuid(*m_classIds.begin()));
        } else {
            std::vector<std::pair<QString, serialization::ClassIdType>> classes;
            for (const serialization::ClassIdType& classId : m_classIds) {
                classes.emplace_back(GetClassName(classId, false), classId);
            }
            std::stable_sort(classes.begin(), classes.end(), [&collator](const auto& a, const auto& b) {
                return collator.Compare(a.first, b.first) < 0;
            });
            for (const auto& [name, classId] : classes) {
                addItem(tr("(New %1...)").arg(name), ToQUuid(classId));
            }
        }
    }
    FitListWidth();
    setCurrentIndex(-1);
}

domain::Object* ObjectComboBox::GetCurrentObject() const
{
    const int index = currentIndex();
    if (index < 0) {
        return nullptr;
    }
    const QVariant data = itemData(index, Qt::UserRole);
    if (data.userType() != qMetaTypeId<ObjectItem>()) {
        return nullptr;
    }
    return ToObject(data);
}

void ObjectComboBox::SetCurrentObject(const domain::Object* object)
{
    if (GetProject() == nullptr) {
        return;
    }
    if (object != nullptr) {
        for (int i = 0; i < count(); ++i) {
            const QVariant data = itemData(i, Qt::UserRole);
            if (data.userType() == qMetaTypeId<ObjectItem>() && ToObject(data) == object) {
                setCurrentIndex(i);
                return;
            }
        }
    }
    setCurrentIndex((m_flags & AllowNone) != 0 && count() > 0 ? 0 : -1);
}

void ObjectComboBox::SetNoneText(const QString& text)
{
    if (text.isEmpty() || text == m_noneText) {
        return;
    }
    m_noneText = text;
    if ((m_flags & AllowNone) != 0 && count() > 0) {
        setItemText(0, text);
    }
}

void ObjectComboBox::OnCurrentIndexChanged(int index)
{
    if (m_updating || index < 0) {
        return;
    }
    const QVariant data = itemData(index, Qt::UserRole);
    if (data.userType() != QMetaType::QUuid || data.toUuid().isNull()) {
        Q_EMIT SelectionChanged();
        return;
    }
    // Qt's own frames between the signal and this handler are not exception safe: what the
    // creation throws (a cancelled dialog among it) is dealt with here, as the application's
    // barrier would.
    RunBehindBarrier([this, classId = ToUuid(data.toUuid())] { CreateObject(classId); });
}

void ObjectComboBox::CreateObject(const serialization::ClassIdType& classId)
{
    const NewObjectHook hook = GetHook();
    if (!hook) {
        return;
    }
    {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // A cancelled dialog throws; the transaction then rolls the new object back.
        domain::Object* created = hook(classId, this);
        transaction.Commit(tr("New %1").arg(GetClassName(classId, false)));
        UpdateItems();
        SetCurrentObject(created);
    }
    Q_EMIT ObjectCreated();
}

}  // namespace mw::gui
