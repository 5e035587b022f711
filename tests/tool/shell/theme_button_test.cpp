// SPDX-License-Identifier: GPL-3.0-or-later
// A theme picture button: its picture follows its state, and a missing picture leaves a
// usable button with its text.
#include "pictures/theme_colours.h"
#include "windows/theme_button.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

class ThemeButtonTest : public ::testing::Test {
protected:
    ThemeButtonTest() {
        SetThemeFolder(images.path());
        QDir(images.path()).mkpath("Theme/Graphics");
    }
    // A picture of one colour in the theme folder.
    void Draw(const QString& name, const QColor& colour) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(ThemeFolder() + name + ".png"));
    }
    static QColor Shown(const QAbstractButton& button) {
        return button.icon().pixmap(16).toImage().pixelColor(8, 8);
    }
    QTemporaryDir images;
};

TEST_F(ThemeButtonTest, ThePictureFollowsTheButtonsState) {
    Draw("/Go", Qt::red);
    Draw("/Go_down", Qt::green);
    Draw("/Go_disabled", Qt::blue);
    QToolButton button;
    button.setCheckable(true);
    ThemeButton3(button, "/Go", "/Go_down", "/Go_disabled");
    EXPECT_EQ(Shown(button), QColor(Qt::red));
    button.setDown(true);
    emit button.pressed();
    EXPECT_EQ(Shown(button), QColor(Qt::green));
    button.setDown(false);
    emit button.released();
    EXPECT_EQ(Shown(button), QColor(Qt::red));
    button.setChecked(true);
    EXPECT_EQ(Shown(button), QColor(Qt::green));
    button.setChecked(false);
    button.setEnabled(false);
    EXPECT_EQ(Shown(button), QColor(Qt::blue));
    // The bar's button of the screen open now is checked and disabled: it stays down.
    button.setChecked(true);
    EXPECT_EQ(Shown(button), QColor(Qt::green));
}

TEST_F(ThemeButtonTest, WithoutADisabledPictureTheNormalOneIsGreyed) {
    Draw("/Up", Qt::red);
    Draw("/Up_down", Qt::green);
    QPushButton button;
    ThemeButton(button, "/Up", "/Up_down");
    button.setEnabled(false);
    EXPECT_EQ(Shown(button), kThemeDisabled);
}

TEST_F(ThemeButtonTest, AMissingPictureLeavesAUsableButtonWithItsText) {
    for (const QString& text : {QString::fromUtf8("✕"), QString("Arm Trigger")}) {
        QPushButton button(text);
        ThemeButton3(button, "/Close", "/Close_down", "/Close_disabled");
        EXPECT_EQ(button.text(), text);
        EXPECT_TRUE(button.icon().isNull());
        int clicked = 0;
        QObject::connect(&button, &QPushButton::clicked, [&clicked] { ++clicked; });
        button.click();
        EXPECT_EQ(clicked, 1);
    }
    // With its picture, a stand-in sign gives way and a caption stays.
    Draw("/Close", Qt::red);
    QPushButton sign(QString::fromUtf8("✕")), caption("Close");
    ThemeButton(sign, "/Close", "/Close_down");
    ThemeButton(caption, "/Close", "/Close_down");
    EXPECT_EQ(sign.text(), QString());
    EXPECT_EQ(caption.text(), "Close");
    EXPECT_FALSE(sign.icon().isNull());
}

} // namespace
} // namespace tolvar
