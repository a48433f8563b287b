#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"
#include "serialization/Types.h"

class QDialogButtonBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Object;
}

namespace mw::gui {

class Collator;

/// Lets the user choose objects of one class among candidates, shown with their paths
/// ("Parent > Child"), colours and modification times, with a filter, renaming in place and,
/// where allowed, a new object of the class. What New and Rename change is kept in one
/// transaction while it is open: OK commits it as one step ("New %1", else "Rename"), and
/// Cancel takes it back. The candidates are not owned. GUI thread only.
class ObjectSelectionDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    enum Flags : int {
        /// OK stays enabled with no row selected.
        AllowEmptySelection = 1,
        /// Offers a new object of the class, if objects of the class can be created.
        AllowNew = 2,
        /// Several rows may be chosen, and "Select all" is offered; otherwise one row.
        MultipleSelection = 4,
    };

    /// Over the given candidates.
    ObjectSelectionDialog(const serialization::ClassIdType& classId, const ConstObjectSet& candidates, int flags,
                          QWidget* parent);
    /// Over the children of `root` of exactly the class.
    ObjectSelectionDialog(const serialization::ClassIdType& classId, const domain::Object& root, int flags,
                          QWidget* parent);
    /// Over the children of the current project's root for the class (the root task for
    /// tasks, the root location for locations, else the project); none without a project.
    ObjectSelectionDialog(const serialization::ClassIdType& classId, int flags, QWidget* parent);
    ~ObjectSelectionDialog() override;

    /// The objects of the rows selected when the dialog was accepted; empty otherwise.
    const ObjectSet& GetSelection() const { return m_selection; }
    QTreeWidget* GetTree() const { return m_tree; }
    QLineEdit* GetFilterBox() const { return m_filter; }

    void accept() override;
    void reject() override;
    void Update() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFilterTextChanged(const QString& text);
    void OnNew();
    void OnRename();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void UpdateOkButton();
    /// Opens the dialog's transaction at its first change, which names the step `text`.
    void BeginStep(const QString& text);
    /// Appends the rows of `object` and of its descendants of the class, depth-first.
    void AddRows(const domain::Object& object, QList<QTreeWidgetItem*>& rows, const Collator& collator,
                 QTreeWidgetItem*& reveal, bool& editReveal) const;

    serialization::ClassIdType m_classId;
    QTreeWidget* m_tree = nullptr;
    ObjectSet m_selection;
    QLineEdit* m_filter = nullptr;
    int m_flags = 0;
    QDialogButtonBox* m_buttons = nullptr;
    std::vector<const domain::Object*> m_candidates;
    const domain::Object* m_renamed = nullptr;
    const domain::Object* m_created = nullptr;
    bool m_updating = false;
    std::unique_ptr<Transaction> m_transaction;
    QString m_stepText;
};

/// Asks for several objects of class T among the candidates (the flags plus
/// MultipleSelection); empty when the dialog was cancelled.
template <class T>
std::unordered_set<T*> SelectObjects(QWidget* parent, const std::unordered_set<T*>& candidates, int flags)
{
    const ConstObjectSet objects(candidates.begin(), candidates.end());
    ObjectSelectionDialog dialog(T::GetStaticClassId(), objects, flags | ObjectSelectionDialog::MultipleSelection,
                                 parent);
    dialog.exec();
    std::unordered_set<T*> chosen;
    for (domain::Object* object : dialog.GetSelection()) {
        chosen.insert(static_cast<T*>(object));
    }
    return chosen;
}

/// The same over candidates given as a list.
template <class T>
std::unordered_set<T*> SelectObjects(QWidget* parent, const std::vector<T*>& candidates, int flags)
{
    return SelectObjects<T>(parent, std::unordered_set<T*>(candidates.begin(), candidates.end()), flags);
}

/// Asks for one object of class T among the candidates; null when the dialog was
/// cancelled or nothing was chosen.
template <class T>
T* SelectObject(QWidget* parent, const std::vector<T*>& candidates, int flags)
{
    ObjectSelectionDialog dialog(T::GetStaticClassId(), ConstObjectSet(candidates.begin(), candidates.end()), flags,
                                 parent);
    dialog.exec();
    return dialog.GetSelection().empty() ? nullptr : dynamic_cast<T*>(*dialog.GetSelection().begin());
}

/// The same over the objects of class T below the current project's root for T.
template <class T>
T* SelectObject(QWidget* parent, int flags)
{
    ObjectSelectionDialog dialog(T::GetStaticClassId(), flags, parent);
    dialog.exec();
    return dialog.GetSelection().empty() ? nullptr : dynamic_cast<T*>(*dialog.GetSelection().begin());
}

}  // namespace mw::gui
