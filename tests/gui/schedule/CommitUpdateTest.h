#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/views/DocumentViewManager.h"
#include "serialization/DiffStats.h"
#include "serialization/HistoryManager.h"
#include "signals/Signal.h"

namespace mw::gui::test {

/// One commit, whether the view may take it without a rebuild, and whether what it changes
/// shows in the view's description (a comment shows nowhere).
struct Change {
    const char* name;
    std::function<void()> apply;
    bool takes;
    bool shows;
};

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

    /// Each change in turn (the commits stay) on a new view, which `prepare` sees first; a
    /// view that takes its change must then be described and drawn as one built afresh.
    template <class View>
    void ExpectUpdatesShowWhatARebuildShows(const std::vector<Change>& changes, std::unique_ptr<View>& view,
                                            const std::function<std::unique_ptr<View>(bool second)>& makeView,
                                            const std::function<std::string(const View&)>& describe,
                                            const std::function<void(View&, const Change&)>& prepare)
    {
        for (const Change& change : changes) {
            view.reset();
            view = makeView(false);
            prepare(*view, change);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            Render(*view);
            const std::string before = describe(*view);
            const serialization::DiffStats& changed = Commit(change.apply);
            ASSERT_FALSE(changed.IsEmpty()) << change.name;
            ASSERT_EQ(view->UpdateChanged(changed), change.takes) << change.name;
            if (!change.takes) {
                continue;
            }
            view->FinishUpdate();
            const std::unique_ptr<View> rebuilt = makeView(true);
            const QImage picture = Render(*rebuilt);
            const std::string after = describe(*rebuilt);
            EXPECT_EQ(Render(*view) == picture, true) << change.name;
            EXPECT_EQ(describe(*view), after) << change.name;
            if (change.shows) {
                EXPECT_NE(before, after) << change.name;
            }
            view.reset();
        }
    }

    /// The lines sorted, each ended by a line break: a description that ignores the order of
    /// a scene's items.
    static std::string JoinSorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) {
            text += line + '\n';
        }
        return text;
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
