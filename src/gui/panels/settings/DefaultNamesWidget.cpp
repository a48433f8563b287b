#include "gui/panels/settings/DefaultNamesWidget.h"

#include <QFormLayout>

#include "domain/core/Object.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/project/Project.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/services/Help.h"
#include "gui/widgets/ObjectTextEdit.h"
#include "utils/Exception.h"

namespace mw::gui {

DefaultNamesWidget::DefaultNamesWidget(domain::Project& project, QWidget* parent) : KernelWidgetBase<QWidget>(parent)
{
    SetHelpTopic(*this, HowToSetItemNamesAndLabels);
    struct Row {
        const char* label;
        const char* property;
        serialization::ClassIdType fieldClass;
    };
    const Row rows[] = {
        {"Objects:", "defaultObjectName", domain::Object::GetStaticClassId()},
        {"Tasks:", "defaultTaskName", domain::Task::GetStaticClassId()},
        {"Intersections:", "defaultIntersectionName", domain::Intersection::GetStaticClassId()},
        {"Hauls:", "defaultHaulName", domain::Haul::GetStaticClassId()},
        {"Dependencies:", "defaultDependencyName", domain::Dependency::GetStaticClassId()},
        {"Baselines:", "defaultBaselineName", domain::Baseline::GetStaticClassId()},
    };
    auto* layout = new QFormLayout;
    for (const Row& row : rows) {
        // The patterns are presentation properties of the project, which the editor reaches.
        auto* editor = static_cast<ObjectTextEdit*>(CreateObjectTextEdit(
            &project, QString::fromLatin1(row.property), TextEdit::SingleLine, row.fieldClass, this));
        ASSERT(editor);
        m_editors.push_back(editor);
        layout->addRow(QString::fromLatin1(row.label), editor);
    }
    setLayout(layout);
}

void DefaultNamesWidget::Update()
{
    for (ObjectTextEdit* editor : m_editors) {
        editor->UpdateText();
    }
}

}  // namespace mw::gui
