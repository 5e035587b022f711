// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

namespace tolvar {

// A chooser list with a title: big entries, chosen by click, Enter or a double click; the
// highlight follows the keys. Closing it without a choice (Escape or the close entry)
// reports an entry chosen at position 0 with the text "KeyQuit" or "CmdQuit".
class MenuList final : public QWidget {
    Q_OBJECT
public:
    explicit MenuList(QWidget* parent = nullptr);

    void AddItem(const QString& text);
    void Clear();
    QString ItemText(int position) const; // from 1
    int Count() const;
    void SetTitle(const QString& title);
    QString Title() const;
    int Selected() const; // from 1, 0 for none
    void SetSelected(int position);
    // The size the list needs for its entries and title.
    QSize PreferredSize() const;
    // The first option: offer the close entry at the end of the list.
    void SetCloseEntry(bool on);
    // What a screen reader and the balloon call the close entry (its face is only "✕").
    void SetCloseName(const QString& name);

signals:
    void Chosen(int position, const QString& text);
    void HighlightMoved(int position, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int row);
    QLabel* title_;
    QListWidget* list_;
    bool closeEntry_ = true;
    QString closeName_;
};

// Was the list closed rather than an entry chosen?
inline bool IsQuitChoice(const QString& text) {
    return text == "CmdQuit" || text == "KeyQuit" || text.isEmpty();
}

} // namespace tolvar
