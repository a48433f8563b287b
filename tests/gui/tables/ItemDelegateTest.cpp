/*
 * Exercises ItemDelegate on a QTableView over a small StandardItemModel: how cells look by value
 * type, which editor each type gets, how a value travels to the editor and back, and what ends an
 * edit. A test puts values in with Set and reads the resulting style options through Style. For
 * editing it either calls createEditor, setEditorData and setModelData itself, in that order, or
 * lets the view do it through Open, which is needed where closing the editor is under test. The
 * editor factory is global to the process and has to be installed before the first editor is
 * created.
 */
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/scheduling/Calendar.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/StandardItemModel.h"
#include "gui/widgets/ColorEdit.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/ItemEditorFactory.h"
#include "gui/widgets/MultiOptionComboBox.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/OptionComboBox.h"
#include "gui/widgets/SymbolEdit.h"
#include "gui/widgets/SymbolPickerWidget.h"
#include "gui/widgets/SymbolTableWidget.h"
#include "gui/widgets/TimeEdit.h"

namespace mw::gui {
namespace {

/// Shows initStyleOption's result.
class ProbeDelegate : public ItemDelegate {
public:
    using ItemDelegate::ItemDelegate;
    QStyleOptionViewItem Style(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        // The option starts enabled, so a test that finds State_Enabled cleared knows that
        // initStyleOption cleared it. The rect stays empty for the same reason: a width found
        // later was set by the delegate.
        option.state = QStyle::State_Enabled;
        initStyleOption(&option, index);
        return option;
    }
};

// A view over three rows and two columns of empty cells. Valid rows are 0 to 2 and valid columns 0
// and 1; Cell gives an invalid index for anything else, so a test that needs more cells must
// insert them first.
class ItemDelegateTest : public ::testing::Test {
protected:
    ItemDelegateTest()
    {
        // Qt takes ownership of the factory and deletes the one set before, so a new one for each
        // test does not pile up.
        QItemEditorFactory::setDefaultFactory(new ItemEditorFactory);
        m_model.insertRows(0, 3);
        m_model.insertColumns(0, 2);
        m_view.setModel(&m_model);
        // The view does not take ownership of a delegate; this one lives as long as the view
        // because it was created as its child.
        m_view.setItemDelegate(m_delegate);
        m_view.resize(400, 300);
    }

    QModelIndex Cell(int row, int column) const { return m_model.index(row, column); }
    void Set(int row, int column, const QVariant& value) { m_model.setData(Cell(row, column), value); }
    // Opens the cell's editor the way a user's edit does, so that the view owns it and handles its
    // closing. The result is null when the delegate gives no editor, which is why callers check
    // the cast before they use it.
    QWidget* Open(int row, int column)
    {
        m_view.show();
        m_view.setCurrentIndex(Cell(row, column));
        m_view.edit(Cell(row, column));
        return m_view.indexWidget(Cell(row, column));
    }
    QStyleOptionViewItem Style(int row, int column) const { return m_delegate->Style(Cell(row, column)); }

