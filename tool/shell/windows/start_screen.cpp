// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/start_screen.h"

#include "display/resizer.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace tolvar {

// The picture zoomed to fit and centred, smoothly scaled at every size.
class PictureView final : public QWidget {
public:
    // The Ignored size policy lets the layout grow or shrink the view whatever the pixmap's own
    // size is.
    explicit PictureView(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    // A file that fails to load returns false and keeps the current pixmap, so a bad path never
    // blanks the view.
    bool Load(const QString& path) {
        QPixmap loaded(path);
        if (loaded.isNull())
            return false;
        pixmap_ = loaded;
        update();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Nothing is painted until a picture has loaded.
        if (pixmap_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Example: a 400×200 pixmap in a 300×300 view fits as 300×150 and is drawn at x = 0, y =
        // (300 − 150) / 2 = 75.
        const QSize fitted = pixmap_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawPixmap(target, pixmap_);
    }

private:
    QPixmap pixmap_;
};

// No parent is passed to ScreenWindow, so the start screen is a top-level window of its own.
StartScreen::StartScreen(StopItem stopItem)
    : ScreenWindow("frmSplash"), stopItem_(std::move(stopItem)), picture_(new PictureView(this)),
      vehicle_(new QLabel(this)), version_(new QLabel(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    picture_->setObjectName("Picture1");
    vehicle_->setObjectName("lblVehicle");
    version_->setObjectName("lblVersion");
    // The picture spans both columns of row 0, and row 0 takes all the stretch, which keeps the
    // two labels at the bottom.
    layout->addWidget(picture_, 0, 0, 1, 2);
    QFont font("Arial");
    font.setPointSize(12);
    vehicle_->setFont(font);
    version_->setFont(font);
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(vehicle_, 1, 0);
    layout->addWidget(version_, 1, 1);
    layout->setRowStretch(0, 1);
    // The design size is fixed at 800×452 instead of taken from size(), and no resize callbacks
    // are given.
    auto* resizer = new Resizer(*this, QSize(800, 452), {});
    resizer->SetResizeFonts(true);
    resizer->SetMaxFontSize(1000);
}

void StartScreen::SetPicture(const QString& path) {
    picture_->Load(path); // a picture that does not load leaves the previous one
}

void StartScreen::SetVehicleText(const QString& text) {
    vehicle_->setText(text);
}

void StartScreen::SetVersionText(const QString& text) {
    version_->setText(text);
}

QString StartScreen::VehicleText() const {
    return vehicle_->text();
}

void StartScreen::ShowPicture(bool shown) {
    picture_->setVisible(shown);
}

// Any value that reaches this screen stops polling for its item, found by ReqID; the shown value
// and the last argument are ignored.
void StartScreen::GotData(const ShownValue&, RequestItem& item, int32_t) {
    stopItem_(item.ReqID);
}

} // namespace tolvar
