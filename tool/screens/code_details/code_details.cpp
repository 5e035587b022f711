// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_details/code_details.h"

#include "binding/screen_services.h"
#include "diagnose/diagnose_screen.h"
#include "diagnosis/code_details.h"
#include "display/title_label.h"
#include "items/item_model.h"
#include "reports/report.h"
#include "windows/screen_context.h"
#include "wiring_diagram/wiring_diagram.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

namespace tolvar {

// Builds the title, a caption and field row for each of the three fields, and a row of buttons,
// then stops all polling. The code is put into txtCode_ before InitForm runs, because InitForm
// finds the code by reading that field's text back.
CodeDetailsScreen::CodeDetailsScreen(ScreenContext& context, const std::string& pcode)
    : ScreenWindow("frmDetails"), context_(context), txtCode_(new QLineEdit(this)),
      txtDesc_(new QLineEdit(this)), txtInfo_(new QTextEdit(this)) {
    setProperty("tag", "Trouble Code Information");
    auto* layout = new QGridLayout(this);
    layout->addWidget(NewTitleLabel(this, "Label1", "[Trouble Code Information]", Qt::AlignCenter),
                      0, 0, 1, 2);
    // Ties each field to its translation key, its object name and its caption's object name. The
    // loop below gives the caption the key wrapped in brackets as its tag and makes the caption
    // the field's buddy.
    struct Field {
        QWidget* field;
        const char* key;
        const char* name;
        const char* labelName;
    };
    const Field fields[] = {{txtCode_, "Code", "txtCode", "lblCode"},
                            {txtDesc_, "Description", "txtDesc", "lblDesc"},
                            {txtInfo_, "Detailed Info", "txtInfo", "lblInfo"}};
    QFont readable = font();
    // Fields are drawn a quarter larger than the screen font; a 10 point font becomes 12.5 points.
    readable.setPointSizeF(readable.pointSizeF() * 1.25);
    int row = 1;
    for (const Field& f : fields) {
        auto* caption = new QLabel(this);
        caption->setObjectName(f.labelName);
        caption->setProperty("tag", QString("[") + f.key + "]");
        caption->setBuddy(f.field);
        layout->addWidget(caption, row, 0, Qt::AlignTop);
        f.field->setObjectName(f.name);
        f.field->setProperty("nameKey", f.key);
        f.field->setFocusPolicy(Qt::TabFocus);
        f.field->setFont(readable);
        // The three fields fill rows 1 to 3, below the title in row 0; row is advanced only after
        // each field is placed.
        layout->addWidget(f.field, row++, 1);
    }
    txtCode_->setReadOnly(true);
    txtCode_->setText(QString::fromStdString(pcode));
    txtDesc_->setReadOnly(true);
    txtInfo_->setReadOnly(true);
    // Row 3 holds txtInfo_, so that field takes whatever height the window has to spare.
    layout->setRowStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    // Each button gets the bracketed key as its tag and its object name as its nameKey, and is
    // added to the row in call order, so the three action buttons come before the stretch and the
    // close button.
    auto button = [this, buttons](const char* name, const char* key) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setProperty("tag", QString("[") + key + "]");
        b->setProperty("nameKey", name);
        b->setFocusPolicy(Qt::TabFocus);
        b->setMinimumSize(150, 40);
        buttons->addWidget(b);
        return b;
    };
    diagnose_ = button("Command1", "DiagnoseCode");
    diagram_ = button("cmdDiagram", "ViewDiagram");
    manual_ = button("BtnManual", "OpenManual");
    buttons->addStretch();
    auto* ok = new QPushButton(this);
    ok->setObjectName("BtnOK");
    ok->setProperty("tag", "[ ]");
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    ok->setIconSize(QSize(32, 32));
    ok->setMinimumSize(56, 56);
    ok->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(ok);
    // The button row sits in row 4 and spans both columns.
    layout->addLayout(buttons, 4, 0, 1, 2);
    connect(diagnose_, &QPushButton::clicked, this, [this] { diagnose(); });
    connect(diagram_, &QPushButton::clicked, this, [this] { showDiagram(); });
    connect(manual_, &QPushButton::clicked, this, [this] { openManual(); });
    connect(ok, &QPushButton::clicked, this, [this] { context_.CloseScreen(*this); });
    // The details read no live data.
    context_.Polling().StopAllItems();
    InitForm();
}

// The factory captures pcode by value, so the screen can be built from it whenever the context
// opens it.
bool CodeDetailsScreen::OpenOver(ScreenContext& context, const ScreenWindow& current,
                                 const std::string& pcode, std::function<void()> returned) {
    return context.OpenOver(
        current, [pcode](ScreenContext& c) { return new CodeDetailsScreen(c, pcode); },
        std::move(returned));
}

void CodeDetailsScreen::InitForm() {
    const ItemModel& model = context_.Model();
    // A position above zero is 1-based into TroubleCodes, so position 3 reads element 2. Zero or
    // less leaves code_ empty.
    const int position = model.FindCodeByPCode(txtCode_->text().toStdString());
    // Cleared first, so a second call for an unlisted code does not keep the code found by an
    // earlier call.
    code_.reset();
    if (position > 0)
        code_ = (*model.TroubleCodes)[static_cast<std::size_t>(position - 1)];
    // An unlisted code shows the translated CodeNotListed text and leaves the detailed information
    // blank.
    txtDesc_->setText(code_ ? context_.Translated(code_->Phrase)
                            : context_.Translated("CodeNotListed"));
    txtInfo_->setPlainText(code_ ? context_.Translated(code_->DetailTag) : QString());
    // Which buttons are enabled depends on the code (null when it is unlisted) and on whether the
    // vehicle offers diagnostics.
    const DetailsButtons offered =
        DetailsButtonsFor(code_ ? &*code_ : nullptr, context_.Ecu().Vehicle().DiagnosticsAvailable);
    diagnose_->setEnabled(offered.diagnose);
    diagram_->setEnabled(offered.diagram);
    manual_->setEnabled(offered.manual);
}

QString CodeDetailsScreen::Description() const {
    return txtDesc_->text();
}

QString CodeDetailsScreen::Info() const {
    return txtInfo_->toPlainText();
}

void CodeDetailsScreen::diagnose() {
    // Each action checks code_ itself, so it does nothing when no code was found, whatever state
    // its button is in.
    if (code_)
        DiagnoseScreen::OpenOver(context_, *this, code_->ChartID, Headline());
}

void CodeDetailsScreen::showDiagram() {
    // A code with no wiring diagram file name opens nothing; otherwise the path is the program
    // folder, then /Images/, then the file name.
    if (code_ && !code_->WDFileName.empty())
        WiringDiagramScreen::OpenOver(context_, *this,
                                      context_.ProgramFolder() + "/Images/" + code_->WDFileName);
}

void CodeDetailsScreen::openManual() {
    if (code_)
        context_.Manuals().OpenManual(code_->ManualLink, {});
}

QString CodeDetailsScreen::Headline() const {
    // For example, a code "P0300" gives "P0300 - " followed by the description field's text.
    return txtCode_->text() + " - " + Description();
}

// The code's information, a line of the page at a time, wrapped at 60 characters.
void CodeDetailsScreen::ComposeReport(Report& report) {
    // The report is replaced as a whole: it is named frmDetails and holds one text block, the
    // headline over the information, indented by 0.05.
    constexpr double kIndent = 1.0 / 20;
    constexpr int kWrap = 60;
    report = {"frmDetails", {ReportText{Headline(), {Info()}, kIndent, kWrap}}};
}

} // namespace tolvar
