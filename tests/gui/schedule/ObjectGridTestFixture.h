#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QStandardPaths>

#include "GuiTestUtils.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui::test {

/// A task grid over a small tree: "Earthworks" with "Cut" and "Fill" below it, then "Paving";
/// the columns are the name and the comment.
class ObjectGridTest : public GuiTest {
protected:
    ObjectGridTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The views sit in no dock widget, so the manager must not follow the focus.
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        InTransaction([this] {
            Settings().columns.Set({"name", "comment"});
            earthworks = NewTask(*Project().rootTask(), "Earthworks");
            cut = NewTask(*earthworks, "Cut");
            fill = NewTask(*earthworks, "Fill");
            paving = NewTask(*Project().rootTask(), "Paving");
        });
    }
    ~ObjectGridTest() override
    {
        Window().SetCurrentView(nullptr);
        m_view.reset();
        ContextManager::Instance().RemoveContext(QStringLiteral("Grid"));
    }

    static domain::Task* NewTask(domain::Task& parent, const std::string& name)
    {
        auto* task = new domain::Task(parent);
        task->NotifyCreated();
        task->name.Set(name);
        return task;
    }

    presentation::ObjectGridViewSettings& Settings() const
    {
        return *presentation::FindSettings(Project())->taskGridViewSettings();
    }

    ObjectGridView& View()
    {
        if (!m_view) {
            m_view = std::make_unique<ObjectGridView>(m_manager, domain::Task::GetStaticClassId(), 0);
            m_view->resize(600, 400);
            m_view->Refresh();
        }
        return *m_view;
    }
    GraphicalView::Table& Grid() { return *View().GetGrid(); }

    /// The names of the rows, "-" for blank rows and the new row.
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (int row = 0; row < Grid().GetRowCount(); ++row) {
            const domain::Object* object = View().GetObjectOfRow(row);
            names.push_back(object != nullptr ? object->GetName() : "-");
        }
        return names;
    }

    std::string HeadMessage() const { return History().GetHead().GetMessage(); }
    /// The task of that name in the live project (undo may bring objects back elsewhere).
    domain::Task* Find(const std::string& name) const
    {
        for (domain::Task* task : Project().GetTasks(true)) {
            if (task->GetName() == name) {
                return task;
            }
        }
        return nullptr;
    }

    domain::Task* earthworks = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    domain::Task* paving = nullptr;

private:
    DocumentViewManager m_manager{nullptr};
    std::unique_ptr<ObjectGridView> m_view;
};

}  // namespace mw::gui::test
