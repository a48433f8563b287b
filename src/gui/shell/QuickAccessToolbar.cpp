#include "gui/shell/QuickAccessToolbar.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "gui/foundation/Icons.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/standins/ListBuilderDialog.h"

namespace mw::gui {

namespace {

ListBuilderWidget::Item MakeItem(const QString& id, QAction& action)
{
    ListBuilderWidget::Item item;
    item.text = action.text();
    item.data = id;
    item.icon = action.icon();
    item.toolTip = ActionManager::MakeActionPath(&action);
    return item;
}

}  // namespace

QuickAccessToolbar::QuickAccessToolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    Rebuild();
}

QuickAccessToolbar::~QuickAccessToolbar()
{
    DeleteShortcuts();
}

void QuickAccessToolbar::SetActionIds(const QStringList& ids)
{
    m_actionIds = ids;
    Rebuild();
}

void QuickAccessToolbar::DeleteShortcuts()
{
    for (QShortcut* shortcut : m_shortcuts) {
        delete shortcut;
    }
    m_shortcuts.clear();
}

void QuickAccessToolbar::Rebuild()
{
    clear();
    // clear() only removes the chooser's action: it would linger with its button.
    delete m_chooserAction;
    DeleteShortcuts();
    const ActionManager& actions = *ActionManager::GetInstance();
    int digit = 1;
    for (const QString& id : std::as_const(m_actionIds)) {
        QAction* action = actions.GetAction(id);
        if (action == nullptr) {
            continue;
        }
        addAction(action);
        if (digit > 9) {
            continue;
        }
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + digit)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, action, [action] {
            if (action->isVisible() && action->isEnabled()) {
                action->activate(QAction::Trigger);
            }
        });
        m_shortcuts.push_back(shortcut);
        ++digit;
    }

    auto* chooser = new QToolButton(this);
    chooser->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { width: 0px; }"));
    chooser->setIcon(MakeIcon(QStringLiteral("qat.png")));
    chooser->setPopupMode(QToolButton::InstantPopup);
    chooser->setFixedWidth(chooser->iconSize().width());
    chooser->setAutoRaise(true);
    auto* menu = new QMenu(chooser);
    QAction* more = menu->addAction(tr("More commands..."));
    connect(more, &QAction::triggered, this, [this] { ChooseCommands(); });
    chooser->setMenu(menu);
    m_chooserAction = addWidget(chooser);
}

void QuickAccessToolbar::ChooseCommands()
{
    const ActionManager& actions = *ActionManager::GetInstance();
    std::vector<ListBuilderWidget::Item> offered;
    for (const ActionManager::ActionEntry& entry : actions.GetActions()) {
        QAction* action = entry.action;
        if (action == nullptr || action->text().isEmpty() || action->icon().isNull() ||
            m_actionIds.contains(entry.id)) {
            continue;
        }
        offered.push_back(MakeItem(entry.id, *action));
    }
    std::vector<ListBuilderWidget::Item> chosen;
    for (const QString& id : std::as_const(m_actionIds)) {
        if (QAction* action = actions.GetAction(id)) {
            chosen.push_back(MakeItem(id, *action));
        }
    }
    ListBuilderDialog dialog(offered, chosen, this);
    if (dialog.exec() == 0) {
        return;
    }
    m_actionIds.clear();
    for (const ListBuilderWidget::Item& item : dialog.GetListBuilder().GetSelectedItems()) {
        m_actionIds.append(item.data.toString());
    }
    Rebuild();
}

}  // namespace mw::gui
