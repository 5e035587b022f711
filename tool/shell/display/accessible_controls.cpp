// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/accessible_controls.h"

#include "display/text_meter.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace tolvar {

namespace {

// Presents a button marked with kScreenButtonProperty to screen readers in the Button role, so its
// checked state reads as pressed rather than as a check box's tick.
class ScreenButton final : public QAccessibleWidget {
public:
    explicit ScreenButton(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        // With no accessible name set, the button's visible text serves as its name; every other
        // kind of text comes from the default widget handling.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Pressed follows the checked state, so the button reads as pressed while its screen is
        // open.
        state.pressed = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The only action offered is press, and it clicks the button, which also toggles its check and
    // emits its signals.
    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->click();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

class MeterReading final : public QAccessibleWidget {
public:
    explicit MeterReading(TextMeter* meter) : QAccessibleWidget(meter, QAccessible::StaticText) {}

    // "Engine Speed: 1250 rpm": what the meter shows, read in one line.
    QString text(QAccessible::Text kind) const override {
        const auto* meter = static_cast<const TextMeter*>(widget());
        if (kind == QAccessible::Name) {
            const QString units = meter->UnitsText();
            // Units are added only when there are some: caption "Engine Speed", value "1250" and
            // no units give "Engine Speed: 1250".
            return meter->CaptionText() + ": " + meter->ValueText() +
                   (units.isEmpty() ? QString() : " " + units);
        }
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks this factory for each object; returning null leaves that object its default interface.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    // Matched by the class name string, which includes the namespace.
    if (className == "tolvar::TextMeter")
        return new MeterReading(static_cast<TextMeter*>(object));
    // Only buttons whose property is set true get the button interface; other buttons keep the
    // default one.
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && button->property(kScreenButtonProperty).toBool())
        return new ScreenButton(button);
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    // The static flag means repeated calls install the factory only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(makeInterface);
}

} // namespace tolvar
