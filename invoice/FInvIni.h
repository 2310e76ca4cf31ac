#pragma once
// ZFullInv.ini of the program folder: the invoice program's settings. The dialog writes the
// [Config] section; [Report], the report sections and [Option] are prepared with a text editor.

#include "platform/ini/IniFile.h"

#include <QString>
#include <QStringList>

// Program folder + "ZFullInv.ini".
QString FullInvIniFileName();
// The program folder with a trailing "/".
QString FullInvProgramPath();

// [Config] as the settings dialog reads and writes it.
struct TFullInvConfig {
    QString HeadOffice;
    QString PosPrefix;
    QString Printer;
    QString Logo;
    int FullInvNo = 1;   // 0 typed, 1 the abbreviated number, 2 from the document numbering
    int DtFullTInv = -1; // DT_KEY of the numbering document type; -1 = not set
    int PosDateType = 0; // 0 general, 1 with payment details, 2 English goods names
    QString Report;
};

// Reads [Config]; a missing key gives the default passed in (the dialog's defaults: empty
// prefix and printer, logo program folder + "QZVLogo.Jpg").
TFullInvConfig ReadFullInvConfig(const zv::TCustomIniFile& Ini, const TFullInvConfig& Defaults);
TFullInvConfig DialogConfigDefaults();
// Writes [Config] in the order Logo, HeadOffice, Report, FullInvNo, Printer, PosPrefix,
// DtFullTInv, PosDateType; other sections and keys stay. Throws EIniFileException when the file
// cannot be written.
void WriteFullInvConfig(zv::TCustomIniFile& Ini, const TFullInvConfig& Config);
// The report names: the values of the [Report] lines (the keys are ignored).
QStringList ReadReportNames(const zv::TCustomIniFile& Ini);
