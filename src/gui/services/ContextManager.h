#pragma once

#include <unordered_map>
#include <unordered_set>

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

class QWidget;

namespace mw::gui {

/// A set of context names.
using ContextSet = std::unordered_set<QString>;

/// The active contexts that enable the commands: "Global", the contexts added by code
/// (views, the main window) and those of the widgets in the focus chain. Focus inside a
/// dialog or a widget that carries "Ignore" leaves the set as it is. GUI thread only.
class ContextManager : public QObject {
    Q_OBJECT

public:
    /// Made on first use; fails its check without a QApplication.
    static ContextManager& Instance();

    void AddContext(const QString& name);
    void RemoveContext(const QString& name);
    /// `name` counts while the focus is in `widget` or one of its children.
    void AddWidgetContext(QObject* widget, const QString& name);
    const ContextSet& GetActiveContexts() const { return m_activeContexts; }

Q_SIGNALS:
    void ActiveContextsChanged(const mw::gui::ContextSet& contexts);

private:
    ContextManager();

    void OnFocusChanged(QWidget* now);
    ContextSet CollectWidgetContexts(QWidget* widget) const;
    void SetActiveContexts(ContextSet contexts);

    ContextSet m_activeContexts;
    std::unordered_map<QObject*, ContextSet> m_widgetContexts;
    ContextSet m_addedContexts;
};

}  // namespace mw::gui

Q_DECLARE_METATYPE(mw::gui::ContextSet)