    // The order of the members matters: the delegate needs a constructed view as its parent, and
    // the view is destroyed before the model it shows.
    StandardItemModel m_model;
    QTableView m_view;
    ProbeDelegate* m_delegate = new ProbeDelegate(&m_view);
};

// Goes through the placeholder modes. In the starting mode the last row shows the text and row 0
// does not, mode 2 brings it to row 0 as well, and mode 0 removes it even from the last row.
TEST_F(ItemDelegateTest, PlaceholderShowsInEmptyEditableCellsByMode)
{
    const QString placeholder = QStringLiteral("Enter data...");
    QStyleOptionViewItem last = Style(2, 0);
    EXPECT_EQ(last.text, placeholder);
    EXPECT_EQ(last.font.style(), QFont::StyleItalic);
    // The placeholder is drawn as disabled, which sets it apart from text that is really in the
    // cell.
    EXPECT_FALSE(last.state.testFlag(QStyle::State_Enabled));
    EXPECT_TRUE(Style(0, 0).text.isEmpty());
    m_delegate->m_placeholderMode = 2;
    EXPECT_EQ(Style(0, 0).text, placeholder);
    // An explicit item is put in the cell so that its own editable flag can be cleared; a cell
    // that cannot be edited must not invite input, even in mode 2.
    m_model.SetItem(0, 0, new StandardItem);
    m_model.GetItem(0, 0)->SetEditable(false);
    EXPECT_TRUE(Style(0, 0).text.isEmpty());
    // The delegate's own setting also counts: row 1 has no item that forbids editing, yet its
    // placeholder goes.
    m_delegate->m_editable = false;
    EXPECT_TRUE(Style(1, 0).text.isEmpty());
    m_delegate->m_placeholderMode = 0;
    // With the override dropped again, mode 0 is the only reason left for the last row to be
    // blank.
    m_delegate->m_editable.reset();
    EXPECT_TRUE(Style(2, 0).text.isEmpty());
}

// One cell per kind of value, since the delegate derives the check box, the alignment and the
// decoration from the type stored in the cell.
TEST_F(ItemDelegateTest, ShowsValuesByType)
{
    Set(0, 0, true);
    // An optional without a value is the third state, expected below as a partially checked box.
    Set(0, 1, QVariant::fromValue(std::optional<bool>()));
    Set(1, 0, 2.5);
    Set(1, 1, QStringList{QStringLiteral("a"), QStringLiteral("b")});
    Set(2, 0, QColor(Qt::red));
    const QStyleOptionViewItem check = Style(0, 0);
    EXPECT_TRUE(check.features.testFlag(QStyleOptionViewItem::HasCheckIndicator));
    // A check box cell must not claim any display text, or the view would draw "true" beside the
    // box.
    EXPECT_FALSE(check.features.testFlag(QStyleOptionViewItem::HasDisplay));
    EXPECT_TRUE(check.text.isEmpty());
    EXPECT_EQ(check.checkState, Qt::Checked);
    EXPECT_EQ(Style(0, 1).checkState, Qt::PartiallyChecked);
    // Numbers go to the right and a list to the left, both at the bottom of the cell. This holds
    // only until SetAlignment is called, which overrides the choice by type further down.
    EXPECT_EQ(Style(1, 0).displayAlignment, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(Style(1, 1).displayAlignment, Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_EQ(Style(1, 1).text, QStringLiteral("a; b"));
    const QStyleOptionViewItem swatch = Style(2, 0);
    EXPECT_TRUE(swatch.features.testFlag(QStyleOptionViewItem::HasDecoration));
    EXPECT_EQ(swatch.decorationSize, QSize(16, 16));
    // Pixel (8, 8) is in the middle of the 16 by 16 swatch, so a border around the colour would
    // not disturb the comparison.
    EXPECT_EQ(swatch.icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    m_delegate->SetAlignment(Qt::AlignCenter);
    EXPECT_EQ(Style(1, 0).displayAlignment, Qt::AlignCenter);
    // With a plain list of options an integer cell is read as a position counted from zero, so 1
    // shows "one" and not the first entry.
    m_delegate->SetOptions(QStringList{QStringLiteral("zero"), QStringLiteral("one")});
    Set(2, 1, 1);
    EXPECT_EQ(Style(2, 1).text, QStringLiteral("one"));
}

// The width kept free for the indentation is 16 pixels for each level plus 16 for the symbol:
// level 2 gives (2 + 1) * 16 = 48, level 0 gives 16. A leaf has no symbol but keeps the space, so
// that its text lines up with its siblings.
TEST_F(ItemDelegateTest, HierarchyCellsReserveTheirIndentation)
{
    Set(0, 0, QVariant::fromValue(HierarchyItem{QStringLiteral("p"), 2, true, false}));
    Set(1, 0, QVariant::fromValue(HierarchyItem{QStringLiteral("leaf"), 0, false, true}));
    const QStyleOptionViewItem parent = Style(0, 0);
    EXPECT_EQ(parent.decorationSize, QSize(48, 16));
    // The symbol sits at the right end of the reserved width, next to the text, so the indentation
    // appears to its left.
    EXPECT_EQ(parent.decorationAlignment, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(parent.icon.isNull());
    const QStyleOptionViewItem leaf = Style(1, 0);
    EXPECT_EQ(leaf.decorationSize, QSize(16, 16));
    EXPECT_TRUE(leaf.icon.isNull());
    EXPECT_EQ(leaf.text, QStringLiteral("leaf"));
}

TEST_F(ItemDelegateTest, AnObjectThatIsGoneShowsTheIconOfItsOnlyClass)
{
    ObjectItem item;
    // A random id matches no object, so the delegate can take nothing from an object and has only
    // the item's class id to go by.
    item.objectId = ToUuid(QUuid::createUuid());
    Set(0, 0, QVariant::fromValue(item));
    EXPECT_FALSE(Style(0, 0).features.testFlag(QStyleOptionViewItem::HasDecoration));
    item.classId = domain::Calendar::GetStaticClassId();
    Set(0, 0, QVariant::fromValue(item));
    const QStyleOptionViewItem option = Style(0, 0);
    EXPECT_TRUE(option.features.testFlag(QStyleOptionViewItem::HasDecoration));
    // Equal cache keys mean that both icons share the same data, which is a stricter check than
    // comparing what they look like.
    EXPECT_EQ(option.icon.cacheKey(), GetClassIcon(item.classId, true).cacheKey());
    m_delegate->SetNoneText("(None)");
    // The text for "no object" is used for a null object, which is a different case from the id
    // above that leads nowhere.
    EXPECT_EQ(m_delegate->displayText(MakeObjectItemVariant(static_cast<const domain::Object*>(nullptr)), QLocale()),
              QStringLiteral("(None)"));
}

TEST_F(ItemDelegateTest, WordWrapWrapsAtTheColumnWidth)
{
    Set(0, 0, QStringLiteral("a long text"));
    m_view.setColumnWidth(0, 37);
    EXPECT_FALSE(Style(0, 0).features.testFlag(QStyleOptionViewItem::WrapText));
    // The second call sets what is already set and must not emit again, since each sizeHintChanged
    // makes the view lay out its items anew. Two calls therefore give one signal.
    QSignalSpy sizeHint(m_delegate, &QAbstractItemDelegate::sizeHintChanged);
    m_delegate->SetWordWrap(true, Cell(0, 0));
    m_delegate->SetWordWrap(true, Cell(0, 0));
    EXPECT_EQ(sizeHint.count(), 1);
    const QStyleOptionViewItem option = Style(0, 0);
    EXPECT_TRUE(option.features.testFlag(QStyleOptionViewItem::WrapText));
    // The option came in with an empty rect, so the 37 was filled in from the column. Wrapped text
    // needs this width to work out its height.
    EXPECT_EQ(option.rect.width(), 37);
}

// Sends events straight to editorEvent, with the option filled in as the view would do it, and
// follows one cell from unset to true to false.
TEST_F(ItemDelegateTest, CheckBoxesToggleOnReleaseInsideAndOnSpace)
{
    Set(0, 0, QVariant::fromValue(std::optional<bool>()));
    m_view.show();
    const QRect cell = m_view.visualRect(Cell(0, 0));
    // Asking the delegate for the box keeps the test independent of the style's metrics. The
    // assertion after it matters because clicks aimed at a box outside the cell would prove
    // nothing.
    const QRect box = m_delegate->GetCheckRect(cell, Cell(0, 0));
    ASSERT_TRUE(cell.contains(box));
    QStyleOptionViewItem option;
    option.rect = cell;
    option.state = QStyle::State_Enabled;
    // Positions are in viewport coordinates, like the cell rect in the option; the event also
    // needs the global position, hence the mapping.
    const auto mouse = [&](QEvent::Type type, QPoint point) {
        QMouseEvent event(type, point, m_view.viewport()->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        return m_delegate->editorEvent(&event, &m_model, option, Cell(0, 0));
    };
    // A release near the right edge is inside the cell but outside the box, so it is left
    // unhandled and the cell can still be clicked to select it.
    EXPECT_FALSE(mouse(QEvent::MouseButtonRelease, QPoint(cell.right() - 2, box.center().y())));
    EXPECT_TRUE(mouse(QEvent::MouseButtonPress, box.center()));
    // The press is consumed but changes nothing: the cell still holds the optional and not a bool.
    // Toggling on both press and release would cancel itself out.
    EXPECT_EQ(m_model.data(Cell(0, 0)).userType(), qMetaTypeId<std::optional<bool>>());
    EXPECT_TRUE(mouse(QEvent::MouseButtonRelease, box.center()));
    // Toggling an unset value gives true, and the space key then takes true to false.
    EXPECT_EQ(m_model.data(Cell(0, 0)), QVariant(true));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(m_delegate->editorEvent(&space, &m_model, option, Cell(0, 0)));
    EXPECT_EQ(m_model.data(Cell(0, 0)), QVariant(false));
    // A receiver of Toggled decides instead of the model.
    QList<bool> toggled;
    // The slot gets the state the cell would change to: the cell holds false, so it is called with
    // true. Its return value becomes the result of editorEvent, and the model keeps false.
    QObject::connect(m_delegate, &ItemDelegate::Toggled, [&toggled](const QModelIndex&, bool on) {
        toggled.append(on);
        return false;
    });
    EXPECT_FALSE(m_delegate->editorEvent(&space, &m_model, option, Cell(0, 0)));
    EXPECT_EQ(toggled, QList<bool>{true});
    EXPECT_EQ(m_model.data(Cell(0, 0)), QVariant(false));
    option.state = QStyle::State_None;
    EXPECT_FALSE(m_delegate->editorEvent(&space, &m_model, option, Cell(0, 0)));
}

// Sets one value after another in the same cell and compares the class of the editor by its exact
// name, so a base class or a subclass does not pass for the expected one. Bool values get no
// editor because their check box is toggled in place, and a type the delegate does not know, such
// as QPointF, gets none either.
TEST_F(ItemDelegateTest, EditorChoicePerValueType)
{
    struct Case {
        QVariant value;
        const char* className;  // null: no editor
    };
    const Case cases[] = {
        {QVariant(true), nullptr},
        {QVariant::fromValue(std::optional<bool>(false)), nullptr},
        {QVariant(3), "mw::gui::NumberEdit"},
        {QVariant(2.5), "mw::gui::NumberEdit"},
        {QVariant::fromValue(NumberItem{1.0, 0, 2, false, {}, {}, {}}), "mw::gui::NumberEdit"},
        {QVariant(QStringLiteral("x")), "QLineEdit"},
        {QVariant(QStringList{QStringLiteral("x")}), "QLineEdit"},
        {QVariant::fromValue(HierarchyItem{QStringLiteral("h"), 1, false, true}), "QLineEdit"},
        {QVariant(QFont()), "mw::gui::HackFontComboBox"},
        {QVariant(QColor(Qt::blue)), "mw::gui::ColorEdit"},
        {QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC)), "mw::gui::DateTimeEdit"},
        {QVariant::fromValue(WorkDateItem{}), "mw::gui::DateTimeEdit"},
        {QVariant::fromValue(date::TimeDuration()), "mw::gui::DurationEdit"},
        {QVariant::fromValue(WorkTimeDurationItem{}), "mw::gui::DurationEdit"},
        {QVariant::fromValue(TimeItem{}), "mw::gui::TimeEdit"},
        {QVariant::fromValue(MultiOptionItem{{}, {{1, QStringLiteral("a")}}, {}}), "mw::gui::MultiOptionComboBox"},
        {QVariant::fromValue(OptionItem{1, {{1, QStringLiteral("a")}}, 0, {}}), "mw::gui::OptionComboBox"},
        {QVariant(QPointF(1, 2)), nullptr},
    };
    for (const Case& c : cases) {
        Set(0, 0, c.value);
        QWidget parent;
        // The editor is declared after its parent and so is deleted first, which takes it out of
        // the parent's children. In the other order it would be deleted twice.
        std::unique_ptr<QWidget> editor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 0)));
        if (c.className == nullptr) {
            EXPECT_EQ(editor, nullptr) << c.value.typeName();
            continue;
        }
        ASSERT_NE(editor, nullptr) << c.value.typeName();
        EXPECT_STREQ(editor->metaObject()->className(), c.className) << c.value.typeName();
    }
    // Text normally opens a QLineEdit, as the table above shows, so the null result here comes
    // from m_editable alone.
    m_delegate->m_editable = false;
    Set(0, 0, QStringLiteral("x"));
    QWidget parent;
    EXPECT_EQ(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 0)), nullptr);
}

