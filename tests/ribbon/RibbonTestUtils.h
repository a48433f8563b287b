#pragma once

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace mw::ribbon::test {

/// An icon with a 16x16 image and, when `large`, a 32x32 one.
inline QIcon MakeTestIcon(bool large, Qt::GlobalColor color = Qt::darkCyan)
{
    QIcon icon;
    QPixmap small(16, 16);
    small.fill(color);
    icon.addPixmap(small);
    if (large) {
        QPixmap big(32, 32);
        big.fill(color);
        icon.addPixmap(big);
    }
    return icon;
}

inline QAction* MakeTestAction(const QString& text, bool large, QObject* parent)
{
    return new QAction(MakeTestIcon(large), text, parent);
}

}  // namespace mw::ribbon::test
