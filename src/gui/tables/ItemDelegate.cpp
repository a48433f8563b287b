/*
 * Paints, measures, toggles and edits the cells of a table or tree according to the metatype of
 * their edit-role value. GetValueType settles that type, and initStyleOption, createEditor,
 * setEditorData and WriteEditorValue branch on it, so a new cell type usually needs a branch in
 * several of them. An edit runs from createEditor through setEditorData to commitData, which
 * brings the view to setModelData. What must be known between these steps is kept in dynamic
 * properties on the editor widget, not in the delegate, because one delegate serves many cells.
 * Measuring goes through sizeHint, which reuses earlier results while a SizeHintBatch lives on the
 * same thread.
 */
#include "gui/tables/ItemDelegate.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_map>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCompleter>
#include <QHelpEvent>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <boost/numeric/conversion/cast.hpp>

#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ValueText.h"
#include "gui/widgets/ColorEdit.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/MultiOptionComboBox.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "gui/widgets/OptionComboBox.h"
#include "gui/widgets/SymbolEdit.h"
#include "gui/widgets/TimeEdit.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The editor's property that holds the cell it was opened on.
constexpr char kEditedCellProperty[] = "mwEditedCell";
/// The editor's properties that hold what it showed when its cell's value was loaded, and
/// whether the user has picked a choice in it since.
constexpr char kLoadedStateProperty[] = "mwLoadedState";
constexpr char kPickedProperty[] = "mwPicked";
/// Set on the editor when a hand-back of it was refused.
constexpr char kRefusedProperty[] = "mwRefused";

/// Whether the view that the editor was opened in has let it go. A view lets go of an editor
/// before it hides it, and takes only its own delegate off as the editor's filter: a column's
/// delegate still sees the focus the editor loses then.
bool IsLetGo(const QWidget& editor)
{
    // An editor without the recorded cell, one that createEditor did not mark, counts as still
    // held, so eventFilter treats it in the ordinary way.
    const QVariant cell = editor.property(kEditedCellProperty);
    if (!cell.isValid()) {
        return false;
    }
    // An item view parents its editors to its viewport, so the view is two steps up. The stored
    // index is persistent: once its row is removed it turns invalid, indexWidget returns null for
    // it, and the editor counts as let go. If the two steps do not lead to an item view, the
    // answer is false.
    const QWidget* viewport = editor.parentWidget();
    const auto* view = viewport != nullptr ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    return view != nullptr && view->indexWidget(cell.value<QPersistentModelIndex>()) != &editor;
}

// An exact test by metatype id. A value that merely converts to T does not match, unlike the
// canConvert test in GetOptions.
template <class T>
bool Is(int type)
{
    return type == qMetaTypeId<T>();
}

// Both kinds are drawn as a check box and toggled in place by editorEvent. The optional one adds a
// third, partially checked state for "not set".
bool IsBoolValueType(int type)
{
    return type == QMetaType::Bool || Is<std::optional<bool>>(type);
}

// Editor calls go through Load and Read with a generic lambda whose return type names the
// member; the assertion turns a member that an editor lacks into a compile error at the call.
template <class Edit, class Call>
void Load(Edit& edit, Call&& call)
{
    static_assert(std::is_invocable_v<Call, Edit&>, "missing editor member");
    call(edit);
}

// The result is wrapped once more when R is itself an optional. Then the outer level is filled
// even if the inner one is empty, so an emptied number edit reaches the callers as "no number" and
// not as "cannot tell yet", and they can clear the cell.
template <class R, class Edit, class Call>
std::optional<R> Read(Edit& edit, Call&& call)
{
    static_assert(std::is_invocable_v<Call, Edit&>, "missing editor member");
    return R(call(edit));
}

// Finds the inner text field through which typed text is read, restored and checked for changes. A
// combo box that is not editable has no line edit and gives null. The line edit of a spin box is
// protected in Qt, so it is looked up as a child widget.
QLineEdit* FindTextField(QWidget* editor)
{
    if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
        return lineEdit;
    }
    if (auto* comboBox = qobject_cast<QComboBox*>(editor)) {
        return comboBox->lineEdit();
    }
    if (qobject_cast<QAbstractSpinBox*>(editor) != nullptr) {
        return editor->findChild<QLineEdit*>();
    }
    return nullptr;
}

/// What the editor shows: the text of its text field, else the value of its user property.
QVariant GetEditorState(const QWidget& editor)
{
    if (const QLineEdit* field = FindTextField(const_cast<QWidget*>(&editor))) {
        return field->text();
    }
    // An editor with neither a text field nor a user property yields an invalid value. Storing
    // that as the loaded state leaves the property unset, and IsEditorChanged then reports the
    // editor as changed.
    const QMetaProperty user = editor.metaObject()->userProperty();
    return user.isValid() ? user.read(&editor) : QVariant();
}

/// The family of the font box: its text when that is its current font's family, else the
/// first entry that equals the completion, else the typed text.
QString GetFontFamily(const HackFontComboBox& comboBox)
{
    const QString text = comboBox.currentText();
    if (text == comboBox.currentFont().family()) {
        return text;
    }
    // Lets a family typed in part stand for the whole entry: with "Sans S" completed to "Sans
    // Serif", the latter is returned if the box lists it. A completion that is no entry of the box
    // is ignored.
    if (const QCompleter* completer = comboBox.completer()) {
        const QString completion = completer->currentCompletion();
        for (int i = 0; i < comboBox.count(); ++i) {
            if (comboBox.itemText(i) == completion) {
                return completion;
            }
        }
    }
    return text;
}