TEST_F(ItemDelegateTest, NumericEditorsAreRightAlignedAndTakeTheCellFont)
{
    QFont font(QStringLiteral("DejaVu Sans"), 17);
    Set(0, 0, 2.5);
    // The font is kept under its own role beside the number. An editor in another size than the
    // cell would make the text jump when the edit starts.
    m_model.setData(Cell(0, 0), font, Qt::FontRole);
    QWidget parent;
    std::unique_ptr<QWidget> editor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 0)));
    auto* numberEdit = qobject_cast<NumberEdit*>(editor.get());
    ASSERT_NE(numberEdit, nullptr);
    // Only the horizontal part is compared, because the line edit's alignment also carries a
    // vertical flag.
    EXPECT_EQ(numberEdit->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(editor->font().pointSize(), 17);
    // For a text cell the options are suggestions: the user gets a line edit with a completer and
    // can still type something else. The prefix "S" leaves "Sand" as the match.
    m_delegate->SetOptions(QStringList{QStringLiteral("Rock"), QStringLiteral("Sand")});
    Set(1, 0, QStringLiteral("R"));
    std::unique_ptr<QWidget> lineEditor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(1, 0)));
    auto* lineEdit = qobject_cast<QLineEdit*>(lineEditor.get());
    ASSERT_NE(lineEdit, nullptr);
    ASSERT_NE(lineEdit->completer(), nullptr);
    lineEdit->completer()->setCompletionPrefix(QStringLiteral("S"));
    EXPECT_EQ(lineEdit->completer()->currentCompletion(), QStringLiteral("Sand"));
}

