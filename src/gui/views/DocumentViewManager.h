#pragma once

#include <unordered_map>

#include <QObject>

#include "gui/foundation/ViewTypes.h"
#include "serialization/Types.h"

class QWidget;

namespace mw::gui {

class DocumentView;

/// The open document views by id and the active one, which follows the keyboard focus.
/// Owns no view: the dock widgets own them, and each view removes itself when it goes.
class DocumentViewManager : public QObject {
    Q_OBJECT

public:
    using ViewMap = std::unordered_map<ViewIdType, DocumentView*, serialization::ObjectIdHash>;

    explicit DocumentViewManager(QObject* parent);
    ~DocumentViewManager() override;

    void AddView(DocumentView& view);
    /// An unregistered view is ignored; the active view is first made inactive.
    void RemoveView(DocumentView& view);
    bool HasView(const DocumentView& view) const;
    DocumentView* FindView(const ViewIdType& id) const;
    const ViewMap& GetViews() const { return m_views; }
    DocumentView* GetActiveView() { return m_activeView; }
    const DocumentView* GetActiveView() const { return m_activeView; }
    /// The view must sit directly in a dock widget, whose tab comes to the front.
    void SetActiveView(DocumentView* view);
    /// Closes every view and deletes it with its dock widget (and a floating window it
    /// leaves empty).
    void CloseAllViews();

Q_SIGNALS:
    void ActiveViewChanged();

private:
    void OnFocusChanged(QWidget* now);

    ViewMap m_views;
    DocumentView* m_activeView = nullptr;
};

}  // namespace mw::gui
