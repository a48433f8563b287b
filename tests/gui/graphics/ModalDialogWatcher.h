#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

namespace mw::gui::test {

/// While it lives, hands every modal dialog of class D that opens to `inspect`, saves a
/// picture of it to $MW_SCREENSHOT_DIR/<picture> when that is set, and rejects it.
template <class D>
class ModalDialogWatcher {
public:
    ModalDialogWatcher(std::function<void(D&)> inspect, QString picture)
        : m_inspect(std::move(inspect)), m_picture(std::move(picture))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            ++count;
            m_inspect(*dialog);
            const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR");
            if (!folder.isEmpty()) {
                dialog->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(m_picture));
            }
            dialog->reject();
        });
        m_timer.start();
    }

    int count = 0;

private:
    std::function<void(D&)> m_inspect;
    QString m_picture;
    QTimer m_timer;
};

}  // namespace mw::gui::test
