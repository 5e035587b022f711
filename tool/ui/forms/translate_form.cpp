// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/translate_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

namespace tolvar {

namespace {

QString tr(const TextTable& texts, const QString& key) {
    return QString::fromStdString(texts.Translate(key.toStdString()));
}

bool known(const QString& text) {
    return !text.isEmpty() && !text.startsWith('*');
}

// What a screen reader says for a tab stop or a button: the text of the key in its
// "nameKey" property, else its balloon (a picture button's, or one tagged "[ ]"), else
// its caption as the control shows it.
void nameControl(QWidget& control, const TextTable& texts) {
    const bool button = qobject_cast<QAbstractButton*>(&control) != nullptr;
    if (!button && !(control.focusPolicy() & Qt::TabFocus))
        return;
    const QString key = control.property("nameKey").toString();
    const QString balloon = button ? control.property("tag").toString() : QString();
    auto* group = qobject_cast<QGroupBox*>(control.parentWidget());
    if (!key.isEmpty() && known(tr(texts, key)))
        control.setAccessibleName(tr(texts, key));
    else if (known(balloon) && !balloon.startsWith('['))
        control.setAccessibleName(balloon);
    else if (qobject_cast<QRadioButton*>(&control) && group)
        // "On" and "Off" say what they switch only with their group's title.
        control.setAccessibleName(group->title() + ": " +
                                  static_cast<QRadioButton&>(control).text());
}

} // namespace

void TranslateForm(QWidget& form, const TextTable& texts) {
    const QString title = form.property("tag").toString();
    if (!title.isEmpty())
        form.setWindowTitle(tr(texts, title));
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString tag = control->property("tag").toString();
        if (tag.size() <= 2 || !tag.startsWith('[') || !tag.endsWith(']'))
            continue;
        const QString key = tag.mid(1, tag.size() - 2);
        const QString text = tr(texts, key);
        if (auto* radio = qobject_cast<QRadioButton*>(control)) {
            if (radio->icon().isNull())
                radio->setText(text);
            else
                radio->setToolTip(text);
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            check->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A standard button shows its text; a picture button keeps its key in its name.
            const bool picture = !button->icon().isNull() || qobject_cast<QToolButton*>(button);
            if (picture || key.trimmed().isEmpty())
                button->setProperty("tag", tr(texts, button->objectName()));
            else
                button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->pixmap().isNull())
                label->setText(text);
            else
                label->setToolTip(text);
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            group->setTitle(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
            line->setText(text);
        } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
            edit->setPlainText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            plain->setPlainText(text);
        }
    }
    for (QWidget* control : form.findChildren<QWidget*>())
        nameControl(*control, texts);
}

} // namespace tolvar
