/*
 * Lets the user pick objects of one class from a flat, filterable list of paths, and create or
 * rename objects on the way. Update rebuilds the rows from m_candidates; OnNew and OnItemChanged
 * change the model, note the object to reveal and schedule a rebuild. The first such change opens
 * a transaction that spans the dialog: accept commits it and reject drops it, while each change
 * also commits a short transaction of its own. m_updating marks changes that the dialog itself
 * makes to the rows, so that OnItemChanged acts only on what the user typed.
 */
#include "gui/panels/ObjectSelectionDialog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/tables/ItemDelegate.h"

namespace mw::gui {

namespace {

/// The candidates below `root` of exactly the class.
ConstObjectSet GetChildren(const domain::Object& root, const serialization::ClassIdType& classId)
{
    const std::vector<domain::Object*> children = root.GetChildrenOfClass(classId);
    return {children.begin(), children.end()};
}

ConstObjectSet GetChildrenBelowRoot(const serialization::ClassIdType& classId)
{
    domain::Project* project = GetProject();
    // With no project, or no root for the class, the result is an empty set and the dialog opens
    // without rows.
    const domain::Object* root = project != nullptr ? project->GetRoot(classId) : nullptr;
    return root != nullptr ? GetChildren(*root, classId) : ConstObjectSet();
}

/// "Outer > Inner > Name": the visible ancestors below the project, then the object. The
/// names come through the collator, which fetches each (generated names cost) only once.
QString MakePath(const domain::Object& object, const Collator& collator)
{
    QStringList names{QString::fromStdString(collator.GetName(object))};
    // Walks from the object outwards and prepends, so the outermost name ends up first. A skipped
    // ancestor does not end the walk: "Slab" in an invisible group below "Level 1" still reads
    // "Level 1 > Slab".
    for (const domain::Object* ancestor = object.parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
        if (!ancestor->IsInvisible() && dynamic_cast<const domain::Project*>(ancestor) == nullptr) {
            names.prepend(QString::fromStdString(collator.GetName(*ancestor)));
        }
    }
    return names.join(QStringLiteral(" > "));
}

/// The name column's editor starts from the object's own name, not from the path the row shows.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        const domain::Object* object = ToObject(index.data(Qt::UserRole));
        // Another kind of editor, or a row without an object, gets the delegate's standard
        // behaviour.
        if (line == nullptr || object == nullptr) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        // OnItemChanged takes the row's text as the new name, so an editor that started from the
        // path would store "Level 1 > Slab" as the name.
        line->setText(QString::fromStdString(object->GetName()));
    }
};

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ObjectSelectionDialog", text);
}

}  // namespace

ObjectSelectionDialog::ObjectSelectionDialog(const serialization::ClassIdType& classId,
                                             const ConstObjectSet& candidates, int flags, QWidget* parent)
    : DialogBase<QDialog>(QString(), parent),
      m_classId(classId),
      m_tree(new QTreeWidget(this)),
      m_filter(new QLineEdit(this)),
      m_flags(flags),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_candidates(SortObjectsByName(candidates))
{
    const bool multiple = (flags & MultipleSelection) != 0;
    setWindowTitle(Tr("Select %1").arg(GetClassName(classId, multiple)));

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button needs both the caller's consent and a class that can be created.
    if ((flags & AllowNew) != 0 && IsCreatableClassId(classId)) {
        toolBar->addAction(MakeIcon(QStringLiteral("add.png")), Tr("New %1").arg(GetClassName(classId, false)), this,
                           &ObjectSelectionDialog::OnNew);
    }
    toolBar->addAction(MakeIcon(QStringLiteral("textfield_rename.png")), Tr("Rename"), this,
                       &ObjectSelectionDialog::OnRename);
    if (multiple) {
        toolBar->addAction(MakeIcon(QStringLiteral("select_restangular.png")), Tr("Select all"), this, [this] {
            // Only rows that the filter leaves visible get selected: with 5 rows of which 2 match,
            // 2 are selected. Clearing first drops hidden rows that were selected before the
            // filter changed.
            m_tree->clearSelection();
            for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = m_tree->topLevelItem(i);
                if (!item->isHidden()) {
                    item->setSelected(true);
                }
            }
        });
    }
    toolBar->addAction(MakeIcon(QStringLiteral("deselect.png")), Tr("Clear selection"), m_tree,
                       &QTreeWidget::clearSelection);

    m_filter->setPlaceholderText(Tr("Filter %1").arg(GetClassName(classId, true)));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, &ObjectSelectionDialog::OnFilterTextChanged);
    // Lets eventFilter() see the Up and Down keys typed in the filter line and move the row
    // selection with them.
    m_filter->installEventFilter(this);

    m_tree->setObjectName(QStringLiteral("objectSelectionTreeWidget"));
    m_tree->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_tree->setHeaderLabels({Tr("Name"), Tr("Color"), Tr("Modified")});
    m_tree->setRootIsDecorated(false);
    // With no triggers a double click only accepts the dialog. Editing starts solely through
    // editItem(), from the Rename action or on a newly created row.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // A view does not take ownership of its column delegates, so each of them gets the tree as its
    // parent.
    m_tree->setItemDelegateForColumn(0, new NameDelegate(m_tree));
    auto* colorDelegate = new ItemDelegate(m_tree);
    colorDelegate->SetEditorType(QMetaType::QColor);
    colorDelegate->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tree->setItemDelegateForColumn(1, colorDelegate);
    auto* timeDelegate = new ItemDelegate(m_tree);
    timeDelegate->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tree->setItemDelegateForColumn(2, timeDelegate);

    // Filled before the tree's signals are connected, so building the first rows calls none of the
    // slots below.
    Update();

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ObjectSelectionDialog::accept);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &ObjectSelectionDialog::UpdateOkButton);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ObjectSelectionDialog::OnItemChanged);
    m_tree->resizeColumnToContents(0);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &ObjectSelectionDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_filter);
    layout->addWidget(m_tree);
    layout->addWidget(m_buttons);
    // No selection signal has arrived yet, so the button's first state is set by hand: disabled
    // unless an empty selection is allowed.
    UpdateOkButton();
}

