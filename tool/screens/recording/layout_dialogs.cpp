// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/layout_dialogs.h"

#include "binding/screen_services.h"
#include "display/menu_list.h"
#include "forms/message_box.h"
#include "windows/item_select_window.h"
#include "windows/screen_context.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace tolvar {

namespace {

// The messages are their own text keys.
constexpr const char* kGridFilesMissing =
    "Grid restoration files are missing.  No grid configurations have been modified.";
constexpr const char* kSensorFilesMissing =
    "Sensor restoration files are missing.  No sensor configurations have been modified.";

// Returns whether the caller should go on to load slot 1. It returns true when the factory file is
// missing and when the user agreed, even if the import then failed. It returns false only when the
// user declined.
bool restoreFactorySlots(ScreenContext& context, const LayoutSlots& layouts, LayoutKind kind) {
    const QString file = layouts.FactoryFile(context.CurrentSettings().AppPath);
    if (!QFileInfo::exists(file)) {
        context.ShowMessage(context.Texts().Translate(
                                kind == LayoutKind::Grid ? kGridFilesMissing : kSensorFilesMissing),
                            0, true);
        return true;
    }
    MessageOptions question;
    question.buttons = MsgYesNo;
    question.alignment = 2;
    // No is the default, so a stray Return keeps the user's slots untouched.
    question.defaultButton = ResultNo;
    if (ShowMessage(context.Translated("RestoreDefaultsAsk"), context.Texts(), question) !=
        ResultYes)
        return false;
    const RegImportResult imported = context.SettingsStore().Import(file);
    if (!imported.ok)
        context.ShowMessage(imported.error.toStdString(), 0, true);
    return true;
}

} // namespace

// The list holds Entries() in order, followed by "Restore Defaults". When Entries() returns
// exactly kSlots entries, that last entry sits at kRestoreDefaultsEntry; with five slots that is
// position 6.
void ShowLoadList(ScreenContext& context, LayoutSlots& layouts, const std::string& titleKey,
                  const std::function<void(int, const QString&)>& chosen) {
    ItemSelectWindow window;
    MenuList& list = window.List();
    list.SetTitle(context.Translated(titleKey));
    list.SetCloseName(context.Translated("Close"));
    for (const QString& entry : layouts.Entries())
        list.AddItem(entry);
    list.AddItem(context.Translated("Restore Defaults"));
    // The window closes before chosen runs, so the callback opens any message or dialog with the
    // list already gone. The captured references stay valid because exec below blocks until the
    // window closes.
    QObject::connect(&list, &MenuList::Chosen, &window,
                     [&window, &chosen](int position, const QString& text) {
                         window.close();
                         chosen(position, text);
                     });
    window.FitToList();
    window.exec();
}

// Worked cases with five slots: position 0 or 7, or a quit choice, gives none. A filled slot 3
// gives 3. Position 6 runs the restore and gives 1, or none when the user answers No.
std::optional<int> SlotToLoad(ScreenContext& context, LayoutSlots& layouts, LayoutKind kind,
                              int position, const QString& text) {
    if (IsQuitChoice(text) || position < 1 || position > kRestoreDefaultsEntry ||
        layouts.IsEmptyEntry(text, position))
        return std::nullopt;
    if (position == kRestoreDefaultsEntry) {
        if (!restoreFactorySlots(context, layouts, kind))
            return std::nullopt;
        return 1;
    }
    return position;
}

