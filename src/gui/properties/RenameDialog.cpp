#include "gui/properties/RenameDialog.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/widgets/TextEdit.h"

namespace mw::gui {

RenameDialog::RenameDialog(const ObjectSet& objects, QWidget* parent)
    : KernelDialogBase<QDialog>(QCoreApplication::translate("mw::gui::RenameDialog", "Rename"), parent),
      m_objects(objects),
      m_nameEdit(new TextEdit(TextEdit::SingleLine,
                              objects.empty() ? serialization::ClassIdType() : (*objects.begin())->GetClassId(), this))
{
    // The objects' name, when they share one, to be edited rather than typed anew.
    if (!objects.empty()) {
        const std::string name = (*objects.begin())->GetName();
        if (std::all_of(objects.begin(), objects.end(),
                        [&name](const domain::Object* object) { return object->GetName() == name; })) {
            m_nameEdit->SetText(QString::fromStdString(name));
            m_nameEdit->GetLineEdit()->selectAll();
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RenameDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RenameDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_nameEdit);
    layout->addWidget(buttons);
}

void RenameDialog::accept()
{
    // Called from the button box's signal: a refused name is shown here, and the dialog ends
    // declined so that the transaction takes back the names set before it.
    const bool renamed = RunBehindBarrier([this] {
        const QString text = m_nameEdit->GetText();
        for (domain::Object* object : m_objects) {
            object->SetProperty("name", GetObjectLabel(*object, text).toStdString());
        }
    });
    if (!renamed) {
        reject();
        return;
    }
    QDialog::accept();
}

}  // namespace mw::gui
