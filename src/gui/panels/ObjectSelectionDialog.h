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
/// list with single selection, without creating new objects.
class ObjectSelectionDialog : public QDialog {
    Q_OBJECT

public:
    /// The objects are not owned.
    ObjectSelectionDialog(const serialization::ClassIdType& classId, const std::vector<domain::Object*>& objects,
                          int flags, QWidget* parent);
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

}  // namespace mw::gui
