#pragma once

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "DesktopUrlRecorder.h"
#include "FileDialogAnswer.h"
#include "gui/dialogs/print/PrintDialog.h"
#include "gui/services/ActionManager.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui::test {

/// File > Print of the current view, in portrait (0) or landscape (1), into a PDF under `path`,
/// as the user goes: the orientation picked in the dialog, Print clicked, the file named, the
/// dialog closed once the file is there. No message box comes up and the file is opened.
inline void PrintCurrentViewToPdf(int orientation, const QString& path)
{
    int step = 0;
    QStringList boxes;
    const DesktopUrlRecorder opened;
    ModalAnswerer answerer([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            boxes.append(box->text());
            box->accept();
            return true;
        }
        auto* dialog = dynamic_cast<PrintDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        if (step == 0) {
            // Set first: the preview that the orientation regenerates runs the event loop.
            step = 1;
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("Orientation:")) {
                    qobject_cast<QComboBox*>(label->buddy())->setCurrentIndex(orientation);
                }
            }
            AnswerNextFileDialog([path](QFileDialog& files) { ChooseFile(files, path); });
            QTimer::singleShot(0, dialog, [dialog] {
                for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
                    if (button->text() == QStringLiteral("Print")) {
                        button->click();
                    }
                }
            });
        } else if (step == 1 && QFile::exists(path)) {
            // Printed: the dialog stays open until it is closed.
            step = 2;
            dialog->reject();
        }
        return true;
    });
    ActionManager::GetInstance()->GetAction(QStringLiteral("Print"))->trigger();
    EXPECT_EQ(step, 2);
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
}

}  // namespace mw::gui::test
