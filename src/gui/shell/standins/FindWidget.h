#pragma once

#include <QWidget>

namespace mw::gui {

/// Stand-in for the Find and Replace pane until it lands: searches nothing.
class FindWidget : public QWidget {
public:
    explicit FindWidget(QWidget* parent) : QWidget(parent) {}
    void FindNext() {}
    void FindPrevious() {}
    void ShowTab(int index) { m_tab = index == 0 || index == 1 ? index : m_tab; }
    int GetTab() const { return m_tab; }

private:
    int m_tab = 0;
};

}  // namespace mw::gui
