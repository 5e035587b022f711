// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/focused_cell.h"

#include "pictures/theme_colours.h"

#include <QPainter>

namespace tolvar {

namespace {

constexpr int kFrameWidth = 3;

} // namespace

void FocusedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem plain = option;
    // The style's own dotted mark is all but invisible on light cells: the frame replaces it.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->save();
    painter->setPen(QPen(kThemeCellFocus, kFrameWidth));
    painter->setBrush(Qt::NoBrush);
    const int half = kFrameWidth / 2;
    painter->drawRect(option.rect.adjusted(half, half, -half - 1, -half - 1));
    painter->restore();
}

} // namespace tolvar