ObjectSelectionDialog::ObjectSelectionDialog(const serialization::ClassIdType& classId, const domain::Object& root,
                                             int flags, QWidget* parent)
    : ObjectSelectionDialog(classId, GetChildren(root, classId), flags, parent)
{
}

ObjectSelectionDialog::ObjectSelectionDialog(const serialization::ClassIdType& classId, int flags, QWidget* parent)
    : ObjectSelectionDialog(classId, GetChildrenBelowRoot(classId), flags, parent)
{
}

ObjectSelectionDialog::~ObjectSelectionDialog() = default;

void ObjectSelectionDialog::Update()
{
    // The old value is put back at the end instead of false, so a call made while the flag is
    // already set leaves it set for the outer caller.
    const bool wasUpdating = m_updating;
    m_updating = true;
    // Deletes all rows and with them the selection; of the old selection nothing is carried over,
    // only a new or renamed object is selected below.
    m_tree->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(m_candidates.size()));
    QTreeWidgetItem* reveal = nullptr;
    bool editReveal = false;
    // Shared by all rows of this rebuild, so an ancestor's name that occurs in many paths is
    // fetched once.
    const Collator collator;
    for (const domain::Object* object : m_candidates) {
        AddRows(*object, rows, collator, reveal, editReveal);
    }
    m_tree->addTopLevelItems(rows);
    if (reveal != nullptr) {
        m_tree->scrollToItem(reveal);
        m_tree->setCurrentItem(reveal, 0, QItemSelectionModel::ClearAndSelect);
        // A new object's row opens for editing straight away so that it can be named; a renamed
        // one is only shown and selected.
        if (editReveal) {
            m_tree->editItem(reveal, 0);
        }
    }
    // Cleared so that the next rebuild does not jump to the same row again.
    m_renamed = nullptr;
    m_created = nullptr;
    m_updating = wasUpdating;
}

// Adds a row for the object and then, depth first, rows for its children of m_classId, sorted
// among themselves. The rows stay flat and only the path shows the nesting: "A" with the children
// "C" and "B" gives "A", "A > B", "A > C". An invisible object gets no row, but its children still
// do. The two reference parameters carry the row to reveal out of any depth of the recursion.
void ObjectSelectionDialog::AddRows(const domain::Object& object, QList<QTreeWidgetItem*>& rows,
                                    const Collator& collator, QTreeWidgetItem*& reveal, bool& editReveal) const
{
    if (!object.IsInvisible()) {
        auto* item = new QTreeWidgetItem;
        const QString path = MakePath(object, collator);
        item->setText(0, path);
        // A name from a project file is never read as markup.
        item->setToolTip(0, path.toHtmlEscaped());
        // The row's link back to its object: accept(), OnItemChanged() and the name delegate all
        // read the object from this role.
        item->setData(0, Qt::UserRole, MakeObjectItemVariant(&object));
        item->setIcon(0, GetClassIcon(object.GetClassId(), true));
        // Items are not editable by default, and without this flag editItem() would open no
        // editor.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(1, Qt::EditRole, GetObjectColor(object, 1.0, false));
        date::Date time = object.modificationTime();
        // An object without a valid modification time shows its creation time.
        if (!time.IsValid()) {
            time = object.creationTime();
        }
        item->setData(2, Qt::EditRole, ToQDateTime(time, false));
        if (&object == m_renamed || &object == m_created) {
            reveal = item;
            editReveal = &object == m_created;
        }
        rows.append(item);
    }
    const std::vector<domain::Object*> children = object.GetChildrenOfClass(m_classId);
    if (children.empty()) {
        return;
    }
    std::vector<const domain::Object*> sorted(children.begin(), children.end());
    collator.Sort(sorted);
    for (const domain::Object* child : sorted) {
        AddRows(*child, rows, collator, reveal, editReveal);
    }
}

