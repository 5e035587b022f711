// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

class QFontMetrics;

namespace tolvar {

// A caption over two lines, split at the space that keeps the longer line shortest; a
// single word stays as it is.
QString TwoLineCaption(const QString& caption, const QFontMetrics& metrics);

// A button of the main window's bar: its picture above its caption, the caption over two
// lines so that the whole bar fits a 1024-pixel screen. The text stays the full caption
// (accessible name and balloon); an optional key name is added to what is shown.
class BarToolButton final : public QToolButton {
    // Its own class name lets the accessibility factory meet it before the tool button's.
    Q_OBJECT
public:
    explicit BarToolButton(QWidget* parent);
    void SetKeyName(const QString& keyName);
    QString ShownCaption() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString keyName_;
};

} // namespace tolvar
