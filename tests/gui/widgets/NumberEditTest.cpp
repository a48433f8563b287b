/*
 * Checks how a number field turns its text into values and back. Most cases write a text into the
 * inner line edit and compare what the getters or IsAcceptableText make of it; the others go the
 * opposite way, through a setter or a step, and compare the text shown. Number reading depends on
 * the default locale, which is process-wide state, so the fixture sets it before each test and
 * resets it afterwards. The last case runs on a fixture with a project, where the number of
 * decimals comes from a project setting.
 */
#include <optional>

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include "domain/core/Quantity.h"
#include "gui/widgets/NumberEdit.h"
#include "GuiTestUtils.h"

namespace mw::gui {
namespace {

// Separates digit groups and looks like a plain space, but is another character, so it needs cases
// of its own.
const QString kNoBreakSpace(QChar(0x00a0));

/// Without a main window there is no project: decimals -1 mean none.
class NumberEditTest : public testing::Test {
protected:
    // The member m_edit is built with the fixture, before this runs, so the locale changes under a
    // field that already exists.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    /// Whether an edit may end with the text in the field.
    static bool Accepts(NumberEdit& edit, const QString& text)
    {
        // Puts the whole text in at once, replacing what an earlier case or setter left there.
        edit.lineEdit()->setText(text);
        return edit.IsAcceptableText();
    }

    NumberEdit m_edit;
};

TEST_F(NumberEditTest, EachTypeAcceptsOnlyItsText)
{
    // A comma is a decimal separator here even under the US locale. The text 3000000000 is a whole
    // number but lies above 2147483647, the largest 32-bit int, so an integer field refuses it.
    const struct {
        NumberEdit::Type type;
        const char* text;
        bool accepted;
        /// The unit of the quantity the field was given.
        const char* unit = "";
    } cases[] = {
        {NumberEdit::Real, "-1 234,5", true},
        {NumberEdit::Real, "+1 234.5", true},
        {NumberEdit::Real, "12a", false},
        {NumberEdit::Real, "5%", false},
        {NumberEdit::NonNegativeReal, "3.5", true},
        {NumberEdit::NonNegativeReal, "-3.5", false},
        {NumberEdit::Percentage, "-12.5%", true},
        // The sign goes before the number in some locales.
        {NumberEdit::Percentage, "%12", true},
        {NumberEdit::Percentage, "12%%", true},
        {NumberEdit::Percentage, "12 a%", false},
        {NumberEdit::NonNegativePercentage, "-1%", false},
        {NumberEdit::Integer, "-1 000", true},
        {NumberEdit::Integer, "1.5", false},
        {NumberEdit::NonNegativeInteger, "+3", true},
        {NumberEdit::NonNegativeInteger, "-3", false},
        {NumberEdit::Integer, "3000000000", false},
        {NumberEdit::Quantity, "12m3", true},
        {NumberEdit::Quantity, "-12 m³", true},
        {NumberEdit::Quantity, "5 t / h", true, "t/h"},
        // A unit the program does not know, where the field has none; a rate of another unit.
        {NumberEdit::Quantity, "5 t / h", false},
        {NumberEdit::Quantity, "40 km/h", false, "m/s"},
        // A length keeps to lengths, in any unit of length.
        {NumberEdit::Quantity, "12 OO", false, "m"},
        {NumberEdit::Quantity, "12 km", true, "m"},
        {NumberEdit::Quantity, "12 m3", false, "m"},
        {NumberEdit::Quantity, "m3 5", false},
        {NumberEdit::NonNegativeQuantity, "-12 m3", false},
        {NumberEdit::NonNegativeQuantity, "12,5 m3", true},
    };
    for (const auto& c : cases) {
        // The type is fixed so that SetQuantity on the next line cannot turn the field into a
        // Quantity field.
        m_edit.SetType(c.type, true);
        // Only the unit matters, as Accepts overwrites the text. It is set for every row because
        // one field serves them all: the "m" of one row would otherwise decide the next.
        m_edit.SetQuantity(domain::Quantity(1.0, c.unit));
        EXPECT_EQ(Accepts(m_edit, QString::fromUtf8(c.text)), c.accepted) << c.type << " " << c.text << " " << c.unit;
    }
    m_edit.SetType(NumberEdit::Real, false);
    EXPECT_TRUE(Accepts(m_edit, QStringLiteral("1") + kNoBreakSpace + QStringLiteral("234.5")));
}

TEST_F(NumberEditTest, NewEditorIsRealWithoutButtonsAndShowsTypedLettersItDoesNotRead)
{
    EXPECT_EQ(m_edit.GetType(), NumberEdit::Real);
    EXPECT_FALSE(m_edit.IsFixedType());
    EXPECT_EQ(m_edit.GetDecimals(), -1);
    EXPECT_EQ(m_edit.buttonSymbols(), QAbstractSpinBox::NoButtons);
    // The keys go in one by one, and the x stays in the text although it makes the whole
    // unreadable.
    QTest::keyClicks(&m_edit, QStringLiteral("-1x2,5"));
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("-1x2,5"));
    EXPECT_EQ(m_edit.GetValue(), std::nullopt);
    EXPECT_FALSE(m_edit.IsAcceptableText());
    m_edit.SetType(NumberEdit::NonNegativeReal, false);
    EXPECT_EQ(m_edit.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
}

TEST_F(NumberEditTest, GroupedNumbersReadWithEitherSeparatorInEveryLocale)
{
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)}) {
        // Left at German when the loop ends; TearDown puts the default back.
        QLocale::setDefault(locale);
        m_edit.lineEdit()->setText(QStringLiteral("-1 234,5"));
        EXPECT_EQ(m_edit.GetValue(), -1234.5) << locale.name().toStdString();
        m_edit.lineEdit()->setText(QStringLiteral("1") + kNoBreakSpace + QStringLiteral("234.5"));
        EXPECT_EQ(m_edit.GetValue(), 1234.5) << locale.name().toStdString();
    }
}

