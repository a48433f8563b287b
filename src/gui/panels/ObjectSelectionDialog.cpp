#include "gui/panels/ObjectSelectionDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/foundation/ClassIdTranslator.h"

namespace mw::gui {

ObjectSelectionDialog::ObjectSelectionDialog(const serialization::ClassIdType& classId,
                                             const std::vector<domain::Object*>& objects, int, QWidget* parent)
    : QDialog(parent), m_objects(objects), m_list(new QListWidget(this))
{
    setWindowTitle(GetClassName(classId, true));
    for (const domain::Object* object : objects) {
        m_list->addItem(GetObjectLabel(*object, MakeObjectDescription(*object)));
    }
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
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
