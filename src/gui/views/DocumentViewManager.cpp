/*
 * Keeps the open document views in a map by id, together with a pointer to the active one. A view
 * enters through AddView and leaves through RemoveView, which first gives up the active role. Each
 * change of keyboard focus is traced up the parent chain to a view, which then becomes active
 * through SetActiveView. CloseAllViews empties the map by destroying the views, so it depends on
 * each of them removing itself on the way out.
 */
#include "gui/views/DocumentViewManager.h"

#include <QApplication>
#include <QPointer>

#include "dock/DockWidget.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "gui/views/DocumentView.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

// Walks up the parent chain beginning with the object itself, so a view that has the focus finds
// itself. A null object, as when the application loses focus, gives null.
template <class T>
T* FindAncestor(QObject* object)
{
    for (QObject* current = object; current != nullptr; current = current->parent()) {
        if (auto* found = qobject_cast<T*>(current)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

DocumentViewManager::DocumentViewManager(QObject* parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

DocumentViewManager::~DocumentViewManager()
{
    CloseAllViews();
    m_views.clear();
}

void DocumentViewManager::OnFocusChanged(QWidget* now)
{
    // Focus that lands outside any document view, in a tool pane for example, leaves the active
    // view as it is.
    if (DocumentView* view = FindAncestor<DocumentView>(now)) {
        SetActiveView(view);
    }
}

void DocumentViewManager::AddView(DocumentView& view)
{
    ASSERT(m_views.find(view.GetId()) == m_views.end());
    m_views.emplace(view.GetId(), &view);
}

void DocumentViewManager::RemoveView(DocumentView& view)
{
    // Deactivation comes before the erase, so OnDeactivated and the ActiveViewChanged handlers
    // still find the view registered.
    if (m_activeView == &view) {
        SetActiveView(nullptr);
    }
    const auto it = m_views.find(view.GetId());
    if (it == m_views.end()) {
        return;
    }
    ASSERT(it->second == &view);
    m_views.erase(it);
}

bool DocumentViewManager::HasView(const DocumentView& view) const
{
    return m_views.find(view.GetId()) != m_views.end();
}

DocumentView* DocumentViewManager::FindView(const ViewIdType& id) const
{
    const auto it = m_views.find(id);
    return it != m_views.end() ? it->second : nullptr;
}

void DocumentViewManager::SetActiveView(DocumentView* view)
{
    if (view == m_activeView) {
        return;
    }
    if (view != nullptr) {
        auto* dockWidget = qobject_cast<dock::DockWidget*>(view->parent());
        ASSERT(dockWidget);
        if (dock::Frame* frame = dockWidget->GetFrame()) {
            frame->SetCurrentDockWidget(*dockWidget);
        }
    }
    if (m_activeView != nullptr) {
        m_activeView->OnDeactivated();
    }
    m_activeView = view;
    if (m_activeView != nullptr) {
        m_activeView->OnActivated();
    }
    Q_EMIT ActiveViewChanged();
    MW_LOG(utils::Severity::Debug) << "DocumentViewManager: m_activeView = "
                                   << (m_activeView != nullptr ? m_activeView->GetViewName().toStdString() : "");
}

void DocumentViewManager::CloseAllViews()
{
    while (!m_views.empty()) {
        // The view may be deleted in any of the steps below; the QPointer then turns null and the
        // remaining steps are skipped. The map is read afresh in each round because removal
        // invalidates the iterator.
        QPointer<DocumentView> p = m_views.begin()->second;
        p->close();
        if (p) {
            dock::FloatingWindow* floatingWindow = FindAncestor<dock::FloatingWindow>(p.data());
            if (floatingWindow != nullptr && floatingWindow->HasSingleFrame()) {
                delete floatingWindow;
            }
        }
        if (p) {
            dock::DockWidget* dockWidget = FindAncestor<dock::DockWidget>(p.data());
            ASSERT(dockWidget);
            delete dockWidget;
        }
        ASSERT(!p);
    }
}

}  // namespace mw::gui
