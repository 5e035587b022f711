// SPDX-License-Identifier: GPL-3.0-or-later
#include "customer_info/customer_screen.h"

#include "binding/screen_services.h"
#include "conversion/value_conversion.h"
#include "display/tab_order.h"
#include "display/title_label.h"
#include "ecu_enums.h"
#include "windows/screen_context.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace tolvar {

namespace {

// Indexes 3 to 5 (city, state and postal code) are laid out side by side, between the address
// lines and the comments.
constexpr std::size_t kCity = 3;
// The field at this index gets a multi-line box, and every index above it goes into the vehicle
// frame.
constexpr std::size_t kComments = 6;
// The controller's rows stand in a green frame.
constexpr char kFrameStyle[] =
    "QGroupBox#fraECUInfo { border: 2px solid #00a000; border-radius: 4px; margin-top: 1.2em; }"
    "QGroupBox#fraECUInfo::title { subcontrol-origin: margin; left: 8px; }";

// The accessible names of the boxes that share their label with the one above.
const char* nameKeyOf(const CustomerField& field) {
    // The name is copied into a std::string so that each == below compares the characters of the
    // control name.
    const std::string control = field.control;
    if (control == "txtAddress2")
        return "Address line 2";
    if (control == "TxtCity")
        return "City";
    if (control == "TxtState")
        return "State";
    if (control == "TxtZip")
        return "ZIP code";
    // Every other field is named by its own label key.
    return field.labelKey;
}

// The label gets no text here. It carries its key in brackets as the "tag" property, and its buddy
// is the box that takes focus through the label's mnemonic.
QLabel* caption(QWidget* parent, const char* key, QWidget* buddy) {
    auto* label = new QLabel(parent);
    label->setProperty("tag", QString("[") + key + "]");
    label->setBuddy(buddy);
    return label;
}

} // namespace

