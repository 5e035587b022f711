// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "windows/screen_window.h"

namespace tolvar {

class DiagramView;
class ScreenContext;

// frmWiringDiagram: a wiring diagram or picture in the image viewer, with its tools. Opened
// over the screen that names the picture; closing it returns there.
class WiringDiagramScreen final : public ScreenWindow {
public:
    WiringDiagramScreen(ScreenContext& context, const QString& path);
    // Opens the picture over the current screen; a picture that cannot be read is said
    // and the screen stays. False then.
    static bool OpenOver(ScreenContext& context, const ScreenWindow& current,
                         const std::string& path);

    DiagramView& View() const { return *view_; }

private:
    ScreenContext& context_;
    DiagramView* view_;
};

} // namespace tolvar
