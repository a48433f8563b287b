#include "gui/shell/standins/MessageWidget.h"

#include <vector>

#include "domain/core/Message.h"
#include "domain/project/Project.h"
#include "gui/shell/MainWindow.h"

namespace mw::gui {

void MessageWidget::Analyze()
{
    const domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    std::vector<domain::Message> messages;
    project->CollectMessages(messages);
    m_warnings = 0;
    m_infos = 0;
    for (const domain::Message& message : messages) {
        ++(message.GetSeverity() == domain::Message::WARNING ? m_warnings : m_infos);
    }
    if (MainWindow* window = GetMainWindow()) {
        window->SetAnalysisCounts(m_warnings, m_infos);
    }
}

}  // namespace mw::gui
