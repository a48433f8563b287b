#include "GuiTestUtils.h"

#include <QLocale>

#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/shell/MainWindow.h"
#include "serialization/StateManager.h"

namespace mw::gui::test {

GuiTest::GuiTest()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_window = std::make_unique<MainWindow>();
    m_window->SetDocument(std::make_unique<gui::Document>(QString()));
}

GuiTest::~GuiTest()
{
    m_window.reset();
    QLocale::setDefault(QLocale::system());
}

gui::Document& GuiTest::Doc() const
{
    return *m_window->GetDocument();
}

domain::Project& GuiTest::Project() const
{
    return *Doc().GetProject();
}

serialization::HistoryManager& GuiTest::History() const
{
    return Doc().GetStateManager().GetHistoryManager();
}

Transaction GuiTest::MakeTransaction() const
{
    return Transaction(Doc().GetStateManager().GetTransactionManager(), TransactionFlags::None);
}

}  // namespace mw::gui::test
