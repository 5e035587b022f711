// SPDX-License-Identifier: GPL-3.0-or-later
#include "wiring_diagram/wiring_diagram.h"

#include "diagnosis/code_details.h"
#include "display/title_label.h"
#include "settings/settings.h"
#include "windows/screen_context.h"
#include "wiring_diagram/diagram_view.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tolvar {

// view_ is created in the initializer list, so the button lambdas below can use it.
WiringDiagramScreen::WiringDiagramScreen(ScreenContext& context, const QString& path)
    : ScreenWindow("frmWiringDiagram"), context_(context), view_(new DiagramView(this)) {
    setProperty("tag", "Wiring Diagram");
    auto* layout = new QVBoxLayout(this);
    QLabel* title =
        NewTitleLabel(this, "Label1", "[Wiring Diagram]", Qt::AlignLeft | Qt::AlignVCenter);
    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    // One tool at a time, kept by hand: in a button group Tab would reach only the chosen
    // tool's button.
    auto tools = std::make_shared<std::vector<QToolButton*>>();
    // Each tool's button shows the text of its own name; the chosen tool stays lit.
    auto button = [this, top](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setProperty("tag", "[ ]");
        b->setText(context_.Translated(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Tab reaches the button, but a click does not take it, so the keyboard focus stays on the
        // diagram.
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumHeight(36);
        top->addWidget(b);
        return b;
    };
    view_->setObjectName("picDiagram");
    view_->setProperty("nameKey", "Wiring Diagram");
    QToolButton* fit = button("BtnDefault");
    connect(fit, &QToolButton::clicked, this, [this] { view_->Fit(); });
    const std::pair<const char*, DiagramView::Tool> toolButtons[] = {
        {"BtnZRect", DiagramView::Tool::ZoomRectangle},
        {"BtnZoom", DiagramView::Tool::Zoom},
        {"BtnPan", DiagramView::Tool::Pan},
        {"BtnMagnify", DiagramView::Tool::Magnifier}};
    for (const auto& entry : toolButtons) {
        const DiagramView::Tool tool = entry.second;
        QToolButton* b = button(entry.first);
        b->setCheckable(true);
        // Only the zoom-rectangle button starts checked, matching the view's starting tool.
        b->setChecked(tool == DiagramView::Tool::ZoomRectangle);
        tools->push_back(b);
        connect(b, &QToolButton::toggled, this, [this, tools, b, tool](bool on) {
            // Clicking the lit button unchecks it; with no other tool checked, it is checked
            // again.
            if (!on) {
                if (std::none_of(tools->begin(), tools->end(),
                                 [](const QToolButton* t) { return t->isChecked(); }))
                    b->setChecked(true); // the chosen tool stays chosen
                return;
            }
            // Each button unchecked here fires its own toggled(false), but b is already checked,
            // so those handlers return at once.
            for (QToolButton* other : *tools)
                if (other != b)
                    other->setChecked(false);
            view_->SetTool(tool);
        });
    }
    QToolButton* exit = button("cmdExit");
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->setToolButtonStyle(Qt::ToolButtonIconOnly);
    exit->setIconSize(QSize(32, 32));
    connect(exit, &QToolButton::clicked, this, [this] { context_.CloseScreen(*this); });
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    // A failed load leaves the view empty, which OpenOver checks before showing the screen.
    view_->Load(path);
    // Focus given to the screen goes to the view, so the zoom keys work at once.
    setFocusProxy(view_);
}

bool WiringDiagramScreen::OpenOver(ScreenContext& context, const ScreenWindow& current,
                                   const std::string& path) {
    // A language may have its own drawing (Images/<language>/<file>), as it has its own manuals.
    const std::filesystem::path given(path);
    // When no drawing is found for the current language, the given path is used as it is.
    const std::optional<ManualTarget> own =
        ResolveManualTarget(given.parent_path().string(), given.filename().string(), {},
                            context.CurrentSettings().Language.toStdString());
    const QString file = QString::fromStdString(own ? own->file : path);
    auto* screen = new WiringDiagramScreen(context, file);
    // The screen is built first to test the file; when it is unreadable, the user sees only the
    // file's name.
    if (!screen->View().HasPicture()) {
        delete screen;
        context.ShowMessage(context.Texts().Translate("WiringDiagramMissing") + " " +
                                QFileInfo(file).fileName().toStdString(),
                            0, true);
        return false;
    }
    // The context may never call the factory; in that case the screen was never handed out, so it
    // is deleted here.
    bool made = false;
    const bool opened = context.OpenOver(current,
                                         [screen, &made](ScreenContext&) {
                                             made = true;
                                             return screen;
                                         },
                                         {});
    if (!made)
        delete screen;
    // The context's answer is returned as it is, whether or not the factory ran.
    return opened;
}

} // namespace tolvar
