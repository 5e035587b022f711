// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGraphicsView>

class QLabel;

namespace tolvar {

// The image viewer of the wiring diagrams: the picture fitted and centred on grey, and the
// mouse tools zoom to a rectangle, zoom (left in, right out), pan and a 3x magnifier; the
// wheel zooms with any tool, and + - 0 and the arrows do the same from the keyboard.
class DiagramView final : public QGraphicsView {
public:
    enum class Tool { ZoomRectangle, Zoom, Pan, Magnifier };

    explicit DiagramView(QWidget* parent = nullptr);
    // Shows a picture file (SVG or a bitmap); false when it cannot be read.
    bool Load(const QString& path);
    bool HasPicture() const;
    void Fit();
    void SetTool(Tool tool);
    Tool CurrentTool() const { return tool_; }
    // The view's scale: 1 shows the picture at its own size.
    double Scale() const { return transform().m11(); }
    void ZoomBy(double factor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void magnify(const QPoint& at);

    Tool tool_ = Tool::ZoomRectangle;
    bool fitted_ = true;
    QRect band_;
    QLabel* lens_;
};

} // namespace tolvar
