// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/config_screen.h"

#include "binding/screen_services.h"
#include "texts/text_table.h"
#include "windows/screen_context.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvar {

namespace {

// Both helpers give the new widget an object name and a "tag" property.
QGroupBox* group(QWidget* parent, const char* name, const char* tag) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    box->setProperty("tag", tag);
    return box;
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& tag) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(name);
    button->setProperty("tag", tag);
    return button;
}

// A framed choice between two options.
struct OptionPair {
    QGroupBox* box;
    QRadioButton* first;
    QRadioButton* second;
};

// The two radio buttons share one box as their parent, so Qt's auto-exclusive radio buttons allow
// only one of them to be checked.
OptionPair optionPair(QWidget* parent, const char* name, const char* tag, const char* firstName,
                      const char* firstTag, const char* secondName, const char* secondTag) {
    QGroupBox* box = group(parent, name, tag);
    auto* layout = new QVBoxLayout(box);
    QRadioButton* first = option(box, firstName, firstTag);
    QRadioButton* second = option(box, secondName, secondTag);
    layout->addWidget(first);
    layout->addWidget(second);
    return {box, first, second};
}

QLineEdit* field(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// A stored value of "-1" is shown as an empty field.
QString shown(const QString& value) {
    return value == "-1" ? QString() : value;
}

// Tab enters each framed choice at its chosen option (the first where none is chosen); the
// arrow keys move between the options, as they do once one of them had the focus.
void tabToChosenOptions(QWidget& screen) {
    for (QGroupBox* box : screen.findChildren<QGroupBox*>()) {
        const QList<QRadioButton*> options = box->findChildren<QRadioButton*>();
        const bool anyChosen = std::any_of(options.begin(), options.end(),
                                           [](const QRadioButton* o) { return o->isChecked(); });
        for (qsizetype n = 0; n < options.size(); ++n) {
            QRadioButton* option = options[n];
            // In a box whose second option is checked, the first option loses TabFocus and the
            // second keeps it. In a box with nothing checked, only the first option keeps it. The
            // function has to run again after any check changes.
            const bool stop = anyChosen ? option->isChecked() : n == 0;
            const int policy =
                stop ? option->focusPolicy() | Qt::TabFocus : option->focusPolicy() & ~Qt::TabFocus;
            option->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy));
        }
    }
}

} // namespace

