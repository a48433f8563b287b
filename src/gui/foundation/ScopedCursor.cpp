/*
 * Keeps a list of live cursor objects in which only the newest has its cursor on Qt's override
 * stack. Construction pops the previous newest cursor before pushing its own; destroying the
 * newest pops it and pushes its predecessor's again. An older instance may also end first and then
 * just leaves the list.
 */
#include "gui/foundation/ScopedCursor.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QCursor>

#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

std::vector<ScopedCursor*> ScopedCursor::m_instances;

ScopedCursor::ScopedCursor(std::unique_ptr<QCursor> cursor) : m_cursor(std::move(cursor))
{
    if (!m_instances.empty()) {
        m_instances.back()->Unset();
    }
    Set();
    m_instances.push_back(this);
}

ScopedCursor::ScopedCursor(const QCursor& cursor) : ScopedCursor(std::make_unique<QCursor>(cursor)) {}

ScopedCursor::ScopedCursor() : ScopedCursor(std::unique_ptr<QCursor>()) {}

ScopedCursor::~ScopedCursor()
{
    // A foreign override cursor makes the checks fail; the destructor logs that and
    // leaves the cursor stack as it is rather than throwing.
    try {
        const auto it = std::find(m_instances.begin(), m_instances.end(), this);
        ASSERT(it != m_instances.end());
        // Must be worked out before the erase, which invalidates the iterator.
        const bool wasActive = std::next(it) == m_instances.end();
        m_instances.erase(it);
        if (wasActive) {
            Unset();
            if (!m_instances.empty()) {
                m_instances.back()->Set();
            }
        }
    } catch (const std::exception& e) {
        MW_LOG(utils::Severity::Error) << "Restoring the cursor failed: " << e.what();
    }
}

void ScopedCursor::Set()
{
    // Checked even for an instance without a cursor, so the active instance has to be unset first.
    ASSERT(!QApplication::overrideCursor());
    if (m_cursor) {
        QGuiApplication::setOverrideCursor(*m_cursor);
    }
}

void ScopedCursor::Unset()
{
    if (m_cursor) {
        QGuiApplication::restoreOverrideCursor();
    }
    ASSERT(!QApplication::overrideCursor());
}

}  // namespace mw::gui