void ObjectSelectionDialog::accept()
{
    // Collected from the rows before the commit and before the dialog closes; a row that yields no
    // object is left out.
    m_selection.clear();
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        if (domain::Object* object = ToObject(item->data(0, Qt::UserRole))) {
            m_selection.insert(object);
        }
    }
    // A transaction exists only if something was created or renamed, so a plain pick commits
    // nothing.
    if (m_transaction) {
        m_transaction->Commit(m_stepText);
        m_transaction.reset();
    }
    QDialog::accept();
}

void ObjectSelectionDialog::reject()
{
    // What New and Rename made goes back with the dialog.
    m_transaction.reset();
    QDialog::reject();
}

// Call this before starting a change's own transaction, so that the change lies inside the
// dialog's. The first change names the step and a repeat of the same kind keeps that name. With a
// class named "Task", Rename followed by New, or New followed by Rename, ends as "New Task"; two
// renames stay "Rename".
void ObjectSelectionDialog::BeginStep(const QString& text)
{
    if (!m_transaction) {
        m_transaction = detail::MakeDialogTransaction();
        m_stepText = text;
    } else if (text != m_stepText) {
        // A new object renamed or a renamed one beside a new one: the new object names the step.
        m_stepText = Tr("New %1").arg(GetClassName(m_classId, false));
    }
}

bool ObjectSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The arrow keys move the selection in the tree while the focus stays in the filter line,
        // so the user can go on typing.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_tree->topLevelItemCount() > 0) {
            const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
            QTreeWidgetItem* next = nullptr;
            if (key == Qt::Key_Up) {
                next = m_tree->itemAbove(selected.empty() ? m_tree->topLevelItem(m_tree->topLevelItemCount() - 1)
                                                          : selected.front());
            } else {
                next = m_tree->itemBelow(selected.empty() ? m_tree->topLevelItem(0) : selected.front());
            }
            // Null at either end of the list, where the selection stays as it is.
            if (next != nullptr) {
                m_tree->setCurrentItem(next);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ObjectSelectionDialog::OnFilterTextChanged(const QString& text)
{
    FilterTreeWidget(*m_tree, text, 0);
    // A selected row may just have been hidden, and accept() would still return it. The first
    // visible row is selected instead; if none is left, the selection stays empty and
    // UpdateOkButton() disables OK unless an empty selection is allowed.
    m_tree->clearSelection();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (!item->isHidden()) {
            m_tree->setCurrentItem(item);
            break;
        }
    }
}

void ObjectSelectionDialog::OnNew()
{
    BeginStep(Tr("New %1").arg(GetClassName(m_classId, false)));
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    domain::Object* object = CreateObjectFromClassId(m_classId, ObjectSet());
    transaction.Commit(Tr("New %1").arg(GetClassName(m_classId, false)));
    // Put at the end without sorting, so the new row comes last until a rename sorts the
    // candidates.
    m_candidates.push_back(object);
    m_created = object;
    ScheduleUpdate();
}

void ObjectSelectionDialog::OnRename()
{
    if (QTreeWidgetItem* item = m_tree->currentItem()) {
        m_tree->editItem(item, 0);
    }
}

void ObjectSelectionDialog::OnItemChanged(QTreeWidgetItem* item, int column)
{
    // Changes made by the dialog itself are ignored, as are those of the color and time columns.
    if (m_updating || column != 0) {
        return;
    }
    domain::Object* object = ToObject(item->data(0, Qt::UserRole));
    if (object == nullptr) {
        return;
    }
    const std::string name = item->text(0).toStdString();
    if (name == object->GetName()) {
        // The editor wrote the bare name into the row: it shows its path again.
        const bool wasUpdating = m_updating;
        m_updating = true;
        item->setText(0, MakePath(*object, Collator()));
        m_updating = wasUpdating;
        return;
    }
    // Reached only for a name that really differs, so closing the editor unchanged opens no
    // transaction.
    BeginStep(Tr("Rename"));
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    object->SetProperty("name", name);
    transaction.Commit(Tr("Rename"));
    // Made after the rename on purpose: a collator fetches each name only once, so an earlier one
    // could still sort by the old name.
    const Collator collator;
    collator.Sort(m_candidates);
    m_renamed = object;
    // A full rebuild is needed because the name also appears in the paths of the rows below this
    // object. It is scheduled, not run here, since Update() deletes all rows, including the item
    // whose change is being signalled.
    ScheduleUpdate();
}

void ObjectSelectionDialog::UpdateOkButton()
{
    // Counts selected rows, hidden or not, so whatever hides rows has to clear the selection as
    // OnFilterTextChanged() does.
    const bool enabled = (m_flags & AllowEmptySelection) != 0 || !m_tree->selectedItems().empty();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}

}  // namespace mw::gui
