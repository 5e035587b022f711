// SPDX-License-Identifier: GPL-3.0-or-later
#include "wiring_diagram/diagram_view.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QWheelEvent>

namespace tolvar {

namespace {

// The grey behind the picture; the lens is filled with it too, so lens areas that fall outside the
// picture look like the view's own background.
const QColor kBackground(0x80, 0x80, 0x80);
// The lens is a 200 by 200 pixel square; magnify draws into it the 200 / 3, about 66.7, view
// pixels around the pointer, which gives the threefold enlargement.
constexpr int kLensSize = 200;
constexpr double kLensRate = 3.0;
constexpr double kZoomStep = 1.25;
// ZoomBy refuses any step that would pass this scale: at 35 a 1.25 step would give 43.75, so it is
// ignored and the scale stays at 35.
constexpr double kMaxScale = 40.0;

} // namespace

// The lens is a child of the drawing area, so the mouse positions handed to magnify can place it
// directly.
DiagramView::DiagramView(QWidget* parent) : QGraphicsView(parent), lens_(new QLabel(viewport())) {
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(kBackground);
    setAlignment(Qt::AlignCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Wheel and Zoom-tool zooming keep the scene point under the pointer in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    // The view takes the keys; its drawing area is no tab stop of its own. The drawing area
    // hands its focus policy on to the view, so the view's own policy is set after it.
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    lens_->setFixedSize(kLensSize, kLensSize);
    lens_->setStyleSheet("border: 3px solid #0099ff;");
    // Mouse moves over the lens must still reach the view, or the magnifier would stop following
    // the pointer.
    lens_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lens_->hide();
    // Applies the drag mode and cursor that go with the starting tool.
    SetTool(Tool::ZoomRectangle);
    // The band as last drawn: it is gone by the time the button is released.
    connect(this, &QGraphicsView::rubberBandChanged, this, [this](QRect band, QPointF, QPointF) {
        // Qt reports a null band when the drag ends; skipping it keeps the last real band for
        // mouseReleaseEvent.
        if (!band.isNull())
            band_ = band;
    });
}

bool DiagramView::Load(const QString& path) {
    // A failed load leaves the scene empty, which HasPicture then reports.
    scene()->clear();
    QGraphicsItem* picture = nullptr;
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        auto* svg = new QGraphicsSvgItem(path);
        // An unreadable SVG still yields an item, so validity is judged by its renderer.
        if (!svg->renderer()->isValid()) {
            delete svg;
            return false;
        }
        picture = svg;
    } else {
        const QPixmap pixmap(path);
        if (pixmap.isNull())
            return false;
        auto* bitmap = new QGraphicsPixmapItem(pixmap);
        bitmap->setTransformationMode(Qt::SmoothTransformation);
        picture = bitmap;
    }
    scene()->addItem(picture);
    // Fit and ZoomBy measure the scene rect, so it must be exactly the picture's bounds.
    scene()->setSceneRect(picture->boundingRect());
    Fit();
    return true;
}

bool DiagramView::HasPicture() const {
    // Load adds at most one item, so any item at all means a picture was loaded.
    return !scene()->items().isEmpty();
}

void DiagramView::Fit() {
    // Stays set until a manual zoom, so resizeEvent keeps refitting.
    fitted_ = true;
    if (HasPicture())
        fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void DiagramView::ZoomBy(double factor) {
    // There is no lower limit: zooming out past the window ends in Fit instead.
    if (Scale() * factor > kMaxScale)
        return;
    fitted_ = false;
    scale(factor, factor);
    // Zoomed out beyond the window, the whole picture is shown fitted again.
    if (mapFromScene(sceneRect()).boundingRect().width() < viewport()->width() &&
        mapFromScene(sceneRect()).boundingRect().height() < viewport()->height())
        Fit();
}

void DiagramView::SetTool(Tool tool) {
    tool_ = tool;
    lens_->hide();
    // Only Pan and ZoomRectangle hand the drag to the base view; Zoom and Magnifier handle the
    // mouse themselves.
    setDragMode(tool == Tool::Pan ? QGraphicsView::ScrollHandDrag
                                  : (tool == Tool::ZoomRectangle ? QGraphicsView::RubberBandDrag
                                                                 : QGraphicsView::NoDrag));
    // The pointer is hidden under the Magnifier because the lens is centred on it.
    viewport()->setCursor(tool == Tool::Zoom        ? Qt::CrossCursor
                          : tool == Tool::Magnifier ? Qt::BlankCursor
                          : tool == Tool::Pan       ? Qt::OpenHandCursor
                                                    : Qt::ArrowCursor);
}

void DiagramView::mousePressEvent(QMouseEvent* event) {
    if (tool_ == Tool::Zoom) {
        ZoomBy(event->button() == Qt::RightButton ? 1 / kZoomStep / kZoomStep
                                                  : kZoomStep * kZoomStep);
        return;
    }
    // Clears any earlier band, so a press that starts no new band cannot zoom to a stale one.
    band_ = {};
    QGraphicsView::mousePressEvent(event);
}

void DiagramView::mouseMoveEvent(QMouseEvent* event) {
    if (tool_ == Tool::Magnifier)
        magnify(event->position().toPoint());
    QGraphicsView::mouseMoveEvent(event);
}

void DiagramView::mouseReleaseEvent(QMouseEvent* event) {
    QGraphicsView::mouseReleaseEvent(event);
    // Bands under 4 pixels on either side count as clicks and leave the zoom as it is.
    if (tool_ != Tool::ZoomRectangle || band_.width() < 4 || band_.height() < 4)
        return;
    fitted_ = false;
    fitInView(mapToScene(band_).boundingRect(), Qt::KeepAspectRatio);
    band_ = {};
}

void DiagramView::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120; a notch of 240 still zooms only one step, and smaller partial deltas
    // give 0 and do nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ZoomBy(steps > 0 ? kZoomStep : 1 / kZoomStep);
    // Accepted in every case, so the wheel never scrolls the view.
    event->accept();
}

void DiagramView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
        ZoomBy(kZoomStep);
        return;
    case Qt::Key_Minus:
        ZoomBy(1 / kZoomStep);
        return;
    case Qt::Key_0:
        Fit();
        return;
    default:
        // Other keys, such as the arrows, go to the base view, which scrolls.
        QGraphicsView::keyPressEvent(event);
    }
}

void DiagramView::leaveEvent(QEvent* event) {
    lens_->hide();
    QGraphicsView::leaveEvent(event);
}

void DiagramView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // While fitted, the whole picture stays in view whatever the window's size.
    if (fitted_)
        Fit();
}

// The lens shows the scene around the pointer three times larger than the view does.
void DiagramView::magnify(const QPoint& at) {
    const double side = kLensSize / kLensRate;
    const QRectF around(at.x() - side / 2, at.y() - side / 2, side, side);
    QPixmap picture(kLensSize, kLensSize);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.setRenderHints(renderHints());
    // The square around the pointer is mapped to scene coordinates and drawn into the full
    // 200-pixel lens.
    scene()->render(&painter, QRectF(0, 0, kLensSize, kLensSize),
                    mapToScene(around.toRect()).boundingRect(), Qt::IgnoreAspectRatio);
    painter.end();
    lens_->setPixmap(picture);
    // Centres the lens on the pointer; raise keeps it above the scene.
    lens_->move(at.x() - kLensSize / 2, at.y() - kLensSize / 2);
    lens_->show();
    lens_->raise();
}

} // namespace tolvar
