#pragma once

#include <functional>
#include <optional>

#include "gui/views/ViewTypes.h"

class QWidget;

namespace mw::gui {

class View;

/// The dialogs that the view commands open and the main window's views they reach,
/// registered by the modules that build them. An unregistered hook makes its command do
/// nothing.
struct ViewDialogs {
    /// The object's property dialog, modal over the parent.
    std::function<void(domain::Object& object, QWidget* parent)> objectDialog;
    /// Renames the objects in its own transaction.
    std::function<void(const ObjectSet& objects, QWidget* parent)> renameDialog;
    /// Removes the objects in one transaction, asking first where needed; whether it removed.
    std::function<bool(const ObjectSet& objects, QWidget* parent)> removeObjects;
    /// Lets the user choose among the objects; empty when cancelled.
    std::function<std::optional<ObjectSet>(const ObjectSet& objects)> selectObjects;
    /// The main window's open view of that id (a view-settings class or an object), else null.
    std::function<View*(const ViewIdType& id)> findView;
    /// Shows the view of that id, opening it when needed; the view shown, or null.
    std::function<View*(const ViewIdType& id)> newView;
};

ViewDialogs& GetViewDialogs();

}  // namespace mw::gui
