/*
 * Pins down which editor widget the factory creates for each cell value type, and how that editor
 * is set up. The tests pass a meta type id to Create and inspect the widget that comes back, by
 * class name or by cast. Built-in types use Qt's constants, while the program's own types use ids
 * looked up through GetTypes. Editors are children of one parent widget in the fixture, and the
 * default locale, which the date test changes, is put back after each test.
 */
#include <memory>
#include <optional>

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFontComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMetaType>
#include <QUrl>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/widgets/ColorEdit.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/ItemEditorFactory.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/SymbolEdit.h"
#include "gui/widgets/TimeEdit.h"

namespace mw::gui {
namespace {

/// The ids of the cell value types that the test main registered.
struct Types {
    // Ids of custom types are given out at run time, unlike constants such as QMetaType::Int, so
    // they are looked up and stored here.
    int optionalBool = qMetaTypeId<std::optional<bool>>();
    int date = qMetaTypeId<date::Date>();
    int duration = qMetaTypeId<date::TimeDuration>();
    int ptime = qMetaTypeId<boost::posix_time::ptime>();
    int timeDuration = qMetaTypeId<boost::posix_time::time_duration>();
    int numberItem = qMetaTypeId<NumberItem>();
    int workDateItem = qMetaTypeId<WorkDateItem>();
    int workTimeDurationItem = qMetaTypeId<WorkTimeDurationItem>();
    int timeItem = qMetaTypeId<TimeItem>();
    int symbolItem = qMetaTypeId<SymbolItem>();
    int optionItem = qMetaTypeId<OptionItem>();
    int multiOptionItem = qMetaTypeId<MultiOptionItem>();
    int objectItem = qMetaTypeId<ObjectItem>();
    int hierarchyItem = qMetaTypeId<HierarchyItem>();
};

// The static is built on the first call, from inside a running test and so after main has
// registered the types. An object at namespace scope would be built before main.
const Types& GetTypes()
{
    static const Types types;
    return types;
}

class ItemEditorFactoryTest : public testing::Test {
protected:
    // The default locale is global to the process. Resetting it here also covers a test that stops
    // early at a failed assertion.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The parent owns the editor, so tests never delete one; they all go when the fixture is
    // destroyed.
    QWidget* Create(int userType) { return m_factory.createEditor(userType, &m_parent); }

    /// The editor's text alignment, horizontally: the line edit's, or a number edit's line edit's.
    static Qt::Alignment GetHorizontalAlignment(QWidget* editor)
    {
        // A number edit is not a line edit itself but holds one, so it needs its own branch. The
        // mask drops the vertical bits, which lets callers compare with a plain Qt::AlignRight.
        if (auto* numberEdit = qobject_cast<NumberEdit*>(editor)) {
            return numberEdit->lineEdit()->alignment() & Qt::AlignHorizontal_Mask;
        }
        // The cast result is used unchecked, so the editor passed in must be a line edit or a
        // number edit, not a check box or a combo box.
        return qobject_cast<QLineEdit*>(editor)->alignment() & Qt::AlignHorizontal_Mask;
    }