// The widgets are children of window and go with it when the function returns. The lambdas capture
// locals by reference, so show must finish with the dialog before it returns.
void SaveLayoutDialog(ScreenContext& context, LayoutSlots& layouts, LayoutState& state,
                      const std::string& titleKey, const QStringList& tags, bool keepTypedName,
                      const std::function<void(QDialog&)>& show) {
    ItemSelectWindow window;
    MenuList& list = window.List();
    list.SetTitle(context.Translated(titleKey));
    list.SetCloseName(context.Translated("Close"));
    const QStringList entries = layouts.Entries();
    for (const QString& entry : entries)
        list.AddItem(entry);
    auto* name = new QLineEdit(&window);
    name->setObjectName("txtNewName");
    name->setAccessibleName(context.Translated("Layout name"));
    name->setFont(QFont("Arial", 16));
    auto* save = new QPushButton(context.Translated("Save"), &window);
    save->setObjectName("cmdSaveNew");
    auto* instruction = new QLabel(&window);
    instruction->setObjectName("lblSaveInst");
    instruction->setWordWrap(true);
    instruction->setFrameShape(QFrame::Box);
    window.layout()->addWidget(name);
    window.layout()->addWidget(save);
    window.layout()->addWidget(instruction);
    // Set only by textEdited, which fires on the user's typing and not on setText, so the prefills
    // below never count as typed.
    bool typed = false;
    QObject::connect(name, &QLineEdit::textEdited, &window, [&typed] { typed = true; });
    // position is 1-based. entries.value gives an empty string past the end, and IsEmptyEntry then
    // decides whether the box is cleared or filled with the slot's name.
    auto showEntry = [&](int position) {
        const QString entry = entries.value(position - 1);
        const bool keep = keepTypedName && typed;
        if (layouts.IsEmptyEntry(entry, position)) {
            if (!keep)
                name->clear();
            instruction->setText(context.Translated("TypeName"));
        } else {
            if (!keep)
                name->setText(entry);
            instruction->setText(context.Translated("ChangeName"));
        }
        name->setFocus();
    };
    // A current slot in 1..kSlots preselects its row and prefills its name. A slot of 0 or out of
    // range asks the user to pick a slot first.
    if (state.Slot >= 1 && state.Slot <= LayoutSlots::kSlots) {
        instruction->setText(context.Translated("ChangeName"));
        list.SetSelected(state.Slot);
        name->setText(entries.value(state.Slot - 1));
    } else {
        instruction->setText(context.Translated("SelectSlot"));
    }
    QObject::connect(&list, &MenuList::HighlightMoved, &window,
                     [&](int position, const QString&) { showEntry(position); });
    QObject::connect(&list, &MenuList::Chosen, &window, [&](int position, const QString& text) {
        // Choosing a real slot only moves the name box, as a highlight does. The dialog closes on
        // a quit choice or a position below 1.
        if (IsQuitChoice(text) || position < 1)
            window.close();
        else
            showEntry(position);
    });
    // Checks run in order: no slot, blank name, then the same name in another slot. With entries
    // {"Road","Idle"}, saving "Road" into slot 2 is refused, while saving it into slot 1 keeps
    // that slot's own name. The comparison is exact and uses the entries read when the dialog
    // opened.
    QObject::connect(save, &QPushButton::clicked, &window, [&] {
        const int slot = list.Selected();
        const QString chosen = name->text().trimmed();
        if (slot < 1) {
            instruction->setText(context.Translated("SelectSlot"));
            return;
        }
        if (chosen.isEmpty()) {
            instruction->setText(context.Translated("BlankName"));
            return;
        }
        for (int other = 1; other <= entries.size(); ++other) {
            if (other != slot && entries[other - 1] == chosen) {
                instruction->setText(context.Translated("DupeName"));
                return;
            }
        }
        // Whether or not Save reports success, the slot becomes current, Modified is cleared and
        // the dialog closes; a failure only adds the message.
        if (!layouts.Save(slot, chosen, tags))
            context.ShowMessage(context.Texts().Translate("ErrorConfigSave"), 0, true);
        state.Slot = slot;
        state.Modified = false;
        window.close();
    });
    // Typing starts at once: the name box has the focus, Return saves, Tab reaches the list.
    QObject::connect(name, &QLineEdit::returnPressed, save, &QPushButton::click);
    name->setFocus();
    // The list keeps its fitted height; the name box, button and a two-line instruction go
    // below it, and the whole stays centred so that it never covers the button bar.
    instruction->setMinimumHeight(instruction->fontMetrics().height() * 2 + 8);
    window.FitToList();
    // spacing() can be -1 when no spacing applies, so it is clamped at 0. Example: name 30 px,
    // button 30 px, instruction 2×16+8 = 40 px and spacing 6 add 118 px to the fitted height.
    const int spacing = std::max(window.layout()->spacing(), 0);
    window.resize(window.width(), window.height() + name->sizeHint().height() +
                                      save->sizeHint().height() + instruction->minimumHeight() +
                                      3 * spacing);
    // primaryScreen can be null, and then the window keeps its position.
    if (QScreen* display = QApplication::primaryScreen())
        window.move(display->availableGeometry().center() - window.rect().center());
    show(window);
}

} // namespace tolvar
