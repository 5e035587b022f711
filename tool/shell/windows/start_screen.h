// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/screen_window.h"

#include <functional>

class QLabel;

namespace tolvar {

// The start screen that stays behind every other screen: the vehicle's picture, its name
// and the version. A value that reaches it stops that item's polling.
class StartScreen final : public ScreenWindow {
public:
    using StopItem = std::function<void(int position)>;
    explicit StartScreen(StopItem stopItem);

    void SetPicture(const QString& path);
    void SetVehicleText(const QString& text);
    void SetVersionText(const QString& text);
    void ShowPicture(bool shown);
    QString VehicleText() const;
    void SetShuttingDown(bool ending) { ending_ = ending; }
    bool RefusesUnload() const override { return !ending_; }
    void GotData(const ShownValue&, RequestItem& item, int32_t) override;

private:
    StopItem stopItem_;
    class PictureView* picture_;
    QLabel* vehicle_;
    QLabel* version_;
    bool ending_ = false;
};

} // namespace tolvar
