/*
 * Keeps the set of active context names and signals when it changes. A focus change rebuilds the
 * set from the names attached to the focused widget and its ancestors, while code adds and removes
 * names directly. Both routes end in SetActiveContexts, which restores the names that outlive a
 * focus change and stops calls that alter nothing.
 */
#include "gui/services/ContextManager.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QStringList>

#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

ContextManager& ContextManager::Instance()
{
    static ContextManager instance;
    return instance;
}

ContextManager::ContextManager() : m_activeContexts{QStringLiteral("Global")}
{
    // The focusChanged connection below needs the application object, so it must exist before the
    // first Instance() call.
    ASSERT((static_cast<QApplication *>(QCoreApplication::instance())));
    qRegisterMetaType<ContextSet>("std::unordered_set<QString>");
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

void ContextManager::AddContext(const QString& name)
{
    m_addedContexts.insert(name);
    ContextSet contexts = m_activeContexts;
    contexts.insert(name);
    SetActiveContexts(std::move(contexts));
}

void ContextManager::RemoveContext(const QString& name)
{
    // Erased here first, since SetActiveContexts merges m_addedContexts back in and would revive
    // the name. Additions are not counted: one removal undoes several.
    m_addedContexts.erase(name);
    ContextSet contexts = m_activeContexts;
    contexts.erase(name);
    SetActiveContexts(std::move(contexts));
}

void ContextManager::AddWidgetContext(QObject* widget, const QString& name)
{
    auto [it, added] = m_widgetContexts.try_emplace(widget);
    it->second.insert(name);
    if (added) {
        // A later widget can be allocated at the same address: it must not inherit these.
        connect(widget, &QObject::destroyed, this, [this, widget] { m_widgetContexts.erase(widget); });
    }
}

void ContextManager::OnFocusChanged(QWidget* now)
{
    // Null means that no widget has the focus, as when the user switches to another program; the
    // last set stays.
    if (!now) {
        return;
    }
    ContextSet contexts = CollectWidgetContexts(now);
    if (contexts.count(QStringLiteral("Ignore")) != 0) {
        return;
    }
    SetActiveContexts(std::move(contexts));
}

ContextSet ContextManager::CollectWidgetContexts(QWidget* widget) const
{
    ContextSet contexts;
    for (; widget; widget = widget->parentWidget()) {
        if (const auto it = m_widgetContexts.find(widget); it != m_widgetContexts.end()) {
            contexts.insert(it->second.begin(), it->second.end());
        }
        // The walk goes on past the dialog to its parents, but one "Ignore" is enough for
        // OnFocusChanged to discard the whole result.
        if (qobject_cast<QDialog*>(widget)) {
            contexts.insert(QStringLiteral("Ignore"));
        }
    }
    return contexts;
}

void ContextManager::SetActiveContexts(ContextSet contexts)
{
    contexts.insert(QStringLiteral("Global"));
    contexts.insert(m_addedContexts.begin(), m_addedContexts.end());
    if (contexts == m_activeContexts) {
        return;
    }
    // Stored before the signal, so that a slot calling GetActiveContexts sees the new set.
    m_activeContexts = std::move(contexts);
    Q_EMIT ActiveContextsChanged(m_activeContexts);
    if (utils::IsLogEnabled(utils::Severity::Debug)) {
        // Sorted, so that the log line of one set always reads the same.
        QStringList names(m_activeContexts.begin(), m_activeContexts.end());
        names.sort();
        MW_LOG(utils::Severity::Debug) << "ContextManager: {" << names.join(QStringLiteral(", ")) << "}";
    }
}

}  // namespace mw::gui
