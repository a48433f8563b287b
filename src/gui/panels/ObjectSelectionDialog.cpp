#include "gui/panels/ObjectSelectionDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/properties/ObjectHelpers.h"

namespace mw::gui {

namespace {

std::vector<domain::Object*> GetChildrenBelowRoot(const serialization::ClassIdType& classId)
{
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return {};
    }
    domain::Object* root = project->GetRoot(classId);
    return root != nullptr ? root->GetChildrenOfClass(classId) : std::vector<domain::Object*>();
}

}  // namespace

ObjectSelectionDialog::ObjectSelectionDialog(const serialization::ClassIdType& classId,
                                             const std::vector<domain::Object*>& objects, int flags, QWidget* parent)
    : QDialog(parent), m_objects(objects), m_list(new QListWidget(this))
{
    const bool multiple = (flags & MultipleSelection) != 0;
    setWindowTitle(GetClassName(classId, multiple));
    for (const domain::Object* object : objects) {
        m_list->addItem(GetObjectLabel(*object, MakeObjectDescription(*object)));
    }
    m_list->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

ObjectSelectionDialog::ObjectSelectionDialog(const serialization::ClassIdType& classId, int flags, QWidget* parent)
    : ObjectSelectionDialog(classId, GetChildrenBelowRoot(classId), flags, parent)
{
}

ObjectSelectionDialog::~ObjectSelectionDialog() = default;

void ObjectSelectionDialog::accept()
{
    m_selection.clear();
    for (const QListWidgetItem* item : m_list->selectedItems()) {
        m_selection.push_back(m_objects.at(static_cast<std::size_t>(m_list->row(item))));
    }
    QDialog::accept();
}

}  // namespace mw::gui