// Sets up the edit for the item's type and loads the number through the matching setter: 2 and 3
// as a percentage, 4 and 5 as an integer, 6 and 7 with a unit, the rest as a plain value.
// ReadNumberItem uses the same grouping, so the two switches must change together. The range check
// comes first because the type is cast to the edit's enum; an item outside 0 to 7 leaves the edit
// untouched.
void LoadNumberItem(NumberEdit& edit, const NumberItem& item)
{
    if (item.type < 0 || item.type > 7) {
        return;
    }
    edit.SetDecimals(item.decimals);
    edit.SetType(static_cast<NumberEdit::Type>(item.type), 0);
    // SetType of the number edit may also take decimals; the item's stay in force.
    edit.SetDecimals(item.decimals);
    // No number is shown as an empty field, not as 0, so that the user can tell the two apart.
    if (!item.value) {
        edit.clear();
        return;
    }
    const double x = *item.value;
    switch (item.type) {
    case 2:
    case 3: Load(edit, [x](auto& e) -> decltype(e.SetPercentage(x)) { return e.SetPercentage(x); }); break;
    case 4:
    case 5: {
        // Cuts towards zero, so 3.9 loads as 3 and -3.9 as -3. A number beyond the range of int,
        // such as 3000000000, makes numeric_cast throw instead of wrapping round to a wrong value.
        const int n = boost::numeric_cast<int>(std::trunc(x));
        Load(edit, [n](auto& e) -> decltype(e.SetInteger(n)) { return e.SetInteger(n); });
        break;
    }
    case 6:
    case 7: {
        const QString unit = item.unit;
        Load(edit, [x, &unit](auto& e) -> decltype(e.SetValue(x, unit)) { return e.SetValue(x, unit); });
        break;
    }
    default: Load(edit, [x](auto& e) -> decltype(e.SetValue(x)) { return e.SetValue(x); }); break;
    }
}

/// The item with the edit's number; empty when the edit cannot tell it yet.
std::optional<NumberItem> ReadNumberItem(NumberEdit& edit, NumberItem item)
{
    // The item comes in as a copy of the cell's own and only its number, and for types 6 and 7 its
    // unit, is replaced. Decimals and type therefore survive the edit. A type outside the listed
    // ones returns the item unchanged.
    switch (item.type) {
    case 0:
    case 1: {
        const auto value =
            Read<std::optional<double>>(edit, [](auto& e) -> decltype(e.GetValue()) { return e.GetValue(); });
        if (!value) {
            return std::nullopt;
        }
        item.value = *value;
        return item;
    }
    case 2:
    case 3: {
        const auto value =
            Read<std::optional<double>>(edit, [](auto& e) -> decltype(e.GetPercentage()) { return e.GetPercentage(); });
        if (!value) {
            return std::nullopt;
        }
        item.value = *value;
        return item;
    }
    case 4:
    case 5: {
        const auto value =
            Read<std::optional<int>>(edit, [](auto& e) -> decltype(e.GetInteger()) { return e.GetInteger(); });
        if (!value) {
            return std::nullopt;
        }
        // Widens int to double while keeping "no number" empty: 5 becomes 5.0, and a cleared field
        // becomes an empty value and not 0.
        item.value = *value ? std::optional<double>(**value) : std::nullopt;
        return item;
    }
    case 6:
    case 7: {
        const auto quantity =
            Read<domain::Quantity>(edit, [](auto& e) -> decltype(e.GetQuantity()) { return e.GetQuantity(); });
        if (!quantity) {
            return std::nullopt;
        }
        // Number and unit go together: an invalid quantity empties both, so no unit is left behind
        // without its number.
        item.value = quantity->IsValid() ? std::optional<double>(quantity->GetValue()) : std::nullopt;
        item.unit = quantity->IsValid() ? QString::fromStdString(quantity->GetUnit()) : QString();
        return item;
    }
    default: return item;
    }
}

/// Whether the editor reads its value from typed text: the number, date, duration and time
/// editors, and a plain text field on a cell of another type.
bool ReadsTypedText(const QWidget& editor, int type)
{
    if (qobject_cast<const NumberEdit*>(&editor) != nullptr || qobject_cast<const DateTimeEdit*>(&editor) != nullptr ||
        qobject_cast<const DurationEdit*>(&editor) != nullptr || qobject_cast<const TimeEdit*>(&editor) != nullptr) {
        return true;
    }
    // A string cell takes whatever is typed, and a cell of unknown type gives nothing to check the
    // text against, so neither is ever refused.
    return qobject_cast<const QLineEdit*>(&editor) != nullptr && type != QMetaType::UnknownType &&
           type != QMetaType::QString;
}

/// Refuses text that the cell cannot read, as an object box refuses a name that names
/// nothing: the editor shows what it was loaded with again and the warning says what the
/// cell takes. True when the text may be written.
bool TakeOrRefuseTypedText(QWidget& editor, const QModelIndex& index, int type)
{
    // WriteEditorValue calls this ahead of its branches and setModelData calls it again before its
    // text fallback. An editor without a text field, or one that does not read typed text, passes
    // unchecked.
    QLineEdit* field = FindTextField(&editor);
    if (field == nullptr || !ReadsTypedText(editor, type)) {
        return true;
    }
    // The check gets the same text, current cell value and type that FromText later passes to
    // FromString, so text is judged for the very cell it would be written to.
    const QString typed = field->text();
    const QVariant prototype = index.data(Qt::EditRole);
    if (IsReadableText(typed, prototype, type)) {
        return true;
    }
    // Put back before the warning opens: the window losing the focus to it ends the editing
    // once more, and the loaded text is taken without a second warning.
    const QVariant loaded = editor.property(kLoadedStateProperty);
    // The loaded state is a string whenever setEditorData found a text field. Without one, the
    // text is made from the cell's current value. Clearing the modified flag keeps IsEditorChanged
    // from taking the restored text for the user's typing.
    field->setText(loaded.userType() == QMetaType::QString ? loaded.toString() : ToString(prototype));
    field->setModified(false);
    editor.setProperty(kRefusedProperty, true);
    ReportException(std::make_exception_ptr(Exception(MakeUnreadableTextMessage(typed, prototype, type))));
    return false;
}

}  // namespace

// At most one of the two view pointers is set, depending on what the parent is. With another
// parent both are null: the application's style is then used for sub-element rects, and word wrap
// sets no column width.
ItemDelegate::ItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_tableView(qobject_cast<QTableView*>(parent)),
      m_treeView(qobject_cast<QTreeView*>(parent))
{
}

// The position in the list becomes the option's key: {"Low", "High"} gives 0 for "Low" and 1 for
// "High". Reordering the texts thus changes the meaning of numbers already in the model. An empty
// list brings back the options held by the cells themselves.
void ItemDelegate::SetOptions(const QStringList& texts)
{
    m_options.clear();
    for (int i = 0; i < texts.size(); ++i) {
        m_options[i] = texts[i];
    }
}

// Setting the same value again does nothing. The signal makes the view lay out anew, and it goes
// out only for a valid index; with an invalid one the flag changes silently and the view keeps its
// present sizes until it measures again.
void ItemDelegate::SetWordWrap(bool on, const QModelIndex& index)
{
    if (m_wordWrap == on) {
        return;
    }
    m_wordWrap = on;
    if (index.isValid()) {
        Q_EMIT sizeHintChanged(index);
    }
}