// Takes a list, a tree item and a font through load, change and store. Each is edited in a simple
// editor that cannot hold the whole value, so the delegate has to rebuild the cell's type from the
// text.
TEST_F(ItemDelegateTest, TextTypesRoundTripThroughTheirEditors)
{
    Set(0, 0, QStringList{QStringLiteral("a"), QStringLiteral("b")});
    Set(0, 1, QVariant::fromValue(HierarchyItem{QStringLiteral("old"), 2, true, false}));
    Set(1, 0, QFont(QStringLiteral("DejaVu Sans"), 30));
    QWidget parent;
    std::unique_ptr<QWidget> listEditor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 0)));
    m_delegate->setEditorData(listEditor.get(), Cell(0, 0));
    auto* listEdit = qobject_cast<QLineEdit*>(listEditor.get());
    EXPECT_EQ(listEdit->text(), QStringLiteral("a; b"));
    // Loading selects the whole text, so that typing replaces it; m_selectAll turns this off.
    EXPECT_EQ(listEdit->selectedText(), QStringLiteral("a; b"));
    listEdit->setText(QStringLiteral("c; d"));
    m_delegate->setModelData(listEditor.get(), &m_model, Cell(0, 0));
    // The text is split at the same separator that joined it, so "c; d" comes back as two entries
    // and not as one string.
    EXPECT_EQ(m_model.data(Cell(0, 0)).toStringList(), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));

    std::unique_ptr<QWidget> treeEditor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 1)));
    m_delegate->setEditorData(treeEditor.get(), Cell(0, 1));
    auto* treeEdit = qobject_cast<QLineEdit*>(treeEditor.get());
    EXPECT_EQ(treeEdit->text(), QStringLiteral("old"));
    treeEdit->setText(QStringLiteral("new"));
    m_delegate->setModelData(treeEditor.get(), &m_model, Cell(0, 1));
    // Only the text is new. The level and the two flags are taken over from the cell, otherwise
    // renaming a row would move it in the tree.
    EXPECT_EQ(m_model.data(Cell(0, 1)).value<HierarchyItem>(), (HierarchyItem{QStringLiteral("new"), 2, true, false}));

    std::unique_ptr<QWidget> fontEditor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(1, 0)));
    m_delegate->setEditorData(fontEditor.get(), Cell(1, 0));
    m_delegate->setModelData(fontEditor.get(), &m_model, Cell(1, 0));
    const QVariant family = m_model.data(Cell(1, 0));
    // A font cell holds a QFont before the edit and the plain family name after it, so the size of
    // 30 does not survive. Readers of such a cell must accept both types.
    EXPECT_EQ(family.userType(), QMetaType::QString);
    EXPECT_EQ(family.toString(), QFont(QStringLiteral("DejaVu Sans")).family());

    // Bool cells have no editor to load.
    Set(1, 1, true);
    // The editor passed in is only a widget to call with; it is the bool in the cell that makes
    // the delegate throw.
    EXPECT_THROW(m_delegate->setEditorData(listEditor.get(), Cell(1, 1)), std::runtime_error);
}