TEST_F(NumberEditTest, TextsThatAreNoNumberGiveNoValue)
{
    // The text "m3" contains a digit, but a number has to come first, so the 3 is not read as a
    // value.
    for (const char* text : {"", "-", ",", "m3"}) {
        m_edit.lineEdit()->setText(QString::fromUtf8(text));
        EXPECT_FALSE(m_edit.GetValue().has_value()) << text;
        EXPECT_FALSE(m_edit.GetPercentage().has_value()) << text;
        EXPECT_FALSE(m_edit.GetInteger().has_value()) << text;
        // GetQuantity returns no optional; an invalid quantity stands for no value.
        EXPECT_FALSE(m_edit.GetQuantity().IsValid()) << text;
    }
    // Gives clear() something to remove, which shows that the value comes from the text and is not
    // remembered.
    m_edit.SetValue(3.0);
    m_edit.clear();
    EXPECT_FALSE(m_edit.GetValue().has_value());
    EXPECT_FALSE(m_edit.GetQuantity().IsValid());
}

TEST_F(NumberEditTest, IntegersRoundHalvesAwayFromZeroAndBeyondIntAreNone)
{
    const struct {
        const char* text;
        // A number outside the range of int gives no value; it is neither clamped nor wrapped.
        std::optional<int> expected;
    } cases[] = {{"2.5", 3}, {"-2.5", -3}, {"2.4", 2}, {"99999999999", std::nullopt}};
    for (const auto& c : cases) {
        m_edit.lineEdit()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(m_edit.GetInteger(), c.expected) << c.text;
    }
}

TEST_F(NumberEditTest, PercentagesReadWithOrWithoutSignAndStepByOnePercent)
{
    m_edit.SetType(NumberEdit::Percentage, true);
    for (const char* text : {"50", "50%", "50 %"}) {
        m_edit.lineEdit()->setText(QString::fromUtf8(text));
        // The getter gives a fraction, so 50 reads as 0.5 whether or not the sign is there.
        EXPECT_EQ(m_edit.GetPercentage(), 0.5) << text;
    }
    m_edit.lineEdit()->setText(QStringLiteral("12.5 %"));
    EXPECT_EQ(m_edit.GetPercentage(), 0.125);
    // The fraction 0.125 is 12.5 percent; with no project the field shows no decimals, so it is
    // written as 13%.
    m_edit.SetPercentage(0.125);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("13%"));
    QTest::keyClick(&m_edit, Qt::Key_Up);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("14%"));
}

TEST_F(NumberEditTest, NonNegativeStepsStopAtZero)
{
    m_edit.SetType(NumberEdit::NonNegativeInteger, true);
    m_edit.SetInteger(0);
    m_edit.stepBy(-1);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("0"));
    m_edit.clear();
    // An empty field steps as if it held 0.
    m_edit.stepBy(1);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("1"));
    // The keys step whatever the text, also below zero for a signed kind.
    m_edit.SetType(NumberEdit::Real, true);
    m_edit.clear();
    QTest::keyClick(&m_edit, Qt::Key_Down);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("-1"));

    m_edit.SetType(NumberEdit::NonNegativeReal, true);
    // Without this the field would show no decimals and the half in 0.5 would be lost in the text.
    m_edit.SetDecimals(1);
    m_edit.SetValue(0.5);
    // A step to -0.5 is dropped as a whole: the field keeps 0.5 and is not set to 0.
    m_edit.stepBy(-1);
    EXPECT_EQ(m_edit.GetValue(), 0.5);
    m_edit.stepBy(1);
    EXPECT_EQ(m_edit.GetValue(), 1.5);
}

