// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

namespace tolvar {

// Draws a table's cells as usual and frames the one that has the keyboard focus in the
// theme's cell-focus colour, over whatever ground the cell has (a marked row's yellow too).
class FocusedCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tolvar
