#pragma once

namespace mw::gui {

class TableWidget;

/// The column's editor type. Its delegate is replaced only when the type differs, and the
/// replaced one, when the table made it, is deleted: tables that change a column's type at
/// every rebuild keep one delegate per column.
void ChangeColumnType(TableWidget& table, int column, int metaTypeId);

}  // namespace mw::gui