    ItemEditorFactory m_factory;
    QWidget m_parent;
};

TEST_F(ItemEditorFactoryTest, EditorClassByValueType)
{
    // Several value types share one editor: plain dates, date-times and work dates all map to
    // DateTimeEdit, and the three kinds of duration to DurationEdit.
    const Types& t = GetTypes();
    const std::pair<int, const char*> rows[] = {
        {QMetaType::Bool, "QCheckBox"},
        {t.optionalBool, "QCheckBox"},
        {QMetaType::QDateTime, "mw::gui::DateTimeEdit"},
        {t.date, "mw::gui::DateTimeEdit"},
        {t.workDateItem, "mw::gui::DateTimeEdit"},
        {t.ptime, "mw::gui::DateTimeEdit"},
        {QMetaType::QDate, "mw::gui::DateTimeEdit"},
        {t.timeItem, "mw::gui::TimeEdit"},
        {t.duration, "mw::gui::DurationEdit"},
        {t.workTimeDurationItem, "mw::gui::DurationEdit"},
        {t.timeDuration, "mw::gui::DurationEdit"},
        {QMetaType::Int, "mw::gui::NumberEdit"},
        {QMetaType::Double, "mw::gui::NumberEdit"},
        {QMetaType::QString, "QLineEdit"},
        {QMetaType::QStringList, "QLineEdit"},
        {QMetaType::QColor, "mw::gui::ColorEdit"},
        {t.numberItem, "mw::gui::NumberEdit"},
        {t.symbolItem, "mw::gui::SymbolEdit"},
        {QMetaType::QFont, "QFontComboBox"},
    };
    for (const auto& [type, className] : rows) {
        SCOPED_TRACE(QMetaType(type).name());
        QWidget* editor = Create(type);
        // The next checks dereference the editor, so a missing one has to end the test here; the
        // trace names the type concerned.
        ASSERT_NE(editor, nullptr);
        // The name is that of the object's own class with its namespace, so an editor of a derived
        // class with its own meta object would not match.
        EXPECT_STREQ(editor->metaObject()->className(), className);
        EXPECT_EQ(editor->parent(), &m_parent);
    }
}

TEST_F(ItemEditorFactoryTest, TypesWithoutAnEditor)
{
    const Types& t = GetTypes();
    // The casts give the list one element type; enumerators mixed with int ids would not let the
    // compiler deduce it.
    for (const int type : {int(QMetaType::UInt), int(QMetaType::LongLong), int(QMetaType::ULongLong),
                           int(QMetaType::QUrl), int(QMetaType::UnknownType), t.optionItem, t.multiOptionItem,
                           t.objectItem, t.hierarchyItem}) {
        EXPECT_EQ(Create(type), nullptr) << QMetaType(type).name();
    }
}

TEST_F(ItemEditorFactoryTest, CheckBoxesHaveTwoOrThreeStates)
{
    EXPECT_FALSE(qobject_cast<QCheckBox*>(Create(QMetaType::Bool))->isTristate());
    // An optional bool can also be empty, which a two-state box has no way to show.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(Create(GetTypes().optionalBool))->isTristate());
}

TEST_F(ItemEditorFactoryTest, NumericEditorsAlignRight)
{
    const Types& t = GetTypes();
    for (const int type : {int(QMetaType::Double), int(QMetaType::Int), t.numberItem, t.timeItem, t.duration,
                           t.workTimeDurationItem, t.timeDuration}) {
        EXPECT_EQ(GetHorizontalAlignment(Create(type)), Qt::AlignRight) << QMetaType(type).name();
    }
    // Text is the counterexample: without it, a factory that aligned everything right would pass
    // the loop above.
    EXPECT_EQ(GetHorizontalAlignment(Create(QMetaType::QString)), Qt::AlignLeft);
    // A date editor is a combo box and keeps its own alignment.
    auto* dateEdit = qobject_cast<DateTimeEdit*>(Create(QMetaType::QDateTime));
    ASSERT_NE(dateEdit, nullptr);
    EXPECT_NE(dateEdit->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(ItemEditorFactoryTest, NumberEditorsDecimals)
{
    // A double and a number item expect different settings: -1 is not the value of
    // FloatingPointShortest. An int still gets an editor of type Real.
    EXPECT_EQ(qobject_cast<NumberEdit*>(Create(QMetaType::Double))->GetDecimals(), -1);
    EXPECT_EQ(qobject_cast<NumberEdit*>(Create(QMetaType::Int))->GetType(), NumberEdit::Real);
    EXPECT_EQ(qobject_cast<NumberEdit*>(Create(GetTypes().numberItem))->GetDecimals(),
              QLocale::FloatingPointShortest);
}

TEST_F(ItemEditorFactoryTest, DateFormatsFollowTheLocale)
{
    for (const char* name : {"en_US", "fi_FI", "de_DE"}) {
        SCOPED_TRACE(name);
        // Must come before the editors are created and before the plain QLocale below, which
        // copies the default of that moment.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const QLocale locale;
        // Only QDate gets the date-only format. QDateTime and the program's own date type get the
        // format with a time.
        EXPECT_EQ(qobject_cast<DateTimeEdit*>(Create(QMetaType::QDate))->GetFormat(),
                  locale.dateFormat(QLocale::ShortFormat));
        EXPECT_EQ(qobject_cast<DateTimeEdit*>(Create(QMetaType::QDateTime))->GetFormat(),
                  locale.dateTimeFormat(QLocale::ShortFormat));
        EXPECT_EQ(qobject_cast<DateTimeEdit*>(Create(GetTypes().date))->GetFormat(),
                  locale.dateTimeFormat(QLocale::ShortFormat));
    }
    // Guards the loop: if these locales shared one short format, an editor that ignored the locale
    // could go unnoticed.
    EXPECT_NE(QLocale(QStringLiteral("fi_FI")).dateFormat(QLocale::ShortFormat),
              QLocale(QStringLiteral("en_US")).dateFormat(QLocale::ShortFormat));
}

}  // namespace
}  // namespace mw::gui
