// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/balloons.h"
#include "forms/message_box.h"
#include "forms/show_html.h"
#include "forms/text_fit.h"
#include "forms/translate_form.h"
#include "support/contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// Each test gets a fresh database built from the SQL below and a text table read from it. Rows map
// a tag to its text; 'Empty' has a NULL text, so the key exists without a translation.
class UiTexts : public ::testing::Test {
protected:
    void SetUp() override {
        DiagLoader::Load(DiagLoader::BuildImage({R"sql(
CREATE TABLE "English US" (Tag TEXT, Text TEXT);
INSERT INTO "English US" VALUES ('frmMain', 'Tolvar Diagnostic System'),
  ('Data Display', 'Data Display'), ('Units', 'Units'), ('Empty', NULL),
  ('cwbData', 'Open the data display'), ('cmdHelp', 'Help on this screen'),
  ('Ok', 'OK'), ('Cancel', 'Cancel'), ('Yes', 'Yes'), ('No', 'No'), ('Never', 'Never');
)sql"}),
                         db, true);
        // TextTable reads the "English US" table, so the database must already be loaded.
        texts = TextTable(db, "English US");
    }
    // The control is a child of form, so form deletes it. The "tag" property holds what
    // TranslateForm reads: a key in brackets is looked up, and text without brackets is left
    // alone.
    template <typename T> T* Add(QWidget& form, const char* name, const char* tag) {
        auto* control = new T(&form);
        control->setObjectName(name);
        control->setProperty("tag", tag);
        return control;
    }
    DiagDatabase db;
    TextTable texts;
};

// Traced cases: "[Data Display]" is found and becomes the text; "[NoSuchKey]" is absent and shows
// as "*NoSuchKey*"; "[Empty]" has a NULL text, so the bracketed tag stays as the text. Plain
// "Units" leaves the label's text as it was, and the form's own tag sets the window title.
TEST_F(UiTexts, TranslateFormByControlKind) {
    QWidget form;
    form.setProperty("tag", "frmMain");
    auto* label = Add<QLabel>(form, "lblData", "[Data Display]");
    auto* missing = Add<QLabel>(form, "lblMissing", "[NoSuchKey]");
    auto* empty = Add<QLabel>(form, "lblEmpty", "[Empty]");
    auto* check = Add<QCheckBox>(form, "chkUnits", "[Units]");
    auto* group = Add<QGroupBox>(form, "fraUnits", "[Units]");
    auto* line = Add<QLineEdit>(form, "txtUnits", "[Units]");
    auto* radio = Add<QRadioButton>(form, "optUnits", "[Units]");
    auto* pictureRadio = Add<QRadioButton>(form, "optPicture", "[Units]");
    // A radio button with an icon gets the translation as its tooltip instead of its text.
    pictureRadio->setIcon(QIcon(QPixmap(8, 8)));
    auto* button = Add<QPushButton>(form, "cmdData", "[Data Display]");
    // For tool buttons the translation replaces the "tag" property itself, not a visible text.
    auto* picture = Add<QToolButton>(form, "cwbData", "[Data Display]");
    // A blank "[ ]" tag is expected to be looked up by the object name: "cmdHelp" yields that
    // row's text.
    auto* named = Add<QPushButton>(form, "cmdHelp", "[ ]");
    // A combo box is expected to keep an empty current text.
    auto* combo = Add<QComboBox>(form, "cboUnits", "[Units]");
    auto* plain = Add<QLabel>(form, "lblPlain", "Units");
    plain->setText("unchanged");

    TranslateForm(form, texts);
    EXPECT_EQ(form.windowTitle(), "Tolvar Diagnostic System");
    EXPECT_EQ(label->text(), "Data Display");
    EXPECT_EQ(missing->text(), "*NoSuchKey*");
    EXPECT_EQ(empty->text(), "[Empty]");
    EXPECT_EQ(check->text(), "Units");
    EXPECT_EQ(group->title(), "Units");
    EXPECT_EQ(line->text(), "Units");
    EXPECT_EQ(radio->text(), "Units");
    EXPECT_EQ(pictureRadio->toolTip(), "Units");
    EXPECT_EQ(button->text(), "Data Display");
    EXPECT_EQ(picture->property("tag").toString(), "Open the data display");
    EXPECT_EQ(named->property("tag").toString(), "Help on this screen");
    EXPECT_EQ(combo->currentText(), "");
    EXPECT_EQ(plain->text(), "unchanged");
}

// Presses a button of the message box once it is up.
void pressLater(const char* button) {
    // The 20 ms timer fires once ShowMessage has entered its modal loop, so the box is the active
    // modal widget. A failed ASSERT only returns from the lambda and does not end the test.
    QTimer::singleShot(20, [button] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* target = box->findChild<QPushButton*>(button);
        ASSERT_NE(target, nullptr) << button;
        target->click();
    });
}