// A set editor type overrides the type of the value. This is what gives an empty cell an editor of
// the right kind, since an invalid value alone yields QMetaType::UnknownType.
int ItemDelegate::GetValueType(const QModelIndex& index) const
{
    return m_editorType != 0 ? m_editorType : index.data(Qt::EditRole).userType();
}

// Options set on the delegate win over those carried by the cell. In the first case the cell holds
// the plain integer key, in the second a whole OptionItem; setEditorData and WriteEditorValue rely
// on the same distinction.
OptionItem::StringMap ItemDelegate::GetOptions(const QVariant& value) const
{
    if (!m_options.empty()) {
        return m_options;
    }
    return value.canConvert<OptionItem>() ? value.value<OptionItem>().options : OptionItem::StringMap();
}

// The delegate's classes win over the class of the cell's item. A nil class id is not passed on
// but yields an empty set, for which initStyleOption finds no class icon.
ItemDelegate::ClassIdSet ItemDelegate::GetClassIds(const QModelIndex& index) const
{
    if (!m_classIds.empty()) {
        return m_classIds;
    }
    const QVariant value = index.data(Qt::EditRole);
    if (Is<ObjectItem>(value.userType())) {
        const auto classId = value.value<ObjectItem>().classId;
        if (!classId.is_nil()) {
            return {classId};
        }
    }
    return {};
}

ItemDelegate::ObjectFilter ItemDelegate::GetObjectFilter(const QModelIndex& index) const
{
    if (m_objectFilter) {
        return m_objectFilter;
    }
    const QVariant value = index.data(Qt::EditRole);
    return Is<ObjectItem>(value.userType()) ? value.value<ObjectItem>().filter : ObjectFilter();
}

QRect ItemDelegate::GetDecorationRect(const QRect& cellRect, const QModelIndex& index) const
{
    return GetSubElementRect(QStyle::SE_ItemViewItemDecoration, cellRect, index);
}

QRect ItemDelegate::GetCheckRect(const QRect& cellRect, const QModelIndex& index) const
{
    return GetSubElementRect(QStyle::SE_ItemViewItemCheckIndicator, cellRect, index);
}

// Runs initStyleOption on a fresh option, so the rect reflects the icon, decoration size and check
// box this delegate draws. editorEvent depends on that through GetCheckRect: a different layout
// here would move the clickable area off the painted box.
QRect ItemDelegate::GetSubElementRect(QStyle::SubElement element, const QRect& cellRect,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    option.rect = cellRect;
    option.widget = m_tableView != nullptr ? static_cast<QWidget*>(m_tableView) : m_treeView;
    initStyleOption(&option, index);
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    return style->subElementRect(element, &option, option.widget);
}

QVariant ItemDelegate::FromText(const QString& text, const QModelIndex& index) const
{
    return FromString(text, index.data(Qt::EditRole), GetValueType(index));
}

/// What the style's measure of a view item reads of its option: everything but the index,
/// the palette and the background, which only paint.
struct ItemDelegate::SizeHintBatch::Memo {
    // Two measurements share a size only if all of these fields are equal. If the style's measure
    // comes to depend on something else in the option, that has to be added here and in
    // MeasureRemembered, or one cell would get the size of another. Style and widget are compared
    // by address, the icon by its cache key.
    struct Key {
        const QStyle* style = nullptr;
        const QWidget* widget = nullptr;
        QString text;
        QFont font;
        QRect rect;
        QSize decorationSize;
        qint64 icon = 0;
        int features = 0;
        int state = 0;
        int displayAlignment = 0;
        int decorationAlignment = 0;
        int decorationPosition = 0;
        int textElideMode = 0;
        int checkState = 0;
        int direction = 0;
        int viewItemPosition = 0;
        bool showDecorationSelected = false;

        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept
        {
            // Hashes only a few fields to stay cheap. Equal keys still hash alike because these
            // fields are part of the comparison; keys that differ elsewhere, say in the font,
            // merely share a bucket and are told apart by operator==.
            return qHashMulti(0, key.text, key.features, key.rect.width(), key.decorationSize.width());
        }
    };
    std::unordered_map<Key, QSize, KeyHash> sizes;
};

namespace {

// The memo of the outermost living batch on this thread, null when there is none. It does not own
// the memo; the batch does.
thread_local ItemDelegate::SizeHintBatch::Memo* t_sizeHintMemo = nullptr;

}  // namespace

ItemDelegate::SizeHintBatch::SizeHintBatch()
{
    // Only the first batch on a thread creates a memo. A batch opened while another lives owns
    // nothing and shares the outer one's sizes.
    if (t_sizeHintMemo == nullptr) {
        m_memo = std::make_unique<Memo>();
        t_sizeHintMemo = m_memo.get();
    }
}

ItemDelegate::SizeHintBatch::~SizeHintBatch()
{
    // Only the owner resets the pointer, so the end of an inner batch leaves the outer one
    // working. The reset runs before the member is destroyed, so the pointer never outlives the
    // memo. Batches on one thread therefore have to end in the reverse order of their creation.
    if (m_memo != nullptr) {
        t_sizeHintMemo = nullptr;
    }
}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only a delegate that wraps inside a table that does not wrap needs its own width here. In
    // the other cases the option is measured as the view passed it.
    if (!m_wordWrap || m_tableView == nullptr || m_tableView->wordWrap() || !index.isValid()) {
        return MeasureRemembered(option, index);
    }
    // Works on a copy because the option is const. A column 120 pixels wide gives a rect of 120 by
    // at least 1; with a height of 0 the rect would be invalid and the text would be measured as
    // one long line.
    QStyleOptionViewItem sized = option;
    // The style wraps to the rect's width only when the rect is valid.
    sized.rect = QRect(0, 0, m_tableView->columnWidth(index.column()), std::max(option.rect.height(), 1));
    return MeasureRemembered(sized, index);
}

