#include "gui/widgets/RemoveDialog.h"

#include <vector>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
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

/// The question over a tree of objects and Yes and No below it; the tree, to be filled.
QTreeWidget* LayOutObjectList(QDialog& dialog, const QString& question)
{
    auto* tree = new QTreeWidget(&dialog);
    tree->setHeaderHidden(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(question, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(tree);
    layout->addWidget(buttons);
    return tree;
}

/// The question before tasks become sum tasks: each task with what it loses below it. A sum
/// task shows the quantity, stations and dates its children roll up instead of its own, and
/// an automatic name that counts by material counts as a plain task once the material goes.
class SumTaskDialog : public DialogBase<QDialog> {
public:
    SumTaskDialog(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent)
        : DialogBase<QDialog>(title, parent)
    {
        QTreeWidget* tree = LayOutObjectList(
            *this, Tr("These tasks become sum tasks and lose what is listed below each of them: their hauls are "
                      "deleted, and an automatic name changes with the material. Do you want to go on?"));
        for (const domain::Task* task : tasks) {
            auto* item = new QTreeWidgetItem(tree->invisibleRootItem());
            item->setIcon(0, GetClassIcon(task->GetClassId(), true));
            item->setText(0, QStringLiteral("%1: %2").arg(GetClassName(task->GetClassId(), false),
                                                          QString::fromStdString(task->GetName())));
            item->setExpanded(true);
            // A value without a text (the duration of a task without dates) is not listed.
            const auto addLine = [item, task](const QString& name) {
                const QString line = MakePropertyLine(*task, name);
                if (!line.endsWith(QLatin1String(": "))) {
                    new QTreeWidgetItem(item, {line});
                }
            };
            const bool hasMaterial = task->GetMaterial() != task->GetProject().nullMaterial();
            if (hasMaterial && task->autoname()) {
                new QTreeWidgetItem(item, {Tr("Name: %1, which changes").arg(QString::fromStdString(task->GetName()))});
            }
            if (hasMaterial) {
                addLine(QStringLiteral("material"));
            }
            addLine(QStringLiteral("quantity"));
            addLine(QStringLiteral("startStation"));
            addLine(QStringLiteral("endStation"));
            addLine(QStringLiteral("duration"));
            const domain::Task::HaulList& incoming = task->incomingHauls.Get();
            ConstObjectSet hauls(incoming.begin(), incoming.end());
            const domain::Task::HaulList outgoing = task->GetOutgoingHauls();
            hauls.insert(outgoing.begin(), outgoing.end());
            ConstObjectSet branch;
            for (const domain::Object* haul : SortObjectsByName(hauls)) {
                AddItem(*item, *haul, branch);
            }
        }
    }
};

}  // namespace

bool ConfirmSumTasks(const std::vector<const domain::Task*>& tasks, const QString& title, QWidget* parent)
{
    SumTaskDialog dialog(tasks, title, parent);
    return dialog.exec() == QDialog::Accepted;
}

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
    : KernelDialogBase<QDialog>(Tr("Remove"), parent),
      m_objects(objects),
      m_tree(LayOutObjectList(*this, Tr("Are you sure you want to remove the following items?")))
{
    ConstObjectSet branch;
    for (const domain::Object* object : SortObjectsByName(ConstObjectSet(objects.begin(), objects.end()))) {
        AddItem(*m_tree->invisibleRootItem(), *object, branch);
    }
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
