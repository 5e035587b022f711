// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cases/customer_info.h"
#include "reports/report.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

class QPagedPaintDevice;

namespace tolvar {

class ReportSheet;
class TextTable;

// Everything the header and footer of every report print.
struct ReportHeading {
    CustomerVehicleInfo customer;
    // The workshop as the settings keep it; "-1" is an empty field.
    QString shopName, shopAddr1, shopAddr2, shopCityStateZip;
    // The comm server's device and the controller's identification as read.
    int32_t device = 0;
    std::string idCustomer, idHardware, idSoftware;
    // The product name and the displayed version.
    QString product;
    QDateTime printed;
};

// The report printed onto a page device (a printer, a PDF writer): header, the report's
// blocks, footer; a body too long for one page goes on over the pages it needs. The
// number of pages; 0 when nothing could be drawn on the device.
int WriteReport(QPagedPaintDevice& device, const Report& report, const ReportHeading& heading,
                const TextTable& texts);

// The parts of WriteReport, for the tests of their layout.
void PrintHeader(ReportSheet& sheet, const QString& title, const ReportHeading& heading,
                 const TextTable& texts);
void PrintFooter(ReportSheet& sheet, const ReportHeading& heading, const TextTable& texts);

} // namespace tolvar