// The port buttons start disabled; open() enables the free ones after probing. Every choice except
// the units goes into CurrentSettings at once, and Unloading stores them all.
ConfigScreen::ConfigScreen(SystemContext& context) : ScreenWindow("FrmConfig"), context_(context) {
    setProperty("tag", "System Config");
    auto* layout = new QGridLayout(this);
    auto* title = new QLabel(this);
    title->setObjectName("Label1");
    title->setProperty("tag", "[System Config]");
    title->setAlignment(Qt::AlignCenter);
    title->setFont(QFont("Arial", 18, QFont::Bold));
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(title, 0, 0, 1, 3);

    auto* portBox = group(this, "Frame1", "[Comm Port]");
    auto* portLayout = new QVBoxLayout(portBox);
    auto* portGroup = new QButtonGroup(this);
    // Ports are numbered from 1 to kHighestPort. Port n is id n in the button group and sits at
    // index n-1 in ports_.
    for (int n = 1; n <= kHighestPort; ++n) {
        QRadioButton* button =
            option(portBox, QString("optCOM_%1").arg(n), QString("[Comm %1]").arg(n));
        button->setEnabled(false);
        portGroup->addButton(button, n);
        portLayout->addWidget(button);
        ports_[static_cast<std::size_t>(n - 1)] = button;
    }
    // Only the button being switched on sets the port, so the toggle-off of the previous choice is
    // ignored. The port changes at once, before any save.
    connect(portGroup, &QButtonGroup::idToggled, this, [this](int n, bool on) {
        if (on)
            context_.SetPort(static_cast<int16_t>(n));
    });
    layout->addWidget(portBox, 1, 0, 4, 1);

    const OptionPair units = optionPair(this, "Frame2", "[Units of Measure]", "OptUnitsUS", "[US]",
                                        "OptUnitsMetric", "[Metric]");
    us_ = units.first;
    metric_ = units.second;
    // The units choice is only noted here; Unloading applies it and saves it.
    connect(us_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            pendingUnits_ = "English";
    });
    connect(metric_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            pendingUnits_ = "Metric";
    });
    layout->addWidget(units.box, 1, 1);

    const OptionPair balloons = optionPair(this, "Frame3", "[Help Balloons]", "optBalloonsOn",
                                           "[On]", "optBalloonsOff", "[Off]");
    balloonsOn_ = balloons.first;
    balloonsOff_ = balloons.second;
    // Only the On button is connected. Switching to Off sends toggled(false) from On, which sets
    // Balloons to false.
    connect(balloonsOn_, &QRadioButton::toggled, this,
            [this](bool on) { context_.CurrentSettings().Balloons = on; });
    layout->addWidget(balloons.box, 2, 1);

    const OptionPair quick = optionPair(this, "Frame4", "[QuickStart]", "optQuickstartOn", "[On]",
                                        "optQuickstartOff", "[Off]");
    quickOn_ = quick.first;
    quickOff_ = quick.second;
    connect(quickOn_, &QRadioButton::toggled, this,
            [this](bool on) { context_.CurrentSettings().Quickstart = on; });
    layout->addWidget(quick.box, 3, 1);

    // Reports go to the printer, or as PDF files into the documents folder.
    const OptionPair reports = optionPair(this, "Frame6", "[Printed reports]", "optReportPrinter",
                                          "[Printer]", "optReportPdf", "[PDF file]");
    reportPrinter_ = reports.first;
    reportPdf_ = reports.second;
    // As with the balloons, only the PDF option is connected; choosing Printer clears ReportToPdf
    // through its toggle-off.
    connect(reportPdf_, &QRadioButton::toggled, this,
            [this](bool on) { context_.CurrentSettings().ReportToPdf = on; });
    layout->addWidget(reports.box, 4, 1);

    auto* shopBox = group(this, "Frame5", "[Workshop Information]");
    auto* shopLayout = new QGridLayout(shopBox);
    company_ = field(shopBox, "txtCompanyName");
    address1_ = field(shopBox, "txtAddress1");
    address2_ = field(shopBox, "txtAddress2");
    city_ = field(shopBox, "txtCityStateZip");
    company_->setProperty("nameKey", "Company Name");
    address1_->setProperty("nameKey", "Address");
    address2_->setProperty("nameKey", "Address line 2");
    city_->setProperty("nameKey", "City, state and ZIP code");
    auto* companyLabel = new QLabel(shopBox);
    companyLabel->setProperty("tag", "[Company Name]");
    auto* addressLabel = new QLabel(shopBox);
    addressLabel->setProperty("tag", "[Address]");
    shopLayout->addWidget(companyLabel, 0, 0);
    shopLayout->addWidget(company_, 0, 1);
    shopLayout->addWidget(addressLabel, 1, 0);
    shopLayout->addWidget(address1_, 1, 1);
    shopLayout->addWidget(address2_, 2, 1);
    shopLayout->addWidget(city_, 3, 1);
    layout->addWidget(shopBox, 1, 2, 3, 1);

    auto* close = new QPushButton("✕", this);
    close->setObjectName("BtnConfigClose");
    close->setProperty("tag", "[BtnConfigClose]");
    connect(close, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
    layout->addWidget(close, 4, 2, Qt::AlignRight | Qt::AlignBottom);
}

void ConfigScreen::showEvent(QShowEvent* event) {
    ScreenWindow::showEvent(event);
    // opened_ makes the opening steps run on the first show only. Later shows do not probe the
    // ports again or append the port suffixes a second time.
    if (!opened_) {
        opened_ = true;
        // The opening steps run once the screen is laid out.
        QTimer::singleShot(0, this, [this] { open(); });
    }
}