TEST_F(ItemDelegateTest, TextFromAnEditorOfAnotherTypeIsReadAsTheCellReadsTypedText)
{
    // A number cell given a text editor's value: text it reads, or the cell kept, never emptied.
    struct Case {
        const char* typed;
        QVariant expected;
    };
    const Case cases[] = {{"2.5", QVariant(2.5)}, {"Cut", QVariant(1.5)}};
    QWidget parent;
    for (const Case& c : cases) {
        // The cell is reset for each case. Without this, "Cut" would find the 2.5 of the first
        // case and the kept value would not be 1.5.
        Set(0, 0, 1.5);
        QLineEdit editor(&parent);
        editor.setText(QString::fromUtf8(c.typed));
        m_delegate->setModelData(&editor, &m_model, Cell(0, 0));
        EXPECT_EQ(m_model.data(Cell(0, 0)), c.expected) << c.typed;
    }
}

// Opens the editor through the view, since committing and closing are signals that the view has to
// act on.
TEST_F(ItemDelegateTest, ChoosingAFontEndsTheEditAtOnce)
{
    Set(0, 0, QFont(QStringLiteral("DejaVu Sans")));
    auto* fontBox = qobject_cast<HackFontComboBox*>(Open(0, 0));
    ASSERT_NE(fontBox, nullptr);
    ASSERT_GT(fontBox->count(), 1);
    QSignalSpy closed(m_delegate, &QAbstractItemDelegate::closeEditor);
    // Picks an entry other than the current one, so that the model's value shows that the choice
    // was stored.
    const int other = fontBox->currentIndex() == 0 ? 1 : 0;
    fontBox->setCurrentIndex(other);
    // Changing the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the test emits it itself.
    Q_EMIT fontBox->activated(other);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(m_model.data(Cell(0, 0)).toString(), fontBox->itemText(other));
}

