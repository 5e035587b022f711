// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/message_box.h"

#include "display/window_keys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvar {

namespace {

class MessageDialog final : public QDialog {
public:
    MessageDialog(const QString& text, const TextTable& texts, const MessageOptions& options,
                  QWidget* parent)
        : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
        setObjectName("frmMsgBox");
        // A screen reader announces the message as the window's name.
        setAccessibleName(text.section('\n', 0, 0));
        setAccessibleDescription(text);
        DeclareWindowKeys(*this, WindowKeys::EscapeClosesKeepsKeys);
        setStyleSheet("QDialog#frmMsgBox { background: #0000A0; border: 2px solid yellow; }"
                      "QLabel { color: white; }"
                      "QPushButton { background: #C0FFFF; color: black; min-width: 90px; "
                      "min-height: 30px; border: 2px solid #C0FFFF; border-radius: 4px; }"
                      "QPushButton:focus { background: white; border: 4px solid #FFB000; "
                      "font-weight: bold; }"
                      "QPushButton:pressed { background: #80E0E0; }");
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setObjectName("lblMsg");
        // Messages carry names from outside files (archive entries): never read as markup.
        label->setTextFormat(Qt::PlainText);
        QFont font("MS Sans Serif");
        font.setPointSize(options.fontSize);
        label->setFont(font);
        label->setWordWrap(true);
        // Alignment values other than 1 and 2 fall back to left.
        label->setAlignment(options.alignment == 1   ? Qt::AlignRight
                            : options.alignment == 2 ? Qt::AlignHCenter
                                                     : Qt::AlignLeft);
        layout->addWidget(label);
        // Must come after the font and word wrap are set, because the width is measured with the
        // label's font.
        fitLabel(*label);
        auto* row = new QHBoxLayout;
        layout->addLayout(row);
        QPushButton* first = nullptr;
        QPushButton* named = nullptr;
        auto add = [&](const char* name, const char* key, int result) {
            auto* button = new QPushButton(QString::fromStdString(texts.Translate(key)), this);
            button->setObjectName(name);
            // Return presses the button with the focus; the named one has it first.
            button->setAutoDefault(true);
            if (!first)
                first = button;
            // named stays null when defaultButton is not in the set, and the first button then
            // takes its place.
            if (result == options.defaultButton)
                named = button;
            // result_ is set before accept. Escape and the timeout close through reject and leave
            // it at ResultNone.
            connect(button, &QPushButton::clicked, this, [this, result] {
                result_ = result;
                accept();
            });
            row->addWidget(button);
        };
        // A stretch on each side centres the buttons in the row.
        row->addStretch();
        switch (options.buttons) {
        case MsgOkCancel:
            add("cmdOk", "Ok", ResultOk);
            add("cmdCancel", "Cancel", ResultCancel);
            break;
        case MsgYesNoNever:
            add("cmdYes", "Yes", ResultYes);
            add("cmdNo", "No", ResultNo);
            // "Never" reports ResultCancel, the same value as Cancel.
            add("cmdCancel", "Never", ResultCancel);
            break;
        case MsgYesNo:
            add("cmdYes", "Yes", ResultYes);
            add("cmdNo", "No", ResultNo);
            break;
        // Any other value, such as 2 or 5, gets a single Ok button.
        default:
            add("cmdOk", "Ok", ResultOk);
            break;
        }
        row->addStretch();
        // Every case adds at least one button, so byDefault is never null.
        QPushButton* byDefault = named ? named : first;
        byDefault->setDefault(true);
        byDefault->setFocus();
        // The timer is tied to this dialog, so it does not fire after the dialog has gone.
        if (options.timeoutMs >= 1)
            QTimer::singleShot(options.timeoutMs, this, &QDialog::reject);
    }
    int result() const { return result_; }

private:
    // A window does not size itself by a wrapped label's height for its width, so a long
    // message lost its last lines: the label gets a width and the height its lines need.
    static void fitLabel(QLabel& label) {
        const QScreen* screen = label.screen();
        // The widest a label may be is three fifths of the screen width, for example 1152 pixels
        // on a 1920-pixel screen, or 600 pixels without a screen.
        const int widest = screen ? screen->availableGeometry().width() * 3 / 5 : 600;
        int natural = 0;
        for (const QString& line : label.text().split('\n'))
            natural = std::max(natural, label.fontMetrics().horizontalAdvance(line));
        // The widest line sets the width: a 500-pixel line with no margin gives 504 pixels, and
        // longer lines stop at the cap and wrap.
        const int width = std::min(natural + 2 * label.margin() + 4, widest);
        label.setFixedWidth(width);
        // heightForWidth gives the height of the wrapped lines at that width, so none of them is
        // cut off.
        label.setMinimumHeight(label.heightForWidth(width));
    }

    int result_ = ResultNone;
};

} // namespace

// A modeless box deletes itself when it closes and returns 0 at once, so its caller never learns
// which button was pressed.
int ShowMessage(const QString& text, const TextTable& texts, const MessageOptions& options,
                QWidget* parent) {
    auto* box = new MessageDialog(text, texts, options, parent);
    if (options.modeless) {
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        return ResultNone;
    }
    // The result is read before the delete, because it lives in the dialog.
    box->exec();
    const int result = box->result();
    delete box;
    return result;
}

} // namespace tolvar
