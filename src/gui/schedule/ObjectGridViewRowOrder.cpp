// The object-grid view's row order: the rows follow the object tree, unless the user sorted or
// moved them, which the per-view row property of each object then keeps. New objects take the
// place in the tree of the row they are made in, so the tree, every view and the file agree.

#include <climits>
#include <unordered_set>
#include <vector>

#include <QPointer>
#include <QTimer>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"

namespace mw::gui {

bool ObjectGridView::FollowsTree() const
{
    const Table& grid = *GetGrid();
    std::vector<const domain::Object*> shown;
    shown.reserve(m_objectOfRow.size());
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        if (const domain::Object* object = GetObjectOfRow(row)) {
            shown.push_back(object);
        }
    }
    domain::Project* project = GetProject();
    const domain::Object* root = project != nullptr ? project->GetRoot(m_classId) : nullptr;
    if (root == nullptr) {
        return shown.empty();
    }
    const std::unordered_set<const domain::Object*> rowed(shown.begin(), shown.end());
    // The tree depth first, each object before its children, against the rows' objects.
    std::size_t next = 0;
    std::vector<const domain::Object*> stack{root};
    while (!stack.empty()) {
        const domain::Object* object = stack.back();
        stack.pop_back();
        if (rowed.count(object) != 0) {
            if (next >= shown.size() || shown[next] != object) {
                return false;
            }
            ++next;
        }
        const domain::ObjectList& children = object->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    return next == shown.size();
}

bool ObjectGridView::StoreRowOrder()
{
    if (m_updating) {
        return false;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Rows in tree order need no stored places, and places left over from a sort would put
    // objects made later out of their tree order. Otherwise only the places that moved are
    // written.
    const bool tree = FollowsTree();
    const std::string& key = m_rowProperty.GetName();
    for (int row = 0; row < GetGrid()->GetRowCount(); ++row) {
        domain::Object* object = GetObjectOfRow(row);
        if (object == nullptr) {
            continue;
        }
        const int stored = object->GetPropertyValue<int>(m_rowProperty, INT_MAX);
        if (tree) {
            if (stored != INT_MAX) {
                object->RemoveDynamicProperty(key);
            }
        } else if (stored != row) {
            object->SetProperty(key, row);
        }
    }
    transaction.Commit(tr("Change row order"));
    return !tree;
}

void ObjectGridView::ClearSort()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (int row = 0; row < GetGrid()->GetRowCount(); ++row) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            object->RemoveDynamicProperty(m_rowProperty.GetName());
        }
    }
    transaction.Commit(tr("Clear row order"));
}

void ObjectGridView::PlaceNewObject(domain::Object& object, int row, bool sorted)
{
    const Table& grid = *GetGrid();
    const int rowCount = grid.GetRowCount();
    // The object the row belongs to: its own, or for a blank row the first object below.
    domain::Object* owner = nullptr;
    int ownerRow = row;
    for (; ownerRow < rowCount; ++ownerRow) {
        if ((owner = GetObjectOfRow(ownerRow)) != nullptr) {
            break;
        }
    }
    const std::string& blanksKey = m_emptyRowsProperty.GetName();
    if (owner != nullptr && owner->parent() != nullptr) {
        if (object.parent() != owner->parent()) {
            object.parent.Set(owner->parent());
        }
        owner->parent()->MoveChild(object, owner);
        if (ownerRow == row) {
            // Made in the owner's own row: the new object comes between the owner's blank
            // rows and the owner, which moves one row down.
            const int blanks = owner->GetPropertyValue<int>(m_emptyRowsProperty, 0);
            if (blanks != 0) {
                object.SetProperty(blanksKey, blanks);
                owner->RemoveDynamicProperty(blanksKey);
            }
        } else {
            SplitEmptyRows(row, &object);
        }
    }
    if (!sorted) {
        return;
    }
    object.SetProperty(m_rowProperty.GetName(), row);
    if (owner == nullptr || ownerRow != row) {
        // A blank row or the new row is taken over: no other row moves.
        return;
    }
    for (int below = row; below < rowCount; ++below) {
        domain::Object* shifted = GetObjectOfRow(below);
        if (shifted != nullptr && shifted != &object) {
            shifted->SetProperty(m_rowProperty.GetName(), below + 1);
        }
    }
}

void ObjectGridView::RevealSoon(const domain::Object& object)
{
    // The row stands once the commit's refresh has run.
    const serialization::ObjectIdType id = object.GetObjectId();
    QTimer::singleShot(0, this, [view = QPointer<ObjectGridView>(this), id] {
        RunBehindBarrier([&view, id] {
            if (!view) {
                return;
            }
            const domain::Object* found = FindObject(id, GetProject());
            const auto it = found != nullptr ? view->m_rowOfObject.find(found) : view->m_rowOfObject.end();
            if (it != view->m_rowOfObject.end()) {
                Table& grid = *view->GetGrid();
                grid.scrollTo(grid.GetModel().index(it->second, 0));
            }
        });
    });
}

}  // namespace mw::gui
