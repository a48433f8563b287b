#pragma once

#include <QList>
#include <QSplitter>

namespace mw::dock {

/// A splitter that announces every widget that enters or leaves it, so that the drop area
/// holding the tree knows its frames. The child that holds the documents' frame takes what
/// the window gains or loses; the panes beside it keep their size.
class Splitter : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(QWidget* parent = nullptr);
    Splitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    /// Widens the child at `index` to at least its size hint along the splitter, taking the
    /// room from the child that holds the documents' frame (or else the largest one).
    void GiveSizeHint(int index);
    /// From now on the sizes are the user's: the children no longer grow to their hints.
    void KeepSizes() { m_sizesKept = true; }

Q_SIGNALS:
    void ChildAdded(QWidget* child);
    void ChildRemoved(QWidget* child);

protected:
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// -1 when no child holds the documents' frame.
    int FindDocumentIndex() const;
    void UpdateStretchFactors();

    QList<QWidget*> m_children;
    bool m_sizesKept = false;
};

}  // namespace mw::dock
