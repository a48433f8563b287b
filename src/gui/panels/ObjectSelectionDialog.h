#pragma once

#include <vector>

#include <QDialog>

#include "serialization/Types.h"

class QListWidget;

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// Stand-in: the dialog that picks objects of a class from a given list; so far a plain
/// list, without creating new objects.
class ObjectSelectionDialog : public QDialog {
    Q_OBJECT

public:
    enum Flags : int {
        AllowEmptySelection = 1,
        /// Offers a new object of the class; not built in this stand-in.
        AllowNew = 2,
        /// Several rows may be chosen; otherwise one.
        MultipleSelection = 4,
    };

    /// The objects are not owned.
    ObjectSelectionDialog(const serialization::ClassIdType& classId, const std::vector<domain::Object*>& objects,
                          int flags, QWidget* parent);
    /// Over the objects of the class directly below the current project's root for it (the
    /// root task for tasks, the root location for locations, else the project); none
    /// without a project.
    ObjectSelectionDialog(const serialization::ClassIdType& classId, int flags, QWidget* parent);
    ~ObjectSelectionDialog() override;

    /// The chosen objects; filled only when the dialog was accepted.
    const std::vector<domain::Object*>& GetSelection() const { return m_selection; }
    QListWidget* GetList() const { return m_list; }

    void accept() override;

private:
    std::vector<domain::Object*> m_objects;
    std::vector<domain::Object*> m_selection;
    QListWidget* m_list = nullptr;
};

/// Asks for one object of class T among the candidates; null when the dialog was
/// cancelled or nothing was chosen.
template <class T>
T* SelectObject(QWidget* parent, const std::vector<T*>& candidates, int flags)
{
    ObjectSelectionDialog dialog(T::GetStaticClassId(), std::vector<domain::Object*>(candidates.begin(), candidates.end()),
                                 flags, parent);
    dialog.exec();
    return dialog.GetSelection().empty() ? nullptr : dynamic_cast<T*>(dialog.GetSelection().front());
}

/// The same over the objects of class T below the current project's root for T.
template <class T>
T* SelectObject(QWidget* parent, int flags)
{
    ObjectSelectionDialog dialog(T::GetStaticClassId(), flags, parent);
    dialog.exec();
    return dialog.GetSelection().empty() ? nullptr : dynamic_cast<T*>(dialog.GetSelection().front());
}

}  // namespace mw::gui