TEST_F(ItemDelegateTest, WithoutSelectAllTheTextOpensUnselected)
{
    m_delegate->m_selectAll = false;
    Set(0, 0, QStringLiteral("text"));
    auto* lineEdit = qobject_cast<QLineEdit*>(Open(0, 0));
    ASSERT_NE(lineEdit, nullptr);
    // Lets pending events run before the check, so that a selection made late by the view or the
    // editor would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(lineEdit->text(), QStringLiteral("text"));
    EXPECT_FALSE(lineEdit->hasSelectedText());
}

// Each key stores the text, closes the editor and reports a direction; Shift reverses it. Shift
// with Tab arrives from Qt as Key_Backtab, hence that pair in the table.
TEST_F(ItemDelegateTest, KeysCommitCloseAndTellWhereToGo)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        ItemDelegate::EndEditHint hint;
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, ItemDelegate::NEXT_COLUMN},
        {Qt::Key_Backtab, Qt::ShiftModifier, ItemDelegate::PREVIOUS_COLUMN},
        {Qt::Key_Return, Qt::NoModifier, ItemDelegate::NEXT_ROW},
        {Qt::Key_Enter, Qt::ShiftModifier, ItemDelegate::PREVIOUS_ROW},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The old value is put back and the typed text is numbered, "typed 1" to "typed 4", so no
        // case can pass on what an earlier one left in the cell.
        Set(1, 1, QStringLiteral("before"));
        QSignalSpy closed(m_delegate, &ItemDelegate::EditorClosed);
        auto* lineEdit = qobject_cast<QLineEdit*>(Open(1, 1));
        ASSERT_NE(lineEdit, nullptr);
        const QString typed = QStringLiteral("typed %1").arg(++n);
        lineEdit->setText(typed);
        QTest::keyClick(lineEdit, c.key, c.modifiers);
        EXPECT_EQ(m_model.data(Cell(1, 1)).toString(), typed);
        ASSERT_EQ(closed.count(), 1);
        EXPECT_EQ(closed.at(0).at(0).value<ItemDelegate::EndEditHint>(), c.hint);
        // The delegate only reports where to go. Moving the current cell is up to the receiver of
        // EditorClosed, and none is connected here.
        EXPECT_EQ(m_view.currentIndex(), Cell(1, 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_view.indexWidget(Cell(1, 1)), nullptr);
    }
}

