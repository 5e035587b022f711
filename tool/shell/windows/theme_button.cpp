// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/theme_button.h"

#include "pictures/theme_colours.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

namespace tolvar {

namespace {

// A function-local static, so the folder exists before its first use; it stays empty until
// SetThemeFolder runs.
QString& folder() {
    static QString themeFolder;
    return themeFolder;
}

constexpr char kPictureFile[] = ".png";
constexpr char kSmallFolder[] = "/Small/";
constexpr int kLargePicture = 32;
constexpr int kSmallPicture = 24;
constexpr char kPicturesName[] = "themePictures";
// The normal picture a button has been given: giving it again changes nothing.
constexpr char kPictureProperty[] = "themePicture";

// The name carries its own leading slash, so "/Close" becomes ThemeFolder() + "/Close.png"; an
// empty name gives a null pixmap without reading any file.
QPixmap picture(const QString& name) {
    return name.isEmpty() ? QPixmap() : QPixmap(ThemeFolder() + name + kPictureFile);
}

// The one picture shown, whatever mode the style asks for: the state is chosen here.
QIcon only(const QPixmap& shown) {
    // The same pixmap goes into all four modes and both states, so the style never derives a
    // greyed or selected variant; ButtonPictures swaps whole icons instead.
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            icon.addPixmap(shown, mode, state);
    return icon;
}

// Keeps a button's picture in step with its state.
class ButtonPictures final : public QObject {
public:
    ButtonPictures(QAbstractButton& button, QPixmap normal, QPixmap down, QPixmap disabled)
        : QObject(&button), button_(button), normal_(only(normal)),
          down_(only(down.isNull() ? normal : down)),
          disabled_(only(disabled.isNull()
                             ? QPixmap::fromImage(Tinted(normal.toImage(), kThemeDisabled))
                             : disabled)) {
        setObjectName(kPicturesName);
        // pressed, released and toggled cover the down and checked states; enabling sends none of
        // them, which is why the event filter is installed as well.
        connect(&button, &QAbstractButton::pressed, this, &ButtonPictures::Show);
        connect(&button, &QAbstractButton::released, this, &ButtonPictures::Show);
        connect(&button, &QAbstractButton::toggled, this, &ButtonPictures::Show);
        button.installEventFilter(this);
        Show();
    }

    void Show() {
        // A checked button counts as down; a disabled button shows the down face if checked, else
        // the disabled face, and an enabled one shows down or normal.
        const bool down = button_.isDown() || button_.isChecked();
        const QIcon& shown = !button_.isEnabled() ? (button_.isChecked() ? down_ : disabled_)
                             : down               ? down_
                                                  : normal_;
        button_.setIcon(shown);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            Show();
        // Returns false, so the button still handles every event itself.
        return false;
    }

private:
    QAbstractButton& button_;
    QIcon normal_, down_, disabled_;
};

} // namespace

// The folder is imgPath plus "/Theme/Graphics", so "C:/data" gives "C:/data/Theme/Graphics".
void SetThemeFolder(const QString& imgPath) {
    folder() = imgPath + "/Theme/Graphics";
}

QString ThemeFolder() {
    return folder();
}

// A picture that fails to load gives an empty icon.
QIcon ThemePicture(const QString& name) {
    const QPixmap shown = picture(name);
    return shown.isNull() ? QIcon() : only(shown);
}

void ThemeButton(QAbstractButton& button, const QString& normal, const QString& down) {
    ThemeButton3(button, normal, down, QString());
}

void ThemeButton3(QAbstractButton& button, const QString& normal, const QString& down,
                  const QString& disabled) {
    // Giving the same normal name again returns at once, so repeated ApplyTheme calls do not
    // rebuild the helper; a picture that fails to load leaves the button and its earlier pictures
    // as they were.
    if (button.property(kPictureProperty).toString() == normal)
        return;
    const QPixmap shown = picture(normal);
    if (shown.isNull())
        return;
    button.setProperty(kPictureProperty, normal);
    // A button themed again (its picture changed) drops the pictures it had.
    delete button.findChild<QObject*>(kPicturesName, Qt::FindDirectChildrenOnly);
    new ButtonPictures(button, shown, picture(down), picture(disabled));
    // A caption of one character or none is cleared, so the picture replaces, for example, a "✕"
    // text; longer captions stay.
    if (button.text().size() <= 1)
        button.setText(QString());
    // Names starting with "/Small/" get 24-pixel icons and all others 32; the icon size is only
    // ever raised, never lowered.
    const int side = normal.startsWith(kSmallFolder) ? kSmallPicture : kLargePicture;
    if (button.iconSize().width() < side)
        button.setIconSize(QSize(side, side));
    // Picture buttons wear the light face of the theme, flat and without a frame.
    button.setProperty("picture", true);
    // Unpolishing and polishing again makes the style re-read the style sheet, so the rules
    // selecting on the new "picture" property take effect.
    button.style()->unpolish(&button);
    button.style()->polish(&button);
}

} // namespace tolvar
