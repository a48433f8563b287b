#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui/panels/hauls/AddHaulDialog.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui::test {

/// For a ModalAnswerer: clicks `answer` in each new-haul dialog and counts the dialog in
/// `count`. OK comes on once the dialog has checked the haul; until then the dialog is asked
/// again, for five seconds at most; other modal widgets are left alone.
inline ModalAnswerer::Answer AnswerAddHaulDialog(QDialogButtonBox::StandardButton answer, int& count)
{
    return [answer, &count, waits = 0](QWidget& modal) mutable {
        auto* dialog = qobject_cast<AddHaulDialog*>(&modal);
        if (dialog == nullptr) {
            return false;
        }
        QPushButton* button = dialog->findChild<QDialogButtonBox*>()->button(answer);
        if (!button->isEnabled() && ++waits < 500) {
            return false;
        }
        EXPECT_TRUE(button->isEnabled());
        if (!button->isEnabled()) {
            dialog->reject();
        }
        ++count;
        button->click();
        return true;
    };
}

}  // namespace mw::gui::test