QSize ItemDelegate::MeasureRemembered(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (t_sizeHintMemo == nullptr) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // QStyledItemDelegate::sizeHint's steps, with the style's measure remembered.
    if (const QVariant size = index.data(Qt::SizeHintRole); size.isValid()) {
        return qvariant_cast<QSize>(size);
    }
    // The option is filled in even when the size is already known, since the key is built from the
    // filled option. A batch thus saves the style's text layout but not the reading of the model,
    // and a cell whose text changes during a batch gets a new key instead of a stale size.
    QStyleOptionViewItem laid = option;
    initStyleOption(&laid, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    SizeHintBatch::Memo::Key key{style,
                                 widget,
                                 laid.text,
                                 laid.font,
                                 laid.rect,
                                 laid.decorationSize,
                                 laid.icon.cacheKey(),
                                 static_cast<int>(laid.features),
                                 static_cast<int>(laid.state),
                                 static_cast<int>(laid.displayAlignment),
                                 static_cast<int>(laid.decorationAlignment),
                                 static_cast<int>(laid.decorationPosition),
                                 static_cast<int>(laid.textElideMode),
                                 static_cast<int>(laid.checkState),
                                 static_cast<int>(laid.direction),
                                 static_cast<int>(laid.viewItemPosition),
                                 laid.showDecorationSelected};
    const auto known = t_sizeHintMemo->sizes.find(key);
    if (known != t_sizeHintMemo->sizes.end()) {
        return known->second;
    }
    const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &laid, QSize(), widget);
    t_sizeHintMemo->sizes.emplace(std::move(key), size);
    return size;
}

void ItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // Set ahead of the base call, which replaces it only if the cell has a text alignment of its
    // own. Numbers are moved to the right after that, and m_alignment, where set, has the last
    // word over both.
    option->displayAlignment = Qt::Alignment(Qt::AlignLeft | Qt::AlignBottom);
    QStyledItemDelegate::initStyleOption(option, index);
    // Keeps the style from drawing its focus rectangle in the current cell.
    option->state &= ~QStyle::State_HasFocus;
    const QVariant value = index.data(Qt::EditRole);
    const int type = GetValueType(index);
    // An empty cell ends here, so it gets no type icon, check box, number alignment, m_alignment
    // or wrapping. At most it gets the placeholder, and only if the delegate and the model both
    // let the cell be edited.
    if (!value.isValid()) {
        if (m_editable == false || index.model() == nullptr ||
            !index.model()->flags(index).testFlag(Qt::ItemIsEditable)) {
            return;
        }
        // Mode 2 marks every empty editable cell, mode 1 only those of the last row: with 5 rows,
        // row 4.
        const bool shown = m_placeholderMode == 2 ||
                           (m_placeholderMode == 1 && index.row() + 1 == index.model()->rowCount());
        if (shown) {
            option->text = tr("Enter data...");
            // The base class sets this feature only for a cell with display data; without it the
            // style would leave the placeholder out. Dropping the enabled state below greys the
            // text and does not affect the flags of the model.
            option->features |= QStyleOptionViewItem::HasDisplay;
            option->font.setStyle(QFont::StyleItalic);
            option->state &= ~QStyle::State_Enabled;
        }
        return;
    }
    if (IsNumericType(type)) {
        option->displayAlignment = (option->displayAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    }
    // The class of the object itself decides the icon. Without an object, the expected class is
    // used, but only if there is exactly one; with two or more possible classes the cell has no
    // icon.
    if (Is<ObjectItem>(type)) {
        serialization::ClassIdType classId{};
        if (const domain::Object* object = ToObject(value)) {
            classId = object->GetClassId();
        } else if (const ClassIdSet classIds = GetClassIds(index); classIds.size() == 1) {
            classId = *classIds.begin();
        }
        if (!classId.is_nil()) {
            option->icon = GetClassIcon(classId, true);
            option->decorationSize = option->icon.actualSize(QSize(16, 16));
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    } else if (Is<HierarchyItem>(type)) {
        const HierarchyItem item = value.value<HierarchyItem>();
        if (item.hasChildren) {
            option->icon = MakeIcon(item.expanded ? QStringLiteral("minus.png") : QStringLiteral("plus.png"));
        }
        // The indent is part of the decoration: level 0 takes 16 pixels, level 2 takes 48. With
        // the icon aligned to the right, the plus or minus stands next to the text. Rows without
        // children reserve the same width, so texts of one level line up. GetDecorationRect
        // consequently covers the indent too.
        option->decorationSize = QSize(16 * item.level + 16, 16);
        option->decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
        option->features |= QStyleOptionViewItem::HasDecoration;
    } else if (type == QMetaType::QColor) {
        option->decorationSize = QSize(16, 16);
        option->icon = QIcon(MakeColorPixmap(QSize(16, 16), value.value<QColor>()));
        option->features |= QStyleOptionViewItem::HasDecoration;
    } else if (IsBoolValueType(type)) {
        // Shows the check box alone: the display feature and the text go, or the value would also
        // appear as a word beside the box. An optional that is not set shows as partially checked.
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->text.clear();
        if (Is<std::optional<bool>>(value.userType())) {
            const auto flag = value.value<std::optional<bool>>();
            option->checkState = !flag ? Qt::PartiallyChecked : (*flag ? Qt::Checked : Qt::Unchecked);
        } else {
            option->checkState = value.toBool() ? Qt::Checked : Qt::Unchecked;
        }
    }
    if (m_alignment != 0) {
        option->displayAlignment = Qt::Alignment(m_alignment);
    }
    // Gives the style the real column width to break lines at, whatever width the option came
    // with. With neither a table nor a tree as parent there is no width to ask for, and wrapping
    // is left off.
    if (m_wordWrap && (m_tableView != nullptr || m_treeView != nullptr)) {
        option->features |= QStyleOptionViewItem::WrapText;
        option->rect.setWidth(m_tableView != nullptr ? m_tableView->columnWidth(index.column())
                                                     : m_treeView->columnWidth(index.column()));
    }
}

// Collects settings that initStyleOption and displayText read. The meta-object stands for the
// delegate's run-time class, since a subclass may lay out the same settings differently.
ItemDelegate::MeasureSettings ItemDelegate::GetMeasureSettings() const
{
    return {metaObject(), m_editable, m_placeholderMode, m_classIds, m_alignment, m_options, m_noneText, m_wordWrap};
}

// The base initStyleOption calls this for the cell's text, so the option texts and the none text
// take part in measuring as well as in painting.
QString ItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return ToString(value, locale, m_options, nullptr, QString::fromStdString(m_noneText));
}