// rows_ starts with device 0 and no ids, so the closing showRows() can caption and hide the id
// rows before any controller has been read.
CustomerScreen::CustomerScreen(ScreenContext& context)
    : ScreenWindow("frmVehicle"), context_(context), idFrame_(new QGroupBox(this)),
      close_(new QPushButton("✕", this)), rows_(0, {}, {}, {}) {
    setProperty("tag", "CustVehID");
    auto* layout = new QGridLayout(this);
    layout->addWidget(NewTitleLabel(this, "Label1", "[CustVehID]", Qt::AlignCenter), 0, 0, 1, 2);

    // Each field gets a box whose change handler writes straight into the context's customer
    // record through the field's pointer to member, so the record never needs a save step.
    for (std::size_t i = 0; i < kCustomerFields.size(); ++i) {
        const CustomerField& field = kCustomerFields[i];
        const auto member = field.field;
        QWidget* box = nullptr;
        if (i == kComments) {
            auto* comments = new QPlainTextEdit(this);
            comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            comments->setTabChangesFocus(true);
            connect(comments, &QPlainTextEdit::textChanged, this, [this, comments, member] {
                context_.Customer().*member = comments->toPlainText().toStdString();
            });
            box = comments;
        } else {
            // A line edit reached by Tab selects its text itself, so typing replaces it; a
            // click places the cursor, and the comments never select all.
            auto* edit = new QLineEdit(this);
            connect(edit, &QLineEdit::textChanged, this, [this, member](const QString& text) {
                context_.Customer().*member = text.toStdString();
            });
            box = edit;
        }
        // Box() searches by this control name.
        box->setObjectName(field.control);
        box->setProperty("nameKey", nameKeyOf(field));
        box->setFocusPolicy(Qt::StrongFocus);
        boxes_[i] = box;
    }

    auto* customer = new QGroupBox(this);
    customer->setObjectName("fraCustomer");
    customer->setProperty("tag", "[CustomerInfo]");
    auto* customerLayout = new QGridLayout(customer);
    customerLayout->addWidget(caption(customer, "CustomerName", boxes_[0]), 0, 0);
    customerLayout->addWidget(boxes_[0], 0, 1, 1, 3);
    customerLayout->addWidget(caption(customer, "Address", boxes_[1]), 1, 0);
    customerLayout->addWidget(boxes_[1], 1, 1, 1, 3);
    // The second address line has no caption of its own, so nameKeyOf gives it an accessible name
    // instead.
    customerLayout->addWidget(boxes_[2], 2, 1, 1, 3);
    // City, state and postal code share a line, each under its own caption.
    for (std::size_t i = kCity; i < kComments; ++i) {
        // For i = 3 the column is 1, and for i = 5 it is 3. Captions go on grid row 3 and boxes on
        // row 4.
        const int column = static_cast<int>(i - kCity) + 1;
        customerLayout->addWidget(caption(customer, nameKeyOf(kCustomerFields[i]), boxes_[i]), 3,
                                  column);
        customerLayout->addWidget(boxes_[i], 4, column);
    }
    customerLayout->setColumnStretch(1, 3);
    customerLayout->setColumnStretch(2, 1);
    customerLayout->setColumnStretch(3, 1);
    customerLayout->addWidget(caption(customer, "Comments", boxes_[kComments]), 5, 0, Qt::AlignTop);
    customerLayout->addWidget(boxes_[kComments], 5, 1, 1, 3);
    customerLayout->setRowStretch(5, 1);
    // The customer frame fills column 0 over rows 1 and 2, while the vehicle frame and the id
    // frame stack in column 1.
    layout->addWidget(customer, 1, 0, 2, 1);

    auto* vehicle = new QGroupBox(this);
    vehicle->setObjectName("fraVehicle");
    vehicle->setProperty("tag", "[VehInfo]");
    auto* vehicleLayout = new QGridLayout(vehicle);
    for (std::size_t i = kComments + 1; i < kCustomerFields.size(); ++i) {
        // The first field after the comments lands on row 0 of the vehicle frame.
        const int row = static_cast<int>(i - kComments - 1);
        vehicleLayout->addWidget(caption(vehicle, kCustomerFields[i].labelKey, boxes_[i]), row, 0);
        vehicleLayout->addWidget(boxes_[i], row, 1);
    }
    layout->addWidget(vehicle, 1, 1);

    idFrame_->setObjectName("fraECUInfo");
    idFrame_->setProperty("tag", "[System Controller ID]");
    idFrame_->setStyleSheet(kFrameStyle);
    auto* idLayout = new QGridLayout(idFrame_);
    for (int n = 1; n <= CustomerIdRows::kRows; ++n) {
        auto* label = new QLabel(idFrame_);
        label->setObjectName(QString("lblECUInfo_%1").arg(n));
        auto* text = new QLineEdit(idFrame_);
        text->setObjectName(QString("txtECUInfo_%1").arg(n));
        // The box is read-only but still a tab stop, so each id can be reached from the keyboard
        // and read by its accessible name.
        text->setReadOnly(true);
        text->setFocusPolicy(Qt::StrongFocus);
        label->setBuddy(text);
        idLayout->addWidget(label, n - 1, 0);
        idLayout->addWidget(text, n - 1, 1);
        idLabels_[static_cast<std::size_t>(n - 1)] = label;
        idTexts_[static_cast<std::size_t>(n - 1)] = text;
    }
    idLayout->setColumnStretch(1, 1);
    layout->addWidget(idFrame_, 2, 1, Qt::AlignTop);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);

    close_->setObjectName("BtnConfigClose");
    close_->setProperty("tag", "[BtnConfigClose]");
    close_->setFocusPolicy(Qt::StrongFocus);
    connect(close_, &QPushButton::clicked, this, [this] { context_.ShowStartScreen(); });
    layout->addWidget(close_, 3, 1, Qt::AlignRight);

    OrderTabStops({customer, vehicle, idFrame_, close_});
    // The id rows are captioned from the empty rows_ until the screen opens.
    showRows();
}

// Box() does a linear search over the field boxes and returns nullptr when no box has that name.
QWidget* CustomerScreen::Box(const char* control) const {
    for (QWidget* box : boxes_)
        if (box->objectName() == control)
            return box;
    return nullptr;
}

