#pragma once

#include <memory>
#include <vector>

class QCursor;

namespace mw::gui {

/// Sets the application override cursor for as long as it lives. Instances nest: the
/// newest live one decides what shows, and when it ends the one before it takes over.
/// The scoped cursors are the only code that sets or restores the override cursor.
/// GUI thread only.
class ScopedCursor {
public:
    /// Takes ownership of `cursor`; none shows the normal cursor while this is the newest.
    explicit ScopedCursor(std::unique_ptr<QCursor> cursor);
    /// Keeps a copy of `cursor`.
    explicit ScopedCursor(const QCursor& cursor);
    ScopedCursor();
    virtual ~ScopedCursor();

    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
    ScopedCursor(ScopedCursor&&) = delete;
    ScopedCursor& operator=(ScopedCursor&&) = delete;

    /// Pushes the cursor (if any); no other override cursor may be active.
    void Set();
    /// Pops the cursor (if any); afterwards no override cursor may remain.
    void Unset();

private:
    std::unique_ptr<QCursor> m_cursor;
    /// Every live instance in the order of construction; the last one is active.
    static std::vector<ScopedCursor*> m_instances;
};

}  // namespace mw::gui