bool ItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    // Shows a list with one entry per line, {"a", "b"} as two lines, since a narrow cell cuts the
    // joined text off. Returning true reports the event as handled, so a tooltip from the model is
    // not shown for such cells.
    if (event != nullptr && event->type() == QEvent::ToolTip && GetValueType(index) == QMetaType::QStringList) {
        QToolTip::showText(event->globalPos(), index.data(Qt::EditRole).toStringList().join(QLatin1Char('\n')), view);
        return true;
    }
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}

bool ItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // A toggle needs the cell enabled in the option as well as enabled and user-checkable in the
    // model. Returning false leaves the event to the view.
    if (!option.state.testFlag(QStyle::State_Enabled) || index.model() == nullptr) {
        return false;
    }
    const Qt::ItemFlags flags = index.model()->flags(index);
    if (!flags.testFlag(Qt::ItemIsEnabled) || !flags.testFlag(Qt::ItemIsUserCheckable)) {
        return false;
    }
    // The base class toggles Qt::CheckStateRole. Bool cells keep their state in the edit role and
    // are therefore handled below.
    if (!IsBoolValueType(GetValueType(index))) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouseEvent = static_cast<const QMouseEvent*>(event);
        if (mouseEvent->button() != Qt::LeftButton ||
            !GetCheckRect(option.rect, index).contains(mouseEvent->position().toPoint())) {
            return false;
        }
        // The press and the double click on the box are consumed without effect, and only the
        // release toggles. A double click contains two releases and so toggles twice, ending where
        // it began.
        if (event->type() != QEvent::MouseButtonRelease) {
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key != Qt::Key_Select && key != Qt::Key_Space) {
            return false;
        }
        break;
    }
    default: return false;
    }
    const QVariant value = index.data(Qt::EditRole);
    // An optional that is not set counts as false, so its first toggle gives true. The new value
    // is passed on as a plain bool, which means that toggling never leads back to "not set".
    const bool current = Is<std::optional<bool>>(value.userType()) ? value.value<std::optional<bool>>().value_or(false)
                                                                    : value.toBool();
    // With a listener on Toggled the model is not written here: the listener takes over the change
    // and its return value tells whether the event was handled.
    if (isSignalConnected(QMetaMethod::fromSignal(&ItemDelegate::Toggled))) {
        return Q_EMIT Toggled(index, !current);
    }
    return model->setData(index, QVariant(!current), Qt::EditRole);
}

bool ItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor != nullptr && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) &&
        IsLetGo(*editor)) {
        // Its value went back, or its cell is gone: nothing to hand back or close.
        return false;
    }
    if (editor != nullptr && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<const QKeyEvent*>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The view is called directly by commitData, so setModelData has run and left its
            // refusal mark by the time WasRefused asks. The close carries no hint because the view
            // would otherwise make its own move; the step to the next cell is announced by
            // EditorClosed instead. The editor can still be read after closeEditor because the
            // view deletes it later, from the event loop.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            // A refused entry stays on its cell: a step on from the entry row would add a row.
            if (!WasRefused(*editor)) {
                Q_EMIT EditorClosed(keyEvent->modifiers().testFlag(Qt::ShiftModifier) ? PREVIOUS_ROW : NEXT_ROW);
            }
            return true;
        case Qt::Key_Tab:
        // Qt delivers Shift+Tab as Key_Backtab, so the key alone tells the direction and the
        // modifiers need no check, unlike with Enter above.
        case Qt::Key_Backtab:
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (!WasRefused(*editor)) {
                Q_EMIT EditorClosed(keyEvent->key() == Qt::Key_Tab ? NEXT_COLUMN : PREVIOUS_COLUMN);
            }
            return true;
        default: break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The base class places the editor over the text area only. The whole cell is used instead, so
    // the editor also covers the icon or indent.
    editor->setGeometry(option.rect);
}

QWidget* ItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    if (m_editable == false) {
        return nullptr;
    }
    const int type = GetValueType(index);
    const QVariant value = index.data(Qt::EditRole);
    QWidget* editor = nullptr;
    // Without an editor the view does not open the cell for editing. Bool cells change through
    // editorEvent, and setEditorData asserts that they never arrive there.
    if (IsBoolValueType(type)) {
        return nullptr;
    }
    if (Is<ObjectItem>(type)) {
        const ObjectItem item = value.value<ObjectItem>();
        // Flags set on the delegate win over the item's, as do the class ids, the filter and the
        // none text. An empty cell yields a default-made item, so the settings of the delegate are
        // then the ones that count.
        auto* comboBox = new ObjectComboBox(GetClassIds(index), m_objectFlags.value_or(item.flags),
                                            GetObjectFilter(index), parent);
        const QString noneText = !m_noneText.empty() ? QString::fromStdString(m_noneText) : item.text;
        Load(*comboBox, [&noneText](auto& e) -> decltype(e.SetNoneText(noneText)) { return e.SetNoneText(noneText); });
        editor = comboBox;
    } else if (Is<OptionItem>(type)) {
        editor = new OptionComboBox(GetOptions(value), parent);
    } else if (type == QMetaType::QFont) {
        editor = new HackFontComboBox(parent);
    } else if (Is<WorkDateItem>(type)) {
        const WorkDateItem item = value.value<WorkDateItem>();
        editor = new DateTimeEdit(
            !item.format.isEmpty() ? item.format : QLocale().dateTimeFormat(QLocale::ShortFormat), parent);
    } else if (Is<MultiOptionItem>(type)) {
        const MultiOptionItem item = value.value<MultiOptionItem>();
        editor = new MultiOptionComboBox(item.options, item.selected, parent);
    } else {
        const QItemEditorFactory* factory = QItemEditorFactory::defaultFactory();
        // A hierarchy cell is edited as a plain string, because only the text of its item can be
        // changed; WriteEditorValue puts that text back into the full item.
        editor = factory->createEditor(Is<HierarchyItem>(type) ? QMetaType::QString : type, parent);
        if (editor == nullptr && m_editorType != 0 && m_editorType != type) {
            editor = factory->createEditor(m_editorType, parent);
        }
        if (editor == nullptr) {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
    if (editor == nullptr) {
        return nullptr;
    }
    // Aligns the field as initStyleOption aligns the cell, so the number does not jump sideways
    // when editing starts.
    if (IsNumericType(type)) {
        QLineEdit* lineEdit = qobject_cast<QLineEdit*>(editor);
        if (auto* numberEdit = qobject_cast<NumberEdit*>(editor)) {
            lineEdit = numberEdit->lineEdit();
        }
        if (lineEdit != nullptr) {
            lineEdit->setAlignment(m_alignment != 0 ? Qt::Alignment(m_alignment) : Qt::AlignRight);
        }
    }
    // Offers the option texts as completions in editors that are plain line edits. The line edit
    // is the completer's parent and deletes it along with itself.
    if (!m_options.empty()) {
        if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
            QStringList texts;
            for (const auto& [key, text] : m_options) {
                texts.append(text);
            }
            lineEdit->setCompleter(new QCompleter(texts, lineEdit));
        }
    }
    const QVariant font = index.data(Qt::FontRole);
    if (font.canConvert<QFont>()) {
        editor->setFont(font.value<QFont>());
    }
    // The index is persistent so that it follows its cell when rows are inserted or moved during
    // the edit. IsLetGo compares the view's editor for this cell with the one at hand.
    editor->setProperty(kEditedCellProperty, QVariant::fromValue(QPersistentModelIndex(index)));
    ConnectCommitOnChoice(editor);
    return editor;
}

