/*
 * Builds a tool bar from a list of command ids. The constructor, SetActionIds and ChooseCommands
 * all end in Rebuild, which discards the shortcuts and the chooser button and makes them anew from
 * the list. An id with no registered action is passed over, so commands registered later appear
 * only at the next rebuild.
 */
#include "gui/shell/QuickAccessToolbar.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Icons.h"
#include "gui/services/ActionManager.h"
#include "gui/widgets/ActionSelectionWidget.h"
#include "gui/widgets/ListBuilderDialog.h"

namespace mw::gui {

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
    // Counts only the actions found: with the ids A, unknown, B, the command B gets Alt+2. From
    // the tenth on, commands are shown without a shortcut.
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
        // The action is the connection's context, so the connection ends if the action is deleted
        // before the shortcut.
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
    ConnectCommand(more, this, [this] { ChooseCommands(); });
    chooser->setMenu(menu);
    m_chooserAction = addWidget(chooser);
}

void QuickAccessToolbar::ChooseCommands()
{
    const ActionItems items = MakeActionItems(m_actionIds);
    ListBuilderDialog dialog(items.available, items.selected, this);
    // Cancelling leaves the ids and the bar untouched.
    if (dialog.exec() == 0) {
        return;
    }
    // The list is replaced in the dialog's order, which also sets the new digits.
    m_actionIds.clear();
    for (const ListBuilderWidget::Item& item : dialog.GetListBuilderWidget()->GetSelectedItems()) {
        m_actionIds.append(item.data.toString());
    }
    Rebuild();
}

}  // namespace mw::gui
