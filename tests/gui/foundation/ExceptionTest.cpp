/*
 * Checks how errors become text for the user and how that text reaches the screen. Codes of four
 * modules go through ExceptionCodeTranslator, while the GUI's own Exception carries its message
 * with it. ShowException and ShowErrorMessage open boxes and return at once, so a test calls them
 * first and then inspects the result with TakeMessageBoxes. Open boxes are state shared by the
 * whole process: a test that opens some must get them closed, through the fixture or by hand, or
 * the next count is wrong.
 */
#include <cstring>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QFuture>
#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "common/TestUtils.h"
#include "date/Exception.h"
#include "domain/core/Exception.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/shell/MainWindow.h"
#include "importexport/Exception.h"
#include "serialization/Exception.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

/// The message boxes that are open; closing them deletes them.
QList<QMessageBox*> TakeMessageBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The cast gives null for top-level widgets of other kinds. The visibility test leaves out
        // a box that is closed but still waiting for its deletion.
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            boxes << box;
        }
    }
    return boxes;
}

void CloseMessageBoxes()
{
    // The loop runs over a list made beforehand, so closing a box does not disturb it.
    for (QMessageBox* box : TakeMessageBoxes()) {
        box->close();
    }
    // Closing only queues the deletion. No event loop runs here to carry it out, so the queued
    // deletions are delivered by hand, for all receivers.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ExceptionTest : public test::GuiTest {
protected:
    // Runs before the base class is destroyed, and also when a failed ASSERT has left the test
    // body early.
    ~ExceptionTest() override { CloseMessageBoxes(); }
};

TEST(ExceptionCodeTextTest, SentencesOfTheCodes)
{
    // The range sentence below holds dates and AM/PM times in US form, so the test must not depend
    // on the locale of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using domain::ExceptionCode;
    EXPECT_EQ(ExceptionCodeTranslator::GetString(domain::Exception(ExceptionCode::INVALID_HIERARCHY)),
              QStringLiteral("Invalid hierarchy"));
    EXPECT_EQ(ExceptionCodeTranslator::GetString(domain::Exception(ExceptionCode::IS_NULL)),
              QStringLiteral("Value can't be empty"));
    EXPECT_EQ(ExceptionCodeTranslator::GetString(domain::Exception(ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME)),
              QStringLiteral("Start time is later than finish time"));
    EXPECT_EQ(ExceptionCodeTranslator::GetString(domain::Exception(ExceptionCode::CIRCULAR_RESOURCE_GROUP)),
              QStringLiteral("Circular resource group"));
    // The supported range in the short format of the UTC values, whatever the zone.
    EXPECT_EQ(ExceptionCodeTranslator::GetString(date::Exception(date::ExceptionCode::DATE_OUT_OF_RANGE)),
              QStringLiteral("Date is out of range (must be between 1/1/00 12:00 AM and 12/31/99 11:59 PM)"));
    EXPECT_EQ(ExceptionCodeTranslator::GetString(date::Exception(date::ExceptionCode::BAD_DAY_OF_MONTH)),
              QStringLiteral("Invalid day of month"));
    // Two different codes share one sentence, so the text alone does not tell them apart.
    for (const auto code : {serialization::ExceptionCode::UnsupportedLibraryVersion,
                            serialization::ExceptionCode::UnsupportedClassVersion}) {
        EXPECT_EQ(ExceptionCodeTranslator::GetString(serialization::Exception(code)),
                  QStringLiteral("Unsupported file version"));
    }
    EXPECT_EQ(ExceptionCodeTranslator::GetString(importexport::Exception(importexport::ExceptionCode::UNKNOWN_OBJECT)),
              QStringLiteral("Unknown object"));
    EXPECT_EQ(ExceptionCodeTranslator::GetString(importexport::Exception(importexport::ExceptionCode::UNKNOWN_FORMAT)),
              QStringLiteral("Unknown format"));
    // The default locale belongs to the whole process and is put back for the tests that follow.
    QLocale::setDefault(QLocale::system());
}

TEST(ExceptionCodeTextTest, CodesOutOfRangeFailTheCheck)
{
    // A failed check reports its own expression, as "1 + 1 == 3" does in
    // BarrierLogsAndShowsEachKind. The text "false" therefore means that a check refused the code,
    // not that some sentence was returned.
    EXPECT_EQ(mw::test::ErrorOf([] {
                  ExceptionCodeTranslator::GetString(
                      serialization::Exception(static_cast<serialization::ExceptionCode>(5), "five"));
              }),
              "false");
    EXPECT_EQ(mw::test::ErrorOf([] {
                  ExceptionCodeTranslator::GetString(date::Exception(static_cast<date::ExceptionCode>(4), "four"));
              }),
              "false");
    // A negative value tests the lower bound; the 4 above tests the upper one.
    EXPECT_EQ(mw::test::ErrorOf([] {
                  ExceptionCodeTranslator::GetString(date::Exception(static_cast<date::ExceptionCode>(-1), "minus"));
              }),
              "false");
    // The module classes refuse such codes already when they are made.
    EXPECT_EQ(mw::test::ErrorOf([] { domain::Exception(static_cast<domain::ExceptionCode>(19)); }), "false");
    EXPECT_EQ(mw::test::ErrorOf([] { importexport::Exception(static_cast<importexport::ExceptionCode>(14)); }),
              "false");
    // MakeMessage gives the name of the enumerator. The sentence for the user, "Invalid file
    // version", comes from the translator instead.
    EXPECT_EQ(importexport::Exception::MakeMessage(importexport::ExceptionCode::INVALID_FILE_VERSION),
              "INVALID_FILE_VERSION");
}