void ItemDelegate::ConnectCommitOnChoice(QWidget* editor) const
{
    // createEditor is const, while a connection needs a receiver that is not, hence the cast.
    // Picking a choice ends the edit at once for these editors. The multi-option box is left out
    // because it holds a set of selected entries, and closing at the first pick would prevent
    // choosing a second.
    auto* self = const_cast<ItemDelegate*>(this);
    if (auto* dateEdit = qobject_cast<DateTimeEdit*>(editor)) {
        connect(dateEdit, &DateTimeEdit::DatePicked, self, &ItemDelegate::OnEditorPicked);
    } else if (auto* colorEdit = qobject_cast<ColorEdit*>(editor)) {
        connect(colorEdit, &ColorEdit::ColorPicked, self, &ItemDelegate::OnEditorPicked);
    } else if (auto* symbolEdit = qobject_cast<SymbolEdit*>(editor)) {
        connect(symbolEdit, &SymbolEdit::SymbolPicked, self, &ItemDelegate::OnEditorPicked);
    } else if (auto* comboBox = qobject_cast<QComboBox*>(editor);
               comboBox != nullptr && qobject_cast<MultiOptionComboBox*>(editor) == nullptr) {
        connect(comboBox, &QComboBox::activated, self, &ItemDelegate::OnEditorPicked);
    }
}

