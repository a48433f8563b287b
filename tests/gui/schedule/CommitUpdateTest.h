#pragma once

#include <functional>

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QWidget>

#include "GuiTestUtils.h"
#include "gui/views/DocumentViewManager.h"
#include "serialization/DiffStats.h"
#include "serialization/HistoryManager.h"
#include "signals/Signal.h"

namespace mw::gui::test {

/// Views updated after one commit beside views built afresh: two view managers (a manager
/// holds one view of an id) and the changes of the last commit as the history reports them.
class CommitUpdateTest : public GuiTest {
protected:
    CommitUpdateTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_second, nullptr);
        History().GetChangesSignal().Connect(m_observer,
                                             [this](const serialization::DiffStats& changes) { m_changes = changes; });
    }

    /// The first manager, or with `second` the other one.
    DocumentViewManager& Manager(bool second) { return second ? m_second : m_manager; }

    /// The commit's changes, as the history reports them.
    const serialization::DiffStats& Commit(const std::function<void()>& apply)
    {
        m_changes.Clear();
        InTransaction(apply);
        return m_changes;
    }

    static QImage Render(QWidget& view)
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.render(&image);
        return image;
    }

private:
    DocumentViewManager m_manager{nullptr};
    DocumentViewManager m_second{nullptr};
    signals::Observer m_observer;
    serialization::DiffStats m_changes;
};

}  // namespace mw::gui::test