/// The program's window installs the editor factory; the bare test window does not.
class ItemDelegateProjectTest : public test::GuiTest {
protected:
    ItemDelegateProjectTest() { QItemEditorFactory::setDefaultFactory(new ItemEditorFactory); }
};

// The calendar is part of the value, as the duration is counted in its working time. The cell
// holds only a pointer to it, so the calendar has to outlive the model.
TEST_F(ItemDelegateProjectTest, WorkTimeDurationKeepsItsCalendar)
{
    const domain::Calendar& calendar = MakeCalendar(8, 16, 8, 40, 160, 1920);
    {
        StandardItemModel model;
        QTableView view;
        view.setModel(&model);
        ItemDelegate delegate(&view);
        const date::TimeDuration day(boost::posix_time::hours(8));
        model.insertRows(0, 1);
        model.insertColumns(0, 1);
        model.setData(model.index(0, 0), QVariant::fromValue(WorkTimeDurationItem{day, &calendar}));
        // The second round loads what the first one stored. A calendar lost on the way into the
        // model would show up there, even if the first load was right.
        for (int edit = 0; edit < 2; ++edit) {
            QWidget parent;
            std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
            delegate.setEditorData(editor.get(), model.index(0, 0));
            EXPECT_EQ(qobject_cast<DurationEdit*>(editor.get())->GetCalendar(), &calendar);
            delegate.setModelData(editor.get(), &model, model.index(0, 0));
            const auto item = model.data(model.index(0, 0)).value<WorkTimeDurationItem>();
            EXPECT_EQ(item.calendar, &calendar);
            EXPECT_EQ(item.duration, day);
        }
    }
}

// A cut drops the fraction on both sides of zero: 2.6 opens as 2 and -2.6 as -2. Rounding would
// give 3 and -3, and rounding down would give -3 for the negative number.
TEST_F(ItemDelegateTest, WholeNumberItemsOpenCutTowardZero)
{
    for (const double x : {2.6, -2.6}) {
        Set(0, 0, QVariant::fromValue(NumberItem{x, 4, 0, false, {}, {}, {}}));
        QWidget parent;
        std::unique_ptr<QWidget> editor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 0)));
        m_delegate->setEditorData(editor.get(), Cell(0, 0));
        EXPECT_EQ(qobject_cast<NumberEdit*>(editor.get())->GetInteger(), std::optional<int>(x > 0 ? 2 : -2));
    }
}