void ConfigScreen::open() {
    context_.ReleasePort();
    const SettingsValues& values = context_.CurrentSettings();
    context_.FixAdapterLatency();
    // The screen shows what is in use: the port start-up chose (the saved one may be gone)
    // and the units, which F10 switches without saving.
    openingPort_ = context_.Port();
    openingUnits_ = values.Units;
    company_->setText(shown(values.ShopName));
    address1_->setText(shown(values.ShopAddr1));
    address2_->setText(shown(values.ShopAddr2));
    city_->setText(shown(values.ShopCityStateZip));
    const std::vector<bool> free = context_.ProbePorts();
    const QStringList table = context_.PortTable();
    const int saved = context_.SettingsStore().Read("Port").toInt();
    // free is indexed by port number, and index 0 is never used. With five entries, ports 1 to 4
    // can be free, and port 5 or higher never is.
    auto isFree = [&free](int n) {
        return n >= 1 && n < static_cast<int>(free.size()) && free[static_cast<std::size_t>(n)];
    };
    for (int n = 1; n <= kHighestPort; ++n) {
        QRadioButton* button = PortOption(n);
        button->setEnabled(isFree(n));
        QString text = button->text();
        // Entry n-1 of the port table describes port n. A busy or missing port that is listed, or
        // is the saved one, gets a suffix: PortBusy when it is listed and its table entry exists
        // as a file, PortMissing otherwise.
        const bool listed = n <= table.size();
        if (listed)
            text += "  (" + table[n - 1] + ")";
        // A port that cannot be chosen says why, where a device was expected there.
        if (!isFree(n) && (listed || n == saved))
            text += QString::fromUtf8("  – ") +
                    QString::fromStdString(context_.Texts().Translate(
                        listed && QFileInfo::exists(table[n - 1]) ? "PortBusy" : "PortMissing"));
        button->setText(text);
    }
    if (isFree(openingPort_))
        PortOption(openingPort_)->setChecked(true);
    (openingUnits_ == "Metric" ? metric_ : us_)->setChecked(true);
    (values.Balloons ? balloonsOn_ : balloonsOff_)->setChecked(true);
    (values.Quickstart ? quickOn_ : quickOff_)->setChecked(true);
    (values.ReportToPdf ? reportPdf_ : reportPrinter_)->setChecked(true);
    // Runs after every check has been set, so Tab lands on the options just chosen.
    tabToChosenOptions(*this);
}

// Shows the units F10 switched to. Checking that option also sets pendingUnits_ to the same value
// through its toggled handler.
void ConfigScreen::UnitsToggled() {
    (context_.MetricUnits() ? metric_ : us_)->setChecked(true);
    tabToChosenOptions(*this);
}

// Copies the workshop fields into the settings, then writes the port, the units and the rest to
// the store, in that order.
void ConfigScreen::Unloading() {
    SettingsValues& values = context_.CurrentSettings();
    values.ShopName = company_->text();
    values.ShopAddr1 = address1_->text();
    values.ShopAddr2 = address2_->text();
    values.ShopCityStateZip = city_->text();
    Settings& store = context_.SettingsStore();
    const int port = context_.Port();
    bool saved = true;
    // The port is written only when it differs from the one in use when the screen opened; the
    // port is released before the write.
    if (port != openingPort_) {
        context_.ReleasePort();
        saved = store.Write("Port", port);
    }
    // Units are applied and written only if no earlier write failed and the pending choice differs
    // from the saved units. For example, pending "Metric" over "English" calls SetUnits and writes
    // "Metric".
    if (saved && !pendingUnits_.isEmpty() && pendingUnits_ != values.Units) {
        context_.SetUnits(pendingUnits_);
        saved = store.Write("Units", pendingUnits_);
    }
    // Once saved is false, the && skips every remaining write, so the first failure stops the
    // saving and ends in one error message.
    for (const auto& [name, value] : {std::pair<const char*, QString>{"ShopName", values.ShopName},
                                      {"ShopAddr1", values.ShopAddr1},
                                      {"ShopAddr2", values.ShopAddr2},
                                      {"ShopCityStateZip", values.ShopCityStateZip},
                                      {"Balloons", values.Balloons ? "On" : "Off"},
                                      {"Quickstart", values.Quickstart ? "On" : "Off"},
                                      {"ReportOutput", values.ReportToPdf ? "PDF" : "Printer"}})
        saved = saved && store.Write(name, value);
    if (!saved)
        context_.ShowMessage(context_.Texts().Translate("ErrorConfigSave"), 0, false);
    // The chosen port is opened again only if FreePorts still lists it as free.
    const std::vector<bool>& free = context_.FreePorts();
    if (port >= 1 && port < static_cast<int>(free.size()) && free[static_cast<std::size_t>(port)])
        context_.UsePort(static_cast<int16_t>(port));
}

} // namespace tolvar
