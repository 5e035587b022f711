/*
 * Shows a start screen: a picture filling the top of the screen across two columns, with the
 * vehicle text on the left and the version on the right beneath it. The Resizer scales the fonts
 * against an 800×452 design size. The picture is rescaled from the kept original on every resize,
 * so repeated resizing does not degrade it. Any data the screen receives stops its request through
 * the stopItem callback.
 */
#include "start_screen.h"

#include "resizer.h"

#include <QGridLayout>
#include <QLabel>

namespace tolvar {

StartScreen::StartScreen(StopItem stopItem)
    : ScreenWindow("frmSplash"), stopItem_(std::move(stopItem)), picture_(new QLabel(this)),
      vehicle_(new QLabel(this)), version_(new QLabel(this)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(1, 1);
    // The ignored size policy and 1×1 minimum let the label shrink with the window instead of the
    // pixmap holding it open.
    picture_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(picture_, 0, 0, 1, 2);
    QFont font("Arial");
    font.setPointSize(12);
    vehicle_->setFont(font);
    version_->setFont(font);
    version_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(vehicle_, 1, 0);
    layout->addWidget(version_, 1, 1);
    layout->setRowStretch(0, 1);
    // The screen owns the resizer, which sends no notifications; a maximum of 1000 points places
    // no real limit on the fonts.
    auto* resizer = new Resizer(*this, QSize(800, 452), {});
    resizer->SetResizeFonts(true);
    resizer->SetMaxFontSize(1000);
}

void StartScreen::SetPicture(const QString& path) {
    QPixmap loaded(path);
    if (loaded.isNull())
        return; // the previous picture stays
    pixmap_ = loaded;
    showScaled();
}

void StartScreen::showScaled() {
    // Skipped while the label has no real size yet; resizeEvent scales the picture later.
    if (pixmap_.isNull() || picture_->width() < 2)
        return;
    picture_->setPixmap(
        pixmap_.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void StartScreen::resizeEvent(QResizeEvent* event) {
    ScreenWindow::resizeEvent(event);
    showScaled();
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

void StartScreen::GotData(const ShownValue&, RequestItem& item, int32_t) {
    // Every reply stops the request it came from, by its ReqID.
    stopItem_(item.ReqID);
}

} // namespace tolvar
