#pragma once

#include <vector>

#include <QPointer>
#include <QStringList>
#include <QToolBar>

class QAction;
class QShortcut;

namespace mw::gui {

/// The row of the user's chosen commands above the ribbon, by action-manager id, the first
/// nine numbered Alt+1 to Alt+9, ending with the chooser button. It only shows commands that
/// others registered and never writes settings.
class QuickAccessToolbar : public QToolBar {
    Q_OBJECT

public:
    explicit QuickAccessToolbar(QWidget* parent);
    ~QuickAccessToolbar() override;

    /// Kept as given: ids of commands that are not registered, and repeated ids, stay.
    void SetActionIds(const QStringList& ids);
    const QStringList& GetActionIds() const { return m_actionIds; }

private:
    void Rebuild();
    void ChooseCommands();
    void DeleteShortcuts();

    QStringList m_actionIds;
    std::vector<QShortcut*> m_shortcuts;
    /// The tool bar's action of the chooser button, which owns the button.
    QPointer<QAction> m_chooserAction;
};

}  // namespace mw::gui