void CustomerScreen::showEvent(QShowEvent* event) {
    ScreenWindow::showEvent(event);
    // Only the first show fills the screen. Later shows leave the typed text and the rows as they
    // are.
    if (!opened_) {
        opened_ = true;
        // The rows are filled once the screen is translated and laid out.
        QTimer::singleShot(0, this, [this] { open(); });
    }
}

void CustomerScreen::open() {
    showRecord();
    showController();
    // The technician types straight away, starting with the name.
    boxes_[0]->setFocus(Qt::OtherFocusReason);
}

void CustomerScreen::showController() {
    // Every polled item is stopped first, so no earlier request keeps delivering values.
    context_.Polling().StopAllItems();
    Identification& ecu = context_.Ecu();
    const int32_t device = ecu.ConnectedDevice();
    // Ids are read only from a controller that answers: the rows show what it said.
    const bool connected = context_.CommStatus() == eculink::ecuCommOK;
    rows_ = connected ? CustomerIdRows(device, ecu.IdCustomer(), ecu.IdHardware(), ecu.IdSoftware())
                      : CustomerIdRows(device, {}, {}, {});
    showRows();
    // Each row with an item tag is polled with its row number as the item ID, which GotData gets
    // back to find the row. Nothing is polled without a working link.
    for (int n = 1; n <= CustomerIdRows::kRows; ++n)
        if (connected && !rows_.Row(n).itemTag.empty())
            context_.Polling().StartItem(rows_.Row(n).itemTag, -1, static_cast<int16_t>(n));
}

void CustomerScreen::showRecord() {
    const CustomerVehicleInfo& record = context_.Customer();
    for (std::size_t i = 0; i < kCustomerFields.size(); ++i) {
        const QString text = QString::fromStdString(record.*kCustomerFields[i].field);
        // The blocker stops textChanged, so loading a box does not write the same text back into
        // the record.
        const QSignalBlocker block(boxes_[i]);
        // Any box that is not a line edit is the comments box.
        if (auto* edit = qobject_cast<QLineEdit*>(boxes_[i]))
            edit->setText(text);
        else
            static_cast<QPlainTextEdit*>(boxes_[i])->setPlainText(text);
    }
}

void CustomerScreen::showRows() {
    for (int n = 1; n <= CustomerIdRows::kRows; ++n) {
        const IdRow& row = rows_.Row(n);
        QLabel* label = IdLabel(n);
        const QString caption = context_.Translated(row.labelKey);
        label->setText(caption);
        IdText(n)->setAccessibleName(caption);
        showIdText(n);
        // Rows not marked shown are hidden, caption and box alike.
        label->setVisible(row.shown);
        IdText(n)->setVisible(row.shown);
    }
}

void CustomerScreen::showIdText(int n) {
    const IdRow& row = rows_.Row(n);
    QLineEdit* text = IdText(n);
    text->setText(row.text);
    // A long id shows its beginning.
    text->setCursorPosition(0);
    // The bytes the printable text leaves out are there for the asking, mouse or reader.
    const QString bytes = row.bytesHex.isEmpty()
                              ? QString()
                              : context_.Translated("IdBytesRead") + ": " + row.bytesHex;
    // The tooltip and description are empty when the row holds no bytes.
    text->setToolTip(bytes);
    text->setAccessibleDescription(bytes);
}

void CustomerScreen::GotData(const ShownValue& value, RequestItem& item, int32_t) {
    // The item ID is the row number given to StartItem. Only when rows_ takes the text is that one
    // row redrawn.
    if (rows_.Take(item.ID, ShownText(value, context_.Texts())))
        showIdText(item.ID);
}

void CustomerScreen::ConnectionRestored() {
    // Before the first show nothing is read, because open() reads the controller then.
    if (opened_)
        showController();
}

void CustomerScreen::CustomerCleared() {
    // The boxes are reloaded under signal blockers, so the cleared record is not written over.
    showRecord();
}

void CustomerScreen::Unloading() {
    // The record already holds every keystroke: nothing is copied back on closing.
    context_.Polling().StopAllItems();
}

} // namespace tolvar
