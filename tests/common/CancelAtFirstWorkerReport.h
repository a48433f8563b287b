#pragma once

#include <atomic>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QThread>

#include "gui/widgets/ProgressDialog.h"
#include "utils/Progress.h"

namespace mw::test {

/// Presses Cancel of the progress dialog at the first progress report from a worker thread
/// and waits until the press is done, so the operation meets it at its next check whatever
/// the speed of the machine. With `skipped`, that many worker reports pass first, so that
/// the operation has done some of its work when it meets the press.
class CancelAtFirstWorkerReport : public utils::ProgressObserver {
public:
    explicit CancelAtFirstWorkerReport(int skipped = 0) : m_skipped(skipped) {}
    ~CancelAtFirstWorkerReport() override { Unregister(); }
    void OnReport(double) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread() || m_skipped.fetch_sub(1) > 0 ||
            m_pressed.exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                for (QWidget* widget : QApplication::allWidgets()) {
                    if (auto* dialog = qobject_cast<gui::ProgressDialog*>(widget)) {
                        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                        m_dialogs.push_back(dialog->findChild<QLabel*>()->text());
                    }
                }
            },
            Qt::BlockingQueuedConnection);
    }
    std::atomic<int> m_skipped;
    std::atomic<bool> m_pressed{false};
    /// The texts of the dialogs it pressed Cancel on.
    QStringList m_dialogs;
};

}  // namespace mw::test