TEST_F(NumberEditTest, QuantitiesKeepTheirUnitWhenStepped)
{
    m_edit.SetDecimals(1);
    m_edit.SetQuantity(domain::Quantity(12.0, "m3"));
    EXPECT_EQ(m_edit.GetType(), NumberEdit::Quantity);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("12.0 m3"));
    m_edit.stepBy(1);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("13.0 m3"));
    const struct {
        const char* text;
        double value;
        const char* unit;
    } cases[] = {{"12m3", 12, "m3"}, {"12 m³", 12, "m³"}, {"5 t / h", 5, "t/h"}, {"7", 7, ""}};
    for (const auto& c : cases) {
        m_edit.lineEdit()->setText(QString::fromUtf8(c.text));
        const domain::Quantity quantity = m_edit.GetQuantity();
        EXPECT_TRUE(quantity.IsValid()) << c.text;
        EXPECT_EQ(quantity.GetValue(), c.value) << c.text;
        EXPECT_EQ(quantity.GetUnit(), c.unit) << c.text;
    }
    m_edit.SetValue(2.0, QStringLiteral("t"));
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("2.0 t"));
}

TEST_F(NumberEditTest, SettersRetypeOnlyAnEditorWhoseTypeIsNotFixed)
{
    // With a fixed type both setters below leave the kind alone, so a minus sign stays refused.
    m_edit.SetType(NumberEdit::NonNegativeQuantity, true);
    m_edit.SetQuantity(domain::Quantity(3.0, "m3"));
    EXPECT_EQ(m_edit.GetType(), NumberEdit::NonNegativeQuantity);
    EXPECT_FALSE(Accepts(m_edit, QStringLiteral("-3 m3")));
    m_edit.SetValue(4.0);
    EXPECT_EQ(m_edit.GetType(), NumberEdit::NonNegativeQuantity);

    m_edit.SetType(NumberEdit::NonNegativeReal, false);
    // The type is not fixed here, so SetValue makes the field a signed Real and -4 becomes
    // acceptable.
    m_edit.SetValue(4.0);
    EXPECT_EQ(m_edit.GetType(), NumberEdit::Real);
    EXPECT_TRUE(Accepts(m_edit, QStringLiteral("-4")));
    // A step of a non-negative kind writes through the signed setter of that kind.
    m_edit.lineEdit()->setText(QStringLiteral("4"));
    m_edit.SetType(NumberEdit::NonNegativeInteger, false);
    m_edit.stepBy(1);
    EXPECT_EQ(m_edit.GetType(), NumberEdit::Integer);
    // SetType also takes a plain number; 5 is the value of NonNegativeInteger.
    m_edit.SetType(5, true);
    EXPECT_EQ(m_edit.GetType(), NumberEdit::NonNegativeInteger);
    // No type filters the keys: the field shows what is typed, whatever the type.
    for (int step = 0; step < 20; ++step) {
        // Set again in each round, because the step that follows moves the field to the signed
        // kind.
        m_edit.SetType(NumberEdit::NonNegativeReal, false);
        m_edit.stepBy(1);
    }
    m_edit.lineEdit()->clear();
    // The last character is the letter O, not a zero.
    QTest::keyClicks(&m_edit, QStringLiteral("-2O"));
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("-2O"));
}

TEST_F(NumberEditTest, ValuesWithoutAProjectShowNoDecimals)
{
    m_edit.SetValue(2.0);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("2"));
    m_edit.SetInteger(-7);
    EXPECT_EQ(m_edit.GetText(), QStringLiteral("-7"));
    EXPECT_EQ(m_edit.GetType(), NumberEdit::Integer);
}

class NumberEditWithProjectTest : public test::GuiTest {};

TEST_F(NumberEditWithProjectTest, DecimalsMinusOneAreTheProjectsDecimalPlaces)
{
    // Stored before the field is built and filled, so the text is written with two decimals from
    // the start.
    SetProjectSetting("decimalPlaces", 2);
    NumberEdit edit;
    edit.SetValue(2.0);
    EXPECT_EQ(edit.GetText(), QStringLiteral("2.00"));
    // A step is one whole unit whatever the decimals shown.
    edit.stepBy(1);
    EXPECT_EQ(edit.GetText(), QStringLiteral("3.00"));
}

}  // namespace
}  // namespace mw::gui
