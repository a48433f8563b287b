#include "gui/panels/ObjectDialog.h"

#include <unordered_set>

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "domain/core/Object.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/panels/AddHaulDialog.h"
#include "gui/panels/ObjectSelectionDialog.h"
#include "gui/panels/SplitByStationDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/services/Help.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/ObjectComboBox.h"
#include "utils/Exception.h"

namespace mw::gui {

ObjectDialog::ObjectDialog(domain::Object& object, QWidget* parent)
    : KernelDialogBase<QDialog>(GetClassName(object.GetClassId(), false), parent),
      m_propertyWidget(new PropertyWidget(GetClassIdentifier(object.GetClassId()) + QStringLiteral("PropertyWidget"),
                                          this))
{
    m_propertyWidget->SetHeaderVisible(false);
    m_propertyWidget->SetModifyObjectVisible(false);
    m_propertyWidget->m_autoUpdate = true;
    m_propertyWidget->SetObjects(nullptr, {&object});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_propertyWidget);
    layout->addWidget(buttons);
    m_propertyWidget->SelectProperty(QStringLiteral("name"));
}

void InstallObjectDialogHooks()
{
    ObjectComboBox::SetNewObjectHook([](const serialization::ClassIdType& classId, QWidget* parent) {
        domain::Object* object = CreateObjectFromClassId(classId, ObjectSet());
        ObjectDialog dialog(*object, parent);
        if (dialog.exec() != QDialog::Accepted) {
            // The caller's transaction then takes the new object back.
            MW_THROW(utils::UserCancelledException());
        }
        return object;
    });
    GetViewDialogs().objectDialog = [](domain::Object& object, QWidget* parent) {
        ObjectDialog dialog(object, parent);
        dialog.exec();
    };
    GetViewDialogs().chooseObjects = [](const serialization::ClassIdType& classId,
                                        const std::vector<domain::Object*>& objects, int flags, QWidget* parent) {
        ObjectSelectionDialog dialog(classId, objects, flags, parent);
        dialog.exec();
        return dialog.GetSelection();
    };
    GetViewDialogs().addHaulDialog = [](const domain::Task* source, const domain::Task* destination, QWidget* parent) {
        AddHaulDialog dialog(source, destination, parent);
        dialog.exec();
    };
    GetViewDialogs().splitByStationDialog = [](GraphicalView& view, double coordinate) {
        SplitByStationDialog dialog(view, coordinate);
        dialog.exec();
    };
}

}  // namespace mw::gui
