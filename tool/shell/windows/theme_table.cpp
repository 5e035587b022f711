// SPDX-License-Identifier: GPL-3.0-or-later
// The theme's table: how each window shows its titles, headings, grounds and picture buttons.
// A window joins the theme with one line per control.
#include "windows/theme.h"

namespace tolvar {

namespace {

using L = ThemeLook;

// Each row joins a window's object name and a control's object name to a look, and for picture
// looks to a picture name below the theme folder without its file ending. The same control name,
// such as "Label1" or "cmdDataClose", stands in many windows and each row counts only for its own
// window. Rows only take effect where a window sets those exact object names before it is themed,
// as SpecialTestsMenu does with "frmUtil" and "MenuList1". Names under "/Small" are the small-size
// pictures, which tolvar-themeset draws at 32 pixels a side beside the 64-pixel ones.
const std::vector<ThemeRow> kTable = {
    // The main window's bar. The units button follows the units in use (its pictures are set
    // again when they change).
    {"frmMain", "btnExit", L::Pictures, "/Exit"},
    {"frmMain", "cwbDTC", L::Pictures, "/TC"},
    {"frmMain", "cwbHelp", L::Pictures, "/Help"},
    {"frmMain", "BtnECUToggle", L::Pictures, "/Change"},
    {"frmMain", "cwbTPSInit", L::Pictures, "/Toolbox"},
    {"frmMain", "cmdUnits", L::Pictures, "/Celsius"},
    {"frmMain", "cwbManuals", L::Pictures, "/Manual"},
    {"frmMain", "cwbData", L::Pictures, "/Data"},
    {"frmMain", "cwbSensorData", L::Pictures, "/Sensor"},
    {"frmMain", "cwbPrint", L::Pictures, "/Print"},
    {"frmMain", "cwbSnapshot", L::Pictures, "/Snapshot"},
    {"frmMain", "cwbConfig", L::Pictures, "/TPS"},
    {"frmMain", "cwbCustomerInfo", L::Pictures, "/Info"},

    {"frmSplash", "lblVehicle", L::LightText},
    {"frmSplash", "lblVersion", L::LightText},
    {"frmSplash", "Picture1", L::BackgroundBack},

    {"frmDataDisplay", "Label1", L::Title},
    {"frmDataDisplay", "cmdDataClose", L::Pictures, "/Close"},
    {"frmDataDisplay", "CWSlide1", L::PanelBack},
    {"frmDataDisplay", "Frame1", L::PanelBack},
    {"frmDataDisplay", "chkTriggering", L::PanelBack},
    {"frmDataDisplay", "cmdUp", L::Pictures, "/Small/Up"},
    {"frmDataDisplay", "cmdDown", L::Pictures, "/Small/Down"},
    {"frmDataDisplay", "cmdAdd", L::Pictures3, "/Small/Add"},
    {"frmDataDisplay", "cmdRemove", L::Pictures3, "/Small/Subtract"},
    {"frmDataDisplay", "cmdSave", L::Pictures, "/Small/Save"},
    {"frmDataDisplay", "cmdLoad", L::Pictures, "/Small/Open"},
    {"frmDataDisplay", "BtnTrigger", L::Pictures3, "/Small/Check"},
    {"frmDataDisplay", "BtnClearTrigger", L::Pictures3, "/Small/Go"},
    {"frmDataDisplay", "BtnStop", L::Pictures3, "/Small/Stop"},
    {"frmDataDisplay", "cmdExport", L::Pictures3, "/Small/Export"},

    {"frmInfoSys", "cmdInfoExit", L::Pictures, "/Close"},

    {"frmVehicle", "Label1", L::Title},
    {"frmVehicle", "fraCustomer", L::Heading},
    {"frmVehicle", "fraVehicle", L::Heading},
    {"frmVehicle", "BtnConfigClose", L::Pictures, "/Close"},

    {"frmSensorData", "Label1", L::Title},
    {"frmSensorData", "cmdDataClose", L::Pictures, "/Close"},
    {"frmSensorData", "CWSlide1", L::PanelBack},
    {"frmSensorData", "cmdSave", L::Pictures, "/Small/Save"},
    {"frmSensorData", "cmdLoad", L::Pictures, "/Small/Open"},
    {"frmSensorData", "BtnTrigger", L::Pictures3, "/Small/Check"},
    {"frmSensorData", "BtnClearTrigger", L::Pictures3, "/Small/Go"},
    {"frmSensorData", "BtnStop", L::Pictures3, "/Small/Stop"},
    {"frmSensorData", "cmdExport", L::Pictures3, "/Small/Export"},

    {"FrmConfig", "Label1", L::Title},
    {"FrmConfig", "Frame1", L::Heading},
    {"FrmConfig", "Frame2", L::Heading},
    {"FrmConfig", "Frame3", L::Heading},
    {"FrmConfig", "Frame4", L::Heading},
    {"FrmConfig", "Frame5", L::Heading},
    {"FrmConfig", "Frame6", L::Heading},
    {"FrmConfig", "BtnConfigClose", L::Pictures, "/Close"},

    {"frmTCodes", "Label1", L::Title},
    {"frmTCodes", "cmdTCodesClose", L::Pictures, "/Close"},
    {"frmTCodes", "BtnClearCodes", L::Pictures3, "/Erase"},
    {"frmTCodes", "BtnFF", L::Pictures3, "/TCCam"},
    {"frmTCodes", "BtnTC", L::Pictures3, "/TCCaution"},

    {"frmSnapshot", "lblTriggerSetupTitle", L::Title},
    {"frmSnapshot", "LblSelectTrigger", L::Prompt},
    {"frmSnapshot", "LblItemTitle", L::Heading},
    {"frmSnapshot", "fraComparison", L::Heading},
    {"frmSnapshot", "cmdSnapshotClose", L::Pictures, "/Close"},
    {"frmSnapshot", "cmdClearTrigger", L::Pictures, "/Trash"},
    {"frmSnapshot", "cmdArmTrigger", L::Pictures3, "/Check"},

    {"frmBaseTime", "Label1", L::Title},
    {"frmBaseTime", "BtnConfigClose", L::Pictures, "/Close"},

    {"FrmBigMeter", "lblTitle", L::Title},
    {"FrmBigMeter", "cmdMetersClose", L::Pictures, "/Close"},
    {"FrmBigMeter", "CWSlide1", L::PanelBack},
    {"FrmBigMeter", "BtnTrigger", L::Pictures3, "/Small/Check"},
    {"FrmBigMeter", "BtnClearTrigger", L::Pictures3, "/Small/Go"},
    {"FrmBigMeter", "BtnStop", L::Pictures3, "/Small/Stop"},
    {"FrmBigMeter", "cmdExport", L::Pictures3, "/Small/Export"},
    {"FrmBigMeter", "cmdPrevious0", L::Pictures3, "/Small/Left"},
    {"FrmBigMeter", "cmdPrevious1", L::Pictures3, "/Small/Left"},
    {"FrmBigMeter", "cmdNext0", L::Pictures3, "/Small/Right"},
    {"FrmBigMeter", "cmdNext1", L::Pictures3, "/Small/Right"},

    {"frmDetails", "Label1", L::Title},
    {"frmDetails", "BtnOK", L::Pictures, "/Close"},
    {"frmDetails", "cmdDiagram", L::Pictures3, "/Wiring"},
    {"frmDetails", "BtnManual", L::Pictures, "/Manual"},
    {"frmDetails", "Command1", L::Pictures3, "/Diagnose"},

    {"frmDiagProcs", "lblTitle", L::Title},
    {"frmDiagProcs", "btnGo", L::Pictures3, "/Go2"},
    {"frmDiagProcs", "btnClose", L::Pictures, "/Close"},
    {"frmDiagProcs", "lblTroubleCodes", L::Heading},
    {"frmDiagProcs", "lblIndependantCharts", L::Heading},
    {"frmDiagProcs", "Label1", L::WhiteText},
    {"frmDiagProcs", "lblDiagDBVersion", L::WhiteText},

    {"frmMSE11TPSAutoLearn", "Label1", L::Title},
    {"frmMSE11TPSAutoLearn", "cmdAutoLearnClose", L::Pictures, "/Close"},

    {"frmReflash", "Label1", L::Title},

    {"frmWiringDiagram", "Label1", L::Title},
    {"frmWiringDiagram", "cmdExit", L::Pictures, "/Close"},
    {"frmWiringDiagram", "picDiagram", L::PanelBack},
    {"frmWiringDiagram", "BtnDefault", L::Pictures, "/Undo"},
    {"frmWiringDiagram", "BtnZRect", L::Pictures, "/Szoom"},
    {"frmWiringDiagram", "BtnZoom", L::Pictures, "/Zoom"},
    {"frmWiringDiagram", "BtnPan", L::Pictures, "/Hand"},
    {"frmWiringDiagram", "BtnMagnify", L::Pictures, "/Magnify"},

    {"frmSelectItem", "MenuList1", L::MenuList},
    {"frmSelectItem", "", L::WindowPanel},
    {"frmUtil", "MenuList1", L::MenuList},
    {"frmUtil", "", L::WindowPanel},

    // The guided diagnosis and its steps.
    {"frmDiagnose", "cmdClose", L::Pictures, "/Close"},
    {"frmDiagnose", "VKTDiag", L::PanelBack},
    {"frmDiagnose", "lblChart", L::Heading},
    {"frmDiagnose", "cmdBack", L::Pictures3, "/Back"},
    {"frmDiagnose", "cmdNext", L::Pictures3, "/Go2"},
    {"frmDiagnose", "cmdPicture", L::Pictures3, "/Wiring"},

    // The help pages (F11) and the manual browser.
    {"frmHelp", "menuTitle", L::Title},
    {"frmHelp", "cmdClose", L::Pictures, "/Close"},
    {"frmManualBrowser", "menuTitle", L::Title},
    {"frmManualBrowser", "cmdClose", L::Pictures, "/Close"},
    {"frmManualBrowser", "cmdBack", L::Pictures3, "/Left"},
    {"frmManualBrowser", "cmdForward", L::Pictures3, "/Right"},
};

} // namespace

// Hands out the whole table for callers to look rows up in. The vector is built once when the
// program starts and lives until it ends, so the reference stays valid for as long as any window
// runs. Row order follows the windows and then their controls, and nothing in the table is sorted
// or indexed, so a lookup has to scan it. Two controls may name the same picture, as cmdPrevious0
// and cmdPrevious1 do with "/Small/Left", and they get separate rows.
const std::vector<ThemeRow>& ThemeTable() {
    // The same object comes back on every call, with no copy made, so its rows can be read from
    // anywhere after start-up.
    return kTable;
}

} // namespace tolvar
