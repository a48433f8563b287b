#include "gui/widgets/RemoveDialog.h"

#include <vector>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::RemoveDialog", text);
}

/// A task's incoming links go with it (its destruction removes them), yet they are children
/// of their predecessors, so neither its children nor its dependants name them.
const domain::Task::DependencyList* FindIncomingLinks(const domain::Object& object)
{
    const auto* task = dynamic_cast<const domain::Task*>(&object);
    return task != nullptr ? &task->predecessors() : nullptr;
}

bool HasChildrenOrDependants(const domain::Object& object)
{
    const domain::Task::DependencyList* links = FindIncomingLinks(object);
    return !object.children().empty() || (links != nullptr && !links->empty()) ||
           !object.GetDependentObjects().empty();
}

/// The objects that go with the object: its children, its incoming links, then its dependants
/// that are domain objects, each once.
ConstObjectSet GetTakenObjects(const domain::Object& object)
{
    ConstObjectSet taken(object.children().begin(), object.children().end());
    if (const domain::Task::DependencyList* links = FindIncomingLinks(object)) {
        taken.insert(links->begin(), links->end());
    }
    for (const serialization::StateObject* dependant : object.GetDependentObjects()) {
        if (const auto* domainObject = dynamic_cast<const domain::Object*>(dependant)) {
            taken.insert(domainObject);
        }
    }
    return taken;
}

/// Adds the object's item and, below it, those of what it takes with it. `branch` holds the
/// objects on the way from the top, so that an object reachable from itself through its
/// dependants is listed once more there and not followed again.
void AddItem(QTreeWidgetItem& parent, const domain::Object& object, ConstObjectSet& branch)
{
    auto* item = new QTreeWidgetItem(&parent);
    item->setIcon(0, GetClassIcon(object.GetClassId(), true));
    item->setText(0, QStringLiteral("%1: %2").arg(GetClassName(object.GetClassId(), false),
                                                  QString::fromStdString(object.GetName())));
    item->setExpanded(true);
    if (!branch.insert(&object).second) {
        return;
    }
    for (const domain::Object* taken : SortObjectsByName(GetTakenObjects(object))) {
        AddItem(*item, *taken, branch);
    }
    branch.erase(&object);
}

}  // namespace

void DestroyObjects(const ObjectSet& objects)
{
    if (objects.empty()) {
        return;
    }
    serialization::ObjectManager& manager = (*objects.begin())->GetManager().GetObjectManager();
    std::vector<serialization::ObjectIdType> ids;
    ids.reserve(objects.size());
    for (const domain::Object* object : objects) {
        ids.push_back(object->GetObjectId());
    }
    for (const serialization::ObjectIdType& id : ids) {
        if (serialization::StateObject* object = manager.GetObject(id)) {
            object->Destroy();
        }
    }
}

bool RemoveObjects(const ObjectSet& objects, QWidget* parent)
{
    bool ask = false;
    for (const domain::Object* object : objects) {
        if (HasChildrenOrDependants(*object)) {
            ask = true;
            break;
        }
    }
    if (!ask) {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        DestroyObjects(objects);
        transaction.Commit(Tr("Remove"));
        return true;
    }
    RemoveDialog dialog(objects, parent);
    dialog.exec();
    return true;
}

RemoveDialog::RemoveDialog(const ObjectSet& objects, QWidget* parent)
    : KernelDialogBase<QDialog>(Tr("Remove"), parent), m_objects(objects), m_tree(new QTreeWidget(this))
{
    m_tree->setHeaderHidden(true);
    ConstObjectSet branch;
    for (const domain::Object* object : SortObjectsByName(ConstObjectSet(objects.begin(), objects.end()))) {
        AddItem(*m_tree->invisibleRootItem(), *object, branch);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RemoveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RemoveDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Tr("Are you sure you want to remove the following items?"), this));
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
}

void RemoveDialog::accept()
{
    // Called from the button box's signal: a refusal is shown here, and the dialog ends
    // declined so that the transaction takes back what was destroyed before it.
    if (!RunBehindBarrier([this] { DestroyObjects(m_objects); })) {
        reject();
        return;
    }
    QDialog::accept();
}

}  // namespace mw::gui
