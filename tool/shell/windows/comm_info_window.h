// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QButtonGroup;

namespace tolvar {

// The comm server's five diagnostic pages (debug mode, Alt+I).
class CommInfoWindow final : public QWidget {
public:
    using GetInfo = std::function<QString(int16_t index)>;
    explicit CommInfoWindow(GetInfo getInfo);

    void ShowPage(int index); // 0..4
    void Repeat();
    int Page() const { return page_; }
    QString Text() const;

private:
    GetInfo getInfo_;
    QPlainTextEdit* info_;
    QButtonGroup* pages_;
    int page_ = 0;
};

} // namespace tolvar
