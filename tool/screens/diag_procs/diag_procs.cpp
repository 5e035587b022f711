// SPDX-License-Identifier: GPL-3.0-or-later
#include "diag_procs/diag_procs.h"

#include "binding/screen_services.h"
#include "code_details/code_details.h"
#include "diagnose/diagnose_screen.h"
#include "display/title_label.h"
#include "windows/screen_context.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace tolvar {

namespace {

// Each list entry stores its position in list_.codes or list_.charts, so Go finds the definition
// without relying on the entry's text.
constexpr int kEntryRole = Qt::UserRole + 1;

} // namespace

// The procedure list is built once, from the vehicle's ID and diagnostics flag; later vehicle
// changes are not reflected while the screen is open.
DiagProcsScreen::DiagProcsScreen(SystemContext& context)
    : ScreenWindow("frmDiagProcs"), context_(context),
      list_(BuildProcedureList(
          context.Model(), context.Texts(), context.Vehicles(), context.Ecu().Vehicle().VehicleID,
          context.Ecu().Vehicle().DiagnosticsAvailable, context.Diagnostics())),
      codes_(new QListWidget(this)), charts_(new QListWidget(this)), version_(new QLabel(this)) {
    setProperty("tag", "Diag Procs");
    auto* layout = new QGridLayout(this);
    layout->addWidget(NewTitleLabel(this, "lblTitle", "[Diag Procs]", Qt::AlignCenter), 0, 0, 1, 2);
    // Makes a caption the buddy of its list, so the caption's shortcut focuses the list. The
    // caption sits in row 1 and the list in row 2 of the given column. The list's width is fixed
    // to the column, with text wrapping in place of a horizontal scroll bar.
    auto heading = [this, layout](const char* name, const char* key, QListWidget* list,
                                  int column) {
        auto* caption = new QLabel(this);
        caption->setObjectName(name);
        caption->setProperty("tag", QString("[") + key + "]");
        caption->setBuddy(list);
        layout->addWidget(caption, 1, column);
        list->setProperty("nameKey", key);
        list->setFocusPolicy(Qt::StrongFocus);
        list->setWordWrap(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(list, 2, column);
    };
    codes_->setObjectName("lstTroubleCodes");
    charts_->setObjectName("lstCharts");
    heading("lblTroubleCodes", "Trouble Codes", codes_, 0);
    heading("lblIndependantCharts", "System Charts", charts_, 1);
    for (std::size_t k = 0; k < list_.codes.size(); ++k) {
        auto* entry = new QListWidgetItem(QString::fromStdString(list_.codes[k].text), codes_);
        entry->setData(kEntryRole, static_cast<int>(k));
    }
    for (std::size_t k = 0; k < list_.charts.size(); ++k) {
        auto* entry = new QListWidgetItem(QString::fromStdString(list_.charts[k].text), charts_);
        entry->setData(kEntryRole, static_cast<int>(k));
    }
    // When charts are not available the chart list is shown but cannot be used, and Go checks the
    // same flag.
    charts_->setEnabled(list_.chartsEnabled);

    auto* bottom = new QHBoxLayout;
    auto* versionCaption = new QLabel(this);
    versionCaption->setObjectName("Label1");
    versionCaption->setProperty("tag", "[DiagDBVersion]");
    version_->setObjectName("lblDiagDBVersion");
    version_->setText(QString::fromStdString(list_.version));
    bottom->addWidget(versionCaption);
    bottom->addWidget(version_);
    bottom->addStretch();
    auto* go = new QPushButton(this);
    go->setObjectName("btnGo");
    go->setProperty("tag", "[Go]");
    go->setProperty("nameKey", "DiagProcsGo");
    go->setFocusPolicy(Qt::TabFocus);
    go->setMinimumSize(96, 40);
    bottom->addWidget(go);
    auto* close = new QPushButton(this);
    close->setObjectName("btnClose");
    close->setProperty("tag", "[ ]");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    close->setIconSize(QSize(32, 32));
    close->setMinimumSize(56, 56);
    close->setFocusPolicy(Qt::TabFocus);
    bottom->addWidget(close);
    layout->addLayout(bottom, 3, 0, 1, 2);
    // The lists' row takes all spare height, so the title and button rows keep their size.
    layout->setRowStretch(2, 1);

    // One selection at a time, over both lists.
    connect(codes_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the other list's row emits that list's signal with −1, which the row >= 0 test
        // ignores, so the two handlers do not trigger each other.
        if (row >= 0)
            charts_->setCurrentRow(-1);
    });
    connect(charts_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            codes_->setCurrentRow(-1);
    });
    // Activating an entry, by double click or Enter, acts like pressing Go.
    connect(codes_, &QListWidget::itemActivated, this, [this] { Go(); });
    connect(charts_, &QListWidget::itemActivated, this, [this] { Go(); });
    connect(go, &QPushButton::clicked, this, [this] { Go(); });
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
}

QString DiagProcsScreen::Version() const {
    return version_->text();
}

void DiagProcsScreen::Go() {
    // A code needs to be both current and selected, since clearing a selection can leave a current
    // item behind. Codes are checked before charts, and with neither selected nothing opens.
    if (QListWidgetItem* code = codes_->currentItem(); code && code->isSelected()) {
        const auto& entry = list_.codes[static_cast<std::size_t>(code->data(kEntryRole).toInt())];
        // The entry's code is a 1-based position in the model's trouble code table, hence code −
        // 1.
        const TroubleCodeDef& def =
            (*context_.Model().TroubleCodes)[static_cast<std::size_t>(entry.code - 1)];
        CodeDetailsScreen::OpenOver(context_, *this, def.PCode, {});
        return;
    }
    if (QListWidgetItem* chart = charts_->currentItem();
        chart && chart->isSelected() && list_.chartsEnabled) {
        const auto& entry = list_.charts[static_cast<std::size_t>(chart->data(kEntryRole).toInt())];
        DiagnoseScreen::OpenOver(context_, *this, entry.chartId);
    }
}

} // namespace tolvar