TEST(GuiExceptionTest, MessageIsNotWhatAndCrossesAFuture)
{
    const Exception original(QStringLiteral("File is locked"));
    // Code that shows this exception must take its text from GetMessage, since what() holds
    // something else.
    EXPECT_NE(std::strcmp(original.what(), "File is locked"), 0);
    // clone() hands over a new object that the caller must delete, hence the unique_ptr.
    // QtConcurrent relies on it to carry an exception from the worker to the waiting thread.
    std::unique_ptr<Exception> copy(original.clone());
    EXPECT_EQ(copy->GetMessage(), original.GetMessage());

    QFuture<void> future = QtConcurrent::run([] { throw Exception(QStringLiteral("Saving failed")); });
    try {
        // The worker's exception is thrown again here, in the waiting thread, with its type and
        // message intact. If it lost its type on the way, the handler below would not catch it.
        future.waitForFinished();
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetMessage(), QStringLiteral("Saving failed"));
    }
}

TEST_F(ExceptionTest, BoxesOverTheMainWindowWithoutWaiting)
{
    ShowException(domain::Exception(domain::ExceptionCode::NEGATIVE));
    ShowErrorMessage(QStringLiteral("Unable to save"));
    // Both calls have returned while their boxes are still open, which shows that neither waited
    // for the user.
    const QList<QMessageBox*> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2);
    for (QMessageBox* box : boxes) {
        EXPECT_EQ(box->parentWidget(), &Window());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        // The order of the top-level widgets is not fixed, so the icon tells which box this is.
        // Two boxes with the same icon would fail on the text of one of them.
        if (box->icon() == QMessageBox::Warning) {
            EXPECT_EQ(box->text(), QStringLiteral("Value can't be negative"));
        } else {
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            EXPECT_EQ(box->text(), QStringLiteral("Unable to save"));
        }
    }
}

TEST(ExceptionBoxTest, WithoutMainWindowTheBoxHasNoParentAndWorkersShowNothing)
{
    std::thread worker([] {
        ShowException(serialization::Exception(serialization::ExceptionCode::Indestructible));
        ShowErrorMessage(QStringLiteral("from a worker"));
    });
    // Both calls of the worker must be over before the check that no box appeared.
    worker.join();
    EXPECT_TRUE(TakeMessageBoxes().isEmpty());
    ShowException(serialization::Exception(serialization::ExceptionCode::Indestructible));
    const QList<QMessageBox*> boxes = TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->parentWidget(), nullptr);
    EXPECT_EQ(boxes.front()->text(), QStringLiteral("Object is indestructible"));
    // This test has no fixture whose destructor would close the box.
    CloseMessageBoxes();
}

TEST_F(ExceptionTest, BarrierLogsAndShowsEachKind)
{
    // Each row gives the work to run, a piece of text the log must contain, and the icon and text
    // of the box. The exceptions with a module's code or a GUI message give a warning; the failed
    // check and the plain runtime_error give a critical box.
    const struct {
        std::function<void()> thrower;
        const char* log;
        QMessageBox::Icon icon;
        const char* text;
    } cases[] = {
        {[] { MW_THROW(domain::Exception(domain::ExceptionCode::CIRCULAR_DEPENDENCY)); },
         "mw::domain::Exception: Circular dependency", QMessageBox::Warning, "Circular dependency"},
        {[] { MW_THROW(date::Exception(date::ExceptionCode::INVALID_DATE)); }, "mw::date::Exception: Invalid date",
         QMessageBox::Warning, "Invalid date"},
        {[] { MW_THROW(importexport::Exception(importexport::ExceptionCode::INVALID_FILE_VERSION)); },
         "mw::importexport::Exception: Invalid file version", QMessageBox::Warning, "Invalid file version"},
        {[] { MW_THROW(serialization::Exception(serialization::ExceptionCode::InvalidFieldId)); },
         "mw::serialization::Exception: Invalid field ID", QMessageBox::Warning, "Invalid field ID"},
        {[] { throw Exception(QStringLiteral("No Project object in file")); },
         "mw::gui::Exception: No Project object in file", QMessageBox::Warning, "No Project object in file"},
        // An internal check's expression goes to the log, its words to the box; another error
        // keeps its text.
        {[] { ASSERT(1 + 1 == 3); }, "1 + 1 == 3", QMessageBox::Critical,
         "An internal check of the program failed. The details are in the log."},
        {[] { MW_THROW(std::runtime_error("read error")); }, "read error", QMessageBox::Critical, "read error"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so that a row cannot pass on text logged by an earlier one.
        utils::LogCapture log;
        EXPECT_FALSE(RunBehindBarrier(c.thrower)) << c.text;
        EXPECT_NE(log.GetText().find(c.log), std::string::npos) << log.GetText();
        const QList<QMessageBox*> boxes = TakeMessageBoxes();
        // Must stop the test when it fails, because front() below needs a box in the list.
        ASSERT_EQ(boxes.size(), 1) << c.text;
        EXPECT_EQ(boxes.front()->icon(), c.icon) << c.text;
        EXPECT_EQ(boxes.front()->text(), QString::fromUtf8(c.text));
        // Without this the next row would find two boxes instead of one.
        CloseMessageBoxes();
    }
}

TEST_F(ExceptionTest, BarrierDropsACancellationSilently)
{
    utils::LogCapture log;
    // The caller still learns from false that the work did not finish, although the user sees
    // nothing.
    EXPECT_FALSE(RunBehindBarrier([] { throw utils::UserCancelledException(); }));
    EXPECT_TRUE(TakeMessageBoxes().isEmpty());
    EXPECT_TRUE(RunBehindBarrier([] {}));
    EXPECT_EQ(log.GetText().find("Exception"), std::string::npos) << log.GetText();
}

}  // namespace
}  // namespace mw::gui
