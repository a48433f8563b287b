#pragma once

#include <QList>
#include <QSplitter>

namespace mw::dock {

/// A splitter that announces every widget that enters or leaves it, so that the drop area
/// holding the tree knows its frames.
class Splitter : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(QWidget* parent = nullptr);
    Splitter(Qt::Orientation orientation, QWidget* parent = nullptr);

Q_SIGNALS:
    void ChildAdded(QWidget* child);
    void ChildRemoved(QWidget* child);

protected:
    void childEvent(QChildEvent* event) override;

private:
    QList<QWidget*> m_children;
};

}  // namespace mw::dock