// Each case presses one button by object name and expects its result. In a YesNoNever box the
// Never answer sits on "cmdCancel" and gives ResultCancel.
TEST_F(UiTexts, MessageBoxResults) {
    struct Case {
        int buttons;
        const char* press;
        int result;
    };
    const Case cases[] = {{MsgOk, "cmdOk", ResultOk},
                          {MsgOkCancel, "cmdCancel", ResultCancel},
                          {MsgYesNoNever, "cmdCancel", ResultCancel},
                          {MsgYesNoNever, "cmdYes", ResultYes},
                          {MsgYesNo, "cmdNo", ResultNo}};
    for (const auto& c : cases) {
        // The press is queued before ShowMessage because ShowMessage blocks until the box closes.
        pressLater(c.press);
        EXPECT_EQ(ShowMessage("Clear the codes?", texts, {c.buttons}), c.result) << c.press;
    }
}

// Return presses the button the caller names (the safe answer of a destructive question),
// else the first; the chosen one shows it.
TEST_F(UiTexts, ReturnPressesTheDefaultButton) {
    struct Case {
        int buttons;
        int defaultButton;
        int result;
    };
    // Fallback cases: with ResultNone, Yes is pressed as the first button. An Ok box asked to
    // default to No has no No button, so Return gives ResultOk.
    const Case cases[] = {{MsgYesNo, ResultNo, ResultNo},
                          {MsgYesNo, ResultNone, ResultYes},
                          {MsgYesNoNever, ResultCancel, ResultCancel},
                          {MsgOkCancel, ResultCancel, ResultCancel},
                          {MsgOk, ResultNo, ResultOk}};
    for (const auto& c : cases) {
        QTimer::singleShot(20, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // The key goes to the box and not to a focused button, so the result depends only on
            // which button the box made the default.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        });
        MessageOptions options;
        options.buttons = c.buttons;
        options.defaultButton = c.defaultButton;
        EXPECT_EQ(ShowMessage("Clear the codes?", texts, options), c.result) << c.defaultButton;
    }
}

// A white ButtonText palette is set for the whole application. Each button's text must then reach
// a contrast of at least 4.5, sampled three pixels down at the middle of the button's width.
TEST_F(UiTexts, MessageBoxButtonsRead) {
    // The tool's dark look: light text on buttons unless a window says otherwise.
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    QTimer::singleShot(20, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (auto* button : box->findChildren<QPushButton*>())
            EXPECT_GE(
                testing::TextContrast(button->grab().toImage(), QPoint(button->width() / 2, 3)),
                4.5)
                << button->objectName().toStdString();
        box->findChild<QPushButton*>("cmdNo")->click();
    });
    EXPECT_EQ(ShowMessage("Update now?", texts, {MsgYesNoNever}), ResultNo);
    // The default palette is restored so that later tests do not inherit white button text.
    QApplication::setPalette(QPalette());
}

// The third button of a YesNoNever box keeps the object name "cmdCancel" but takes its label from
// the 'Never' row. The message label is expected at 18 points.
TEST_F(UiTexts, NeverButtonCarriesItsText) {
    QTimer::singleShot(20, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findChild<QPushButton*>("cmdCancel")->text(), "Never");
        EXPECT_EQ(box->findChild<QLabel*>("lblMsg")->font().pointSize(), 18);
        box->findChild<QPushButton*>("cmdNo")->click();
    });
    EXPECT_EQ(ShowMessage("Update now?", texts, {MsgYesNoNever}), ResultNo);
}

// A long message wraps over several lines, and every line is shown.
TEST_F(UiTexts, AWrappedMessageShowsAllItsLines) {
    // The text is eight repeated sentences plus a path split over two lines. The label must be at
    // least as tall as heightForWidth asks at its width, so no line is cut, and it must lie wholly
    // inside the box.
    const QString text = QString("The settings file could not be read. ").repeated(8) + "\n\n" +
                         "/home/someone/.config/VKT/\nTolvar Diagnostic System.ini.unreadable";
    QTimer::singleShot(20, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("lblMsg");
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_TRUE(box->rect().contains(label->geometry()));
        box->findChild<QPushButton*>("cmdOk")->click();
    });
    EXPECT_EQ(ShowMessage(text, texts, {}), ResultOk);
}