TEST_F(ItemDelegateTest, OptionCellsRoundTripThroughTheOptionComboBox)
{
    // The values have a gap, so a value cannot be mistaken for a position: "Both" has the value 5
    // but is the third entry.
    const OptionItem::StringMap options{{1, QStringLiteral("Cut")}, {2, QStringLiteral("Fill")}, {5, QStringLiteral("Both")}};
    // The value is chosen (kind 0) or the text is (kind 1).
    Set(0, 0, QVariant::fromValue(OptionItem{2, options, 0, {}}));
    // The value 0 is not among the options, so the editor can find "Both" only through the text.
    Set(1, 0, QVariant::fromValue(OptionItem{0, options, 1, QStringLiteral("Both")}));
    QWidget parent;
    std::unique_ptr<QWidget> editor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(0, 0)));
    auto* box = qobject_cast<OptionComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    m_delegate->setEditorData(box, Cell(0, 0));
    EXPECT_EQ(box->GetCurrentValue(), 2);
    box->SetCurrentValue(5);
    m_delegate->setModelData(box, &m_model, Cell(0, 0));
    const auto chosen = m_model.data(Cell(0, 0)).value<OptionItem>();
    EXPECT_EQ(chosen.value, 5);
    // The options travel with the cell's value and must come back whole, or the next edit would
    // open an empty list.
    EXPECT_EQ(chosen.options, options);

    std::unique_ptr<QWidget> textEditor(m_delegate->createEditor(&parent, QStyleOptionViewItem(), Cell(1, 0)));
    auto* textBox = qobject_cast<OptionComboBox*>(textEditor.get());
    ASSERT_NE(textBox, nullptr);
    m_delegate->setEditorData(textBox, Cell(1, 0));
    EXPECT_EQ(textBox->currentText(), QStringLiteral("Both"));
    textBox->SetCurrentValue(1);
    m_delegate->setModelData(textBox, &m_model, Cell(1, 0));
    // The box was set by value, but a cell of this kind gets the entry's text back: 1 is stored as
    // "Cut".
    EXPECT_EQ(m_model.data(Cell(1, 0)).value<OptionItem>().text, QStringLiteral("Cut"));

    // Choosing an entry ends the edit at once.
    auto* opened = qobject_cast<OptionComboBox*>(Open(0, 0));
    ASSERT_NE(opened, nullptr);
    QSignalSpy closed(m_delegate, &QAbstractItemDelegate::closeEditor);
    opened->SetCurrentValue(1);
    // The cell held 5 until now, so the 1 found below was stored by this signal without any
    // further key or click.
    Q_EMIT opened->activated(opened->currentIndex());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(m_model.data(Cell(0, 0)).value<OptionItem>().value, 1);
}

TEST_F(ItemDelegateTest, PickingASymbolEndsTheEditAtOnce)
{
    // Recent symbols are remembered in the settings and would change what a fresh picker shows
    // first, so the click below needs them gone.
    QSettings().remove(QStringLiteral("recentSymbols"));
    const char32_t star = 0x2605;
    Set(0, 0, QVariant::fromValue(SymbolItem{QString::fromUcs4(&star, 1)}));
    auto* edit = qobject_cast<SymbolEdit*>(Open(0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetSymbol(), QString::fromUcs4(&star, 1));
    QSignalSpy closed(m_delegate, &QAbstractItemDelegate::closeEditor);
    edit->showPopup();
    ASSERT_NE(edit->GetPopup(), nullptr);
    // The first cell of a fresh picker: U+25A0.
    QTest::mouseClick(edit->GetPopup()->GetTable().viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(m_model.data(Cell(0, 0)).toString(), QString(QChar(0x25A0)));
    // Deletes the closed editor and its popup now, while the view still exists, instead of leaving
    // that to a later event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pick may have been remembered as a recent symbol; it must not reach other tests.
    QSettings().remove(QStringLiteral("recentSymbols"));
}

}  // namespace
}  // namespace mw::gui
