#pragma once

// The stored properties of the main window (section "FMainForm" of the settings file): each key
// is a control's name, an underscore and a property's name. Also the window's placement.

#include "inifile.h"

#include <QPoint>

#include <optional>

struct MainFormSettings
{
    static inline const QString Section = QStringLiteral("FMainForm");

    int cxComboBoxPrinterModel_ItemIndex = 0;
    int JvFilenameEdit_Tag = 0;
    QString JvFilenameEdit_FileName;
    int cxRadioGroupPort_ItemIndex = 0;
    QString cxMaskEditIPPort_Text = QStringLiteral("9100");
    int cxRadioGroupUpdateKind_ItemIndex = 0;
    quint32 JvIPAddress_Address = 0xC0A80A6E; // 192.168.10.110
    bool Style1_Checked = true;
    bool Flat1_Checked = false;
    bool Standard1_Checked = false;
    bool Ultraflat1_Checked = false;
    bool Office111_Checked = true;
    bool Native1_Checked = false;
    bool cxCheckBoxDefaultPassword_Checked = true;

    // Placement: the window's top-left corner and whether it was minimized.
    std::optional<QPoint> position;
    bool minimized = false;

    bool operator==(const MainFormSettings &) const = default;

    void read(const IniFile &ini);
    // Writes every value, or with since only those that differ from it: the window writes what
    // the user changed since its start, and what others changed in the file meanwhile stays.
    void write(IniFile &ini, const MainFormSettings *since = nullptr) const;
};