TEST_F(UiTexts, TimedMessageClosesByItselfWithoutAResult) {
    QElapsedTimer timer;
    timer.start();
    MessageOptions options;
    options.timeoutMs = 100;
    // A timed-out box returns ResultNone. The elapsed check allows 10 ms below the 100 ms timeout.
    EXPECT_EQ(ShowMessage("Connected.", texts, options), ResultNone);
    EXPECT_GE(timer.elapsed(), 90);
}

// Escape closes even a Yes/No box with ResultNone rather than ResultNo.
TEST_F(UiTexts, EscapeClosesWithoutAResult) {
    QTimer::singleShot(20, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(ShowMessage("Leave?", texts, {MsgYesNo}), ResultNone);
}

// TextWidth measures with the label's current font, so tripling the point size widens the same
// word.
TEST_F(UiTexts, TextWidthGrowsWithTheTextAndTheFont) {
    QLabel label;
    const int narrow = TextWidth("Engine", label);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(TextWidth("Engine Speed", label), narrow);
    QFont big = label.font();
    big.setPointSize(big.pointSize() * 3);
    label.setFont(big);
    EXPECT_GT(TextWidth("Engine", label), narrow);
}

// Long text at 18 points must shrink to fit; a short "OK" in a box of the same size keeps its 18
// points.
TEST_F(UiTexts, FitTextBoxShrinksLongTextUntilItFits) {
    QTextEdit box;
    box.resize(300, 120);
    QFont font = box.font();
    font.setPointSizeF(18);
    box.setFont(font);
    box.setPlainText(QString("A long description of a trouble code, ").repeated(8));
    FitTextBox(box, 120, 120);
    EXPECT_LT(box.font().pointSizeF(), 18.0);

    QTextEdit shortBox;
    shortBox.resize(300, 120);
    shortBox.setFont(font);
    shortBox.setPlainText("OK");
    FitTextBox(shortBox, 120, 120);
    EXPECT_EQ(shortBox.font().pointSizeF(), 18.0);
}

// The main window's rule: every control but the two status labels, and only while the
// "Balloons" setting is on; the text is the control's tag.
TEST_F(UiTexts, BalloonsFollowTheScreenAndTheSetting) {
    QWidget screen;
    auto* data = new QToolButton(&screen);
    data->setObjectName("cwbData");
    data->setProperty("tag", "Data display (F2)");
    auto* status = new QLabel(&screen);
    status->setObjectName("lblStatus");
    status->setProperty("tag", "Connected.");
    bool on = true;
    // The excluded names are lowercase while the label is "lblStatus", so the match ignores case.
    // The setting is a lambda holding `on` by reference, so changing `on` takes effect without
    // rebuilding Balloons.
    Balloons balloons(screen, BalloonsExceptFor({"lblstatustext", "lblstatus"}),
                      [&on] { return on; });
    EXPECT_EQ(balloons.TextFor(*data), "Data display (F2)");
    EXPECT_EQ(balloons.TextFor(*status), "");
    data->setProperty("balloonNote", "Not available yet.");
    // A "balloonNote" property is added on a new line after the tag's text.
    EXPECT_EQ(balloons.TextFor(*data), "Data display (F2)\nNot available yet.");
    on = false;
    EXPECT_EQ(balloons.TextFor(*data), "");

    on = true;
    auto* later = new QToolButton(&screen);
    later->setObjectName("BtnTrigger");
    later->setProperty("tag", "Mark the recording");
    // The screen is shown so that the tooltip event is delivered to a visible control. The button
    // was created after Balloons, so a tooltip here shows that later children are covered too.
    screen.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), later->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(later, &help);
    EXPECT_EQ(QToolTip::text(), "Mark the recording") << "a control added later has one too";

    // BalloonsOnlyFor returns a predicate that is true only for the listed names.
    const auto only = BalloonsOnlyFor({"btnclearcodes", "btnff", "btntc"});
    EXPECT_TRUE(only("btnff"));
    EXPECT_FALSE(only("btnprint"));
}

TEST_F(UiTexts, ShowHtmlReplacesThePage) {
    QTextBrowser browser;
    // Each call replaces the page; the second text shows no trace of the first.
    ShowHtml(&browser, "<html><body><h3>Loading, please wait.</h3></body></html>");
    EXPECT_EQ(browser.toPlainText(), "Loading, please wait.");
    ShowHtml(&browser, "<html><body><h3>No manual exists.</h3></body></html>");
    EXPECT_EQ(browser.toPlainText(), "No manual exists.");
    // A null browser must be accepted: the test passes only if this call returns.
    ShowHtml(nullptr, "<p>ignored</p>");
}

} // namespace
} // namespace tolvar