void ItemDelegate::OnEditorPicked()
{
    if (auto* editor = qobject_cast<QWidget*>(sender())) {
        // Marked before the commit, so that IsEditorChanged already reports a change while the
        // value is handed back, even if the user picked the entry that was loaded. The editor
        // comes from sender(), so this works only as a slot called by a signal.
        editor->setProperty(kPickedProperty, true);
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int type = GetValueType(index);
    const QVariant value = index.data(Qt::EditRole);
    if (IsBoolValueType(type)) {
        // Bool cells are toggled in place and never get an editor.
        ASSERT(false);
    }
    // Becomes false when no branch knows the pairing of editor and type; the base class then loads
    // the value through the editor's user property. The pairs match those in WriteEditorValue, so
    // a pair added here needs its way back there.
    bool loaded = true;
    if (auto* comboBox = qobject_cast<ObjectComboBox*>(editor); comboBox != nullptr && Is<ObjectItem>(type)) {
        domain::Object* object = ToObject(value);
        Load(*comboBox,
             [object](auto& e) -> decltype(e.SetCurrentObject(object)) { return e.SetCurrentObject(object); });
    } else if (auto* optionBox = qobject_cast<OptionComboBox*>(editor);
               optionBox != nullptr && Is<OptionItem>(type)) {
        // With options on the delegate the cell holds the bare key. Otherwise the item's mode
        // decides: 0 selects by value, anything else by text. WriteEditorValue follows the same
        // rule on the way back.
        if (!m_options.empty()) {
            optionBox->SetCurrentValue(value.toInt());
        } else if (value.canConvert<OptionItem>()) {
            const OptionItem item = value.value<OptionItem>();
            if (item.mode == 0) {
                optionBox->SetCurrentValue(item.value);
            } else {
                optionBox->SetCurrentText(item.text);
            }
        }
    } else if (auto* fontBox = qobject_cast<HackFontComboBox*>(editor);
               fontBox != nullptr && type == QMetaType::QFont) {
        // Only the family is passed on, with size and weight left at their defaults, because the
        // box chooses a family and nothing more.
        fontBox->setCurrentFont(QFont(value.value<QFont>().family(), -1, -1, false));
    } else if (auto* dateEdit = qobject_cast<DateTimeEdit*>(editor)) {
        date::Date day;
        if (Is<WorkDateItem>(type)) {
            const WorkDateItem item = value.value<WorkDateItem>();
            dateEdit->SetCalendar(item.calendar);
            dateEdit->SetMode(item.mode);
            dateEdit->SetDefaultDate(item.defaultDate);
            day = item.date;
        } else if (type == QMetaType::QDateTime) {
            day = ToDate(value.toDateTime());
        } else if (type == QMetaType::QDate) {
            day = ToDate(value.toDate(), false);
        } else if (Is<date::Date>(type)) {
            day = value.value<date::Date>();
        } else if (Is<boost::posix_time::ptime>(type)) {
            day = date::Date(value.value<boost::posix_time::ptime>());
        } else {
            loaded = false;
        }
        if (loaded) {
            Load(*dateEdit, [&day](auto& e) -> decltype(e.SetDateTime(day)) { return e.SetDateTime(day); });
        }
    } else if (auto* durationEdit = qobject_cast<DurationEdit*>(editor)) {
        date::TimeDuration duration;
        if (Is<WorkTimeDurationItem>(type)) {
            const WorkTimeDurationItem item = value.value<WorkTimeDurationItem>();
            durationEdit->SetCalendar(item.calendar);
            duration = item.duration;
        } else if (Is<date::TimeDuration>(type)) {
            duration = value.value<date::TimeDuration>();
        } else if (Is<boost::posix_time::time_duration>(type)) {
            duration = date::TimeDuration(value.value<boost::posix_time::time_duration>());
        } else {
            loaded = false;
        }
        if (loaded) {
            Load(*durationEdit,
                 [&duration](auto& e) -> decltype(e.SetDuration(duration)) { return e.SetDuration(duration); });
        }
    } else if (auto* timeEdit = qobject_cast<TimeEdit*>(editor); timeEdit != nullptr && Is<TimeItem>(type)) {
        const date::TimeDuration time = value.value<TimeItem>().time;
        Load(*timeEdit, [&time](auto& e) -> decltype(e.SetTime(time)) { return e.SetTime(time); });
    } else if (auto* numberEdit = qobject_cast<NumberEdit*>(editor)) {
        if (Is<NumberItem>(type) && !value.isValid()) {
            // A cell without a value, as in the entry row: the text tells the kind, so a
            // unit or a letter reaches the editor and is read or refused as a whole.
            numberEdit->SetType(NumberEdit::Quantity, false);
            numberEdit->clear();
        } else if (Is<NumberItem>(type)) {
            LoadNumberItem(*numberEdit, value.value<NumberItem>());
        } else if (type == QMetaType::Double) {
            const double x = value.toDouble();
            Load(*numberEdit, [x](auto& e) -> decltype(e.SetValue(x)) { return e.SetValue(x); });
        } else if (type == QMetaType::Int) {
            const int n = value.toInt();
            Load(*numberEdit, [n](auto& e) -> decltype(e.SetInteger(n)) { return e.SetInteger(n); });
        } else {
            loaded = false;
        }
    } else if (auto* lineEdit = qobject_cast<QLineEdit*>(editor);
               lineEdit != nullptr && (Is<HierarchyItem>(type) || type == QMetaType::QStringList)) {
        // The list {"a", "b"} is edited as "a; b", and WriteEditorValue takes such text apart
        // again with SplitList.
        lineEdit->setText(Is<HierarchyItem>(type) ? value.value<HierarchyItem>().text
                                                  : value.toStringList().join(QStringLiteral("; ")));
    } else if (auto* colorEdit = qobject_cast<ColorEdit*>(editor); colorEdit != nullptr && type == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        Load(*colorEdit, [&color](auto& e) -> decltype(e.SetColor(color)) { return e.SetColor(color); });
    } else if (auto* symbolEdit = qobject_cast<SymbolEdit*>(editor); symbolEdit != nullptr && Is<SymbolItem>(type)) {
        symbolEdit->SetSymbol(value.value<SymbolItem>().symbol);
    } else if (auto* multiBox = qobject_cast<MultiOptionComboBox*>(editor);
               multiBox != nullptr && Is<MultiOptionItem>(type)) {
        multiBox->SetSelected(value.value<MultiOptionItem>().selected);
    } else {
        loaded = false;
    }
    if (!loaded) {
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Recorded after loading, whichever way was taken, because the editor may show the value in a
    // form of its own. Comparing with what it really shows keeps an untouched editor from looking
    // changed. The pick mark is reset with it, since a reload starts afresh.
    editor->setProperty(kLoadedStateProperty, GetEditorState(*editor));
    editor->setProperty(kPickedProperty, false);
    QLineEdit* field = FindTextField(editor);
    if (field == nullptr) {
        return;
    }
    if (m_selectAll) {
        field->selectAll();
    } else {
        // The view selects the text of a line edit after this method returns, so the selection can
        // only be undone from the event loop. With the field as context object, the call is
        // dropped if the field is destroyed first.
        QTimer::singleShot(0, field, [field] { field->deselect(); });
    }
}

bool ItemDelegate::IsEditorChanged(const QWidget& editor)
{
    const QVariant loaded = editor.property(kLoadedStateProperty);
    // An editor whose loaded state is unknown counts as changed, so its value is handed back and
    // not silently lost.
    if (!loaded.isValid() || editor.property(kPickedProperty).toBool()) {
        return true;
    }
    // Typing the value the cell holds is a change too: in a selection it goes to every cell.
    if (const QLineEdit* field = FindTextField(const_cast<QWidget*>(&editor)); field != nullptr && field->isModified()) {
        return true;
    }
    return GetEditorState(editor) != loaded;
}

bool ItemDelegate::WasRefused(const QWidget& editor)
{
    // An editor that was never refused has no such property; the invalid value then reads as
    // false.
    return editor.property(kRefusedProperty).toBool();
}

void ItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Removes the mark of an earlier attempt, so that WasRefused speaks of the latest hand-back
    // only.
    editor->setProperty(kRefusedProperty, QVariant());
    const int type = GetValueType(index);
    if (IsBoolValueType(type)) {
        return;
    }
    // True means the hand-back is settled, which includes refused text and an editor that cannot
    // tell its value. Only false leads on to the general ways below.
    if (WriteEditorValue(editor, model, index, type)) {
        return;
    }
    // Text from an editor of another type is read as the cell reads typed text: text that the
    // cell cannot read leaves it as it is instead of emptying it.
    const QMetaProperty user = editor->metaObject()->userProperty();
    const QVariant edited = user.isValid() ? user.read(editor) : QVariant();
    // Skipped for cells of string or unknown type, where the base class can write the text as it
    // stands.
    if (type != QMetaType::UnknownType && edited.userType() == QMetaType::QString && type != QMetaType::QString) {
        if (TakeOrRefuseTypedText(*editor, index, type)) {
            model->setData(index, FromText(edited.toString(), index), Qt::EditRole);
        }
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool ItemDelegate::WriteEditorValue(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index,
                                    int type) const
{
    // The current value serves as the base for composite items: the branches copy it and replace
    // just the edited part, so settings such as mode, calendar or options are not lost. An editor
    // that does not fit the type returns false before anything is written.
    const QVariant value = index.data(Qt::EditRole);
    // Refused once: a second hand-back of this editor finds the text it was loaded with.
    if (!TakeOrRefuseTypedText(*editor, index, type)) {
        return true;
    }
    // Empty: the editor cannot tell its value yet, and the cell keeps its own.
    std::optional<QVariant> result;
    if (auto* comboBox = qobject_cast<ObjectComboBox*>(editor)) {
        if (!Is<ObjectItem>(type)) {
            return false;
        }
        // A typed name is the choice of the entry it names; one that names none is refused
        // and the cell keeps its object.
        // Refused once: a second hand-back of this editor finds its own entry's text.
        if (!comboBox->TakeOrRefuseTypedText()) {
            comboBox->setProperty(kRefusedProperty, true);
            return true;
        }
        ObjectItem item = value.value<ObjectItem>();
        const auto object = Read<const domain::Object*>(
            *comboBox, [](auto& e) -> decltype(e.GetCurrentObject()) { return e.GetCurrentObject(); });
        if (object) {
            // Choosing "none" clears the object id but leaves the class id, so the cell still
            // knows which class it expects and can show its icon.
            if (*object != nullptr) {
                item.classId = (*object)->GetClassId();
                item.objectId = (*object)->GetObjectId();
            } else {
                item.objectId = serialization::ObjectIdType();
            }
            result = QVariant::fromValue(item);
        }
    } else if (auto* optionBox = qobject_cast<OptionComboBox*>(editor)) {
        if (!Is<OptionItem>(type)) {
            return false;
        }
        // Writes the bare key, as setEditorData expects it when the delegate has its own options.
        // Without them the whole item goes back, with either its value or its text replaced
        // according to the mode.
        if (!m_options.empty()) {
            result = QVariant(optionBox->GetCurrentValue());
        } else {
            OptionItem item = value.value<OptionItem>();
            if (item.mode == 0) {
                item.value = optionBox->GetCurrentValue();
            } else {
                item.text = optionBox->currentText();
            }
            result = QVariant::fromValue(item);
        }
    } else if (auto* fontBox = qobject_cast<HackFontComboBox*>(editor)) {
        if (type != QMetaType::QFont) {
            return false;
        }
        // The model receives the family name as a string for a font cell, not a QFont, so its
        // setData has to accept that.
        result = GetFontFamily(*fontBox);
    } else if (auto* dateEdit = qobject_cast<DateTimeEdit*>(editor)) {
        const auto day =
            Read<date::Date>(*dateEdit, [](auto& e) -> decltype(e.GetDateTime()) { return e.GetDateTime(); });
        if (Is<WorkDateItem>(type)) {
            if (day) {
                WorkDateItem item = value.value<WorkDateItem>();
                item.date = *day;
                result = QVariant::fromValue(item);
            }
        } else if (type == QMetaType::QDateTime) {
            if (day) {
                result = ToQDateTime(*day, false);
            }
        } else if (type == QMetaType::QDate) {
            if (day) {
                result = ToQDate(*day, false);
            }
        } else if (Is<date::Date>(type)) {
            if (day) {
                result = QVariant::fromValue(*day);
            }
        } else if (Is<boost::posix_time::ptime>(type)) {
            if (day) {
                result = QVariant::fromValue(day->GetTime());
            }
        } else {
            return false;
        }
    } else if (auto* durationEdit = qobject_cast<DurationEdit*>(editor)) {
        const auto duration = Read<date::TimeDuration>(
            *durationEdit, [](auto& e) -> decltype(e.GetDuration()) { return e.GetDuration(); });
        if (Is<date::TimeDuration>(type)) {
            if (duration) {
                result = QVariant::fromValue(*duration);
            }
        } else if (Is<boost::posix_time::time_duration>(type)) {
            if (duration) {
                result = QVariant::fromValue(duration->GetDuration());
            }
        } else if (Is<WorkTimeDurationItem>(type)) {
            if (duration) {
                // The item keeps its calendar, so that the next edit still counts work time.
                WorkTimeDurationItem item = value.value<WorkTimeDurationItem>();
                item.duration = *duration;
                result = QVariant::fromValue(item);
            }
        } else {
            return false;
        }
    } else if (auto* timeEdit = qobject_cast<TimeEdit*>(editor)) {
        if (!Is<TimeItem>(type)) {
            return false;
        }
        const auto time =
            Read<date::TimeDuration>(*timeEdit, [](auto& e) -> decltype(e.GetTime()) { return e.GetTime(); });
        if (time) {
            result = QVariant::fromValue(TimeItem{*time});
        }
    } else if (auto* numberEdit = qobject_cast<NumberEdit*>(editor)) {
        // A cell without a value has no item to fill in, so the text is parsed as a whole. A blank
        // field leaves result unset, and the cell stays empty without a write.
        if (Is<NumberItem>(type) && !value.isValid()) {
            if (!numberEdit->GetText().trimmed().isEmpty()) {
                result = FromText(numberEdit->GetText(), index);
            }
        } else if (Is<NumberItem>(type)) {
            if (const auto item = ReadNumberItem(*numberEdit, value.value<NumberItem>())) {
                result = QVariant::fromValue(*item);
            }
        } else if (type == QMetaType::Double) {
            const auto x = Read<std::optional<double>>(*numberEdit,
                                                       [](auto& e) -> decltype(e.GetValue()) { return e.GetValue(); });
            if (x) {
                // A plain double has no way to say "empty", so a cleared field is written as 0,
                // and likewise for int below. A NumberItem cell keeps the difference.
                result = x->value_or(0.0);
            }
        } else if (type == QMetaType::Int) {
            const auto n = Read<std::optional<int>>(*numberEdit,
                                                    [](auto& e) -> decltype(e.GetInteger()) { return e.GetInteger(); });
            if (n) {
                result = n->value_or(0);
            }
        } else {
            return false;
        }
    } else if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
        if (Is<HierarchyItem>(type)) {
            // Level, expansion and the has-children flag come from the cell's item; only the text
            // is the user's.
            HierarchyItem item = value.value<HierarchyItem>();
            item.text = lineEdit->text();
            result = QVariant::fromValue(item);
        } else if (type == QMetaType::QStringList) {
            result = SplitList(lineEdit->text());
        } else {
            return false;
        }
    } else if (auto* colorEdit = qobject_cast<ColorEdit*>(editor)) {
        if (type != QMetaType::QColor) {
            return false;
        }
        const auto color = Read<QColor>(*colorEdit, [](auto& e) -> decltype(e.GetColor()) { return e.GetColor(); });
        if (color) {
            result = *color;
        }
    } else if (auto* symbolEdit = qobject_cast<SymbolEdit*>(editor)) {
        if (!Is<SymbolItem>(type)) {
            return false;
        }
        result = symbolEdit->GetSymbol();
    } else if (auto* multiBox = qobject_cast<MultiOptionComboBox*>(editor)) {
        if (!Is<MultiOptionItem>(type)) {
            return false;
        }
        MultiOptionItem item = value.value<MultiOptionItem>();
        item.selected = multiBox->GetSelected();
        result = QVariant::fromValue(item);
    } else {
        return false;
    }
    // An unset result counts as settled and the cell keeps its value. Otherwise the model's answer
    // is passed on, so a setData that returns false sends setModelData on to its general ways,
    // just like a pair not handled here.
    return !result || model->setData(index, *result, Qt::EditRole);
}

HackFontComboBox::~HackFontComboBox() = default;

}  // namespace mw::gui
