/*
 * Moves the main window's values between a MainFormSettings and the "FMainForm" section of an
 * IniFile. read() takes each key with the struct's default as its fallback, so a missing or
 * unreadable value gives the default. write() puts the values back: all of them, or only those
 * that differ from the copy passed as since. Each ordinary key is its member's name, spelled by
 * the macros, so renaming a member renames its key in the file.
 */
#include "mainformsettings.h"

namespace {

// The placement keys are not member names, so they are spelled here for read() and write() to
// share.
const QString Left = QStringLiteral("Placement_Left");
const QString Top = QStringLiteral("Placement_Top");
const QString State = QStringLiteral("Placement_State");

} // namespace

void MainFormSettings::read(const IniFile &ini)
{
    const QString &s = Section;
    const MainFormSettings d; // the defaults
// #name turns the member into its key, and d.name is the default it falls back to.
#define QV_READ_INT(name) name = ini.readInteger(s, QStringLiteral(#name), d.name)
#define QV_READ_BOOL(name) name = ini.readBool(s, QStringLiteral(#name), d.name)
#define QV_READ_TEXT(name) name = ini.readString(s, QStringLiteral(#name), d.name)
    QV_READ_INT(cxComboBoxPrinterModel_ItemIndex);
    QV_READ_INT(JvFilenameEdit_Tag);
    QV_READ_TEXT(JvFilenameEdit_FileName);
    QV_READ_INT(cxRadioGroupPort_ItemIndex);
    QV_READ_TEXT(cxMaskEditIPPort_Text);
    QV_READ_INT(cxRadioGroupUpdateKind_ItemIndex);
    QV_READ_BOOL(Style1_Checked);
    QV_READ_BOOL(Flat1_Checked);
    QV_READ_BOOL(Standard1_Checked);
    QV_READ_BOOL(Ultraflat1_Checked);
    QV_READ_BOOL(Office111_Checked);
    QV_READ_BOOL(Native1_Checked);
    QV_READ_BOOL(cxCheckBoxDefaultPassword_Checked);
#undef QV_READ_INT
#undef QV_READ_BOOL
#undef QV_READ_TEXT

    // The address may have been written as a signed 32-bit number too.
    bool ok = false;
    // A value that is not a number, or lies outside INT32_MIN..UINT32_MAX, leaves the field as it
    // was. A negative value wraps: -1 becomes 0xFFFFFFFF.
    const qint64 address =
        ini.readString(s, QStringLiteral("JvIPAddress_Address")).trimmed().toLongLong(&ok);
    if (ok && address >= INT32_MIN && address <= UINT32_MAX)
        JvIPAddress_Address = quint32(address);

    // A place far beyond any screen is no place (and would overflow the window's geometry).
    constexpr int Farthest = 1000000;
    // The fallback of Farthest + 1 makes a missing key fail the range check below, so position is
    // set only when both keys are present and in range.
    const int left = ini.readInteger(s, Left, Farthest + 1);
    const int top = ini.readInteger(s, Top, Farthest + 1);
    if (qAbs(qint64(left)) <= Farthest && qAbs(qint64(top)) <= Farthest)
        position = QPoint(left, top);
    // Any stored text other than exactly "minimized" reads as not minimized.
    minimized = ini.readString(s, State) == u"minimized";
}

void MainFormSettings::write(IniFile &ini, const MainFormSettings *since) const
{
    const QString &s = Section;
    // Only what differs from since, when given.
#define QV_CHANGED(name) (!since || name != since->name)
#define QV_WRITE_INT(name)                                                                         \
    if (QV_CHANGED(name))                                                                          \
    ini.writeInteger(s, QStringLiteral(#name), name)
#define QV_WRITE_BOOL(name)                                                                        \
    if (QV_CHANGED(name))                                                                          \
    ini.writeBool(s, QStringLiteral(#name), name)
#define QV_WRITE_TEXT(name)                                                                        \
    if (QV_CHANGED(name))                                                                          \
    ini.writeString(s, QStringLiteral(#name), name)
    QV_WRITE_INT(cxComboBoxPrinterModel_ItemIndex);
    QV_WRITE_INT(JvFilenameEdit_Tag);
    QV_WRITE_TEXT(JvFilenameEdit_FileName);
    QV_WRITE_INT(cxRadioGroupPort_ItemIndex);
    QV_WRITE_TEXT(cxMaskEditIPPort_Text);
    QV_WRITE_INT(cxRadioGroupUpdateKind_ItemIndex);
    QV_WRITE_INT(JvIPAddress_Address);
    QV_WRITE_BOOL(Style1_Checked);
    QV_WRITE_BOOL(Flat1_Checked);
    QV_WRITE_BOOL(Standard1_Checked);
    QV_WRITE_BOOL(Ultraflat1_Checked);
    QV_WRITE_BOOL(Office111_Checked);
    QV_WRITE_BOOL(Native1_Checked);
    QV_WRITE_BOOL(cxCheckBoxDefaultPassword_Checked);
    // An unset position writes nothing, so the file keeps its old placement. When either
    // coordinate changed, both are written.
    if (position && QV_CHANGED(position)) {
        ini.writeInteger(s, Left, position->x());
        ini.writeInteger(s, Top, position->y());
    }
    if (QV_CHANGED(minimized))
        ini.writeString(s, State,
                        minimized ? QStringLiteral("minimized") : QStringLiteral("normal"));
#undef QV_WRITE_INT
#undef QV_WRITE_BOOL
#undef QV_WRITE_TEXT
#undef QV_CHANGED
}
