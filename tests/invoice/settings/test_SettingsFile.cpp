// ZFullInv.ini: [Config] written in its order and read back, everything else kept, report names.

#include "QtPrint.h"
#include "TempEnv.h"
#include "invoice/FInvIni.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A comment line, an unknown Config key and three further sections, all of which a write must keep
// byte for byte.
const QByteArray kPrepared = "; prepared with a text editor\r\n"
                             "[Config]\r\n"
                             "HeadOffice=Old\r\n"
                             "Extra=keep me\r\n"
                             "\r\n"
                             "[Report]\r\n"
                             "1=A4\r\n"
                             "2=B5\r\n"
                             "\r\n"
                             "[Report.A4]\r\n"
                             "RptFile=FullA4.rpt\r\n"
                             "UpdatePosData=1\r\n"
                             "\r\n"
                             "[Option]\r\n"
                             "ChangeDate=1\r\n";

// An unreadable or missing file yields an empty array, so the comparison fails instead of
// crashing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// TempEnv decides the program folder; both the settings file and the default logo path are derived
// from it.
TEST(FullInvSettingsFile, LivesInTheProgramFolder) {
    zvtest::TempEnv env;
    EXPECT_EQ(FullInvIniFileName(), env.programDir() + QStringLiteral("/ZFullInv.ini"));
    EXPECT_EQ(DialogConfigDefaults().Logo, env.programDir() + QStringLiteral("/QZVLogo.Jpg"));
}

TEST(FullInvSettingsFile, ConfigRoundTripKeepsTheOtherSectionsAndKeys) {
    zvtest::TempEnv env;
    const QString file = env.writeFile(QStringLiteral("program/ZFullInv.ini"), kPrepared);
    TFullInvConfig c;
    c.HeadOffice = QStringLiteral("HeadOffice");
    c.PosPrefix = QStringLiteral("สาขา-");
    c.Printer = QStringLiteral("/dev/usb/lp0");
    c.Logo = QStringLiteral("/srv/logo.jpg");
    c.FullInvNo = 2;
    c.DtFullTInv = 1002;
    c.PosDateType = 1;
    c.Report = QStringLiteral("B5");
    {
        zv::TIniFile ini(file);
        WriteFullInvConfig(ini, c);
    }
    // HeadOffice is replaced in place and Extra stays after it. The missing keys are appended
    // after the last existing Config key, before the blank line, in the writer's order. The Thai
    // prefix is stored as UTF-8.
    const QByteArray expected = "; prepared with a text editor\r\n"
                                "[Config]\r\n"
                                "HeadOffice=HeadOffice\r\n"
                                "Extra=keep me\r\n"
                                "Logo=/srv/logo.jpg\r\n"
                                "Report=B5\r\n"
                                "FullInvNo=2\r\n"
                                "Printer=/dev/usb/lp0\r\n"
                                "PosPrefix=" +
                                QStringLiteral("สาขา-").toUtf8() +
                                "\r\n"
                                "DtFullTInv=1002\r\n"
                                "PosDateType=1\r\n"
                                "\r\n"
                                "[Report]\r\n"
                                "1=A4\r\n"
                                "2=B5\r\n"
                                "\r\n"
                                "[Report.A4]\r\n"
                                "RptFile=FullA4.rpt\r\n"
                                "UpdatePosData=1\r\n"
                                "\r\n"
                                "[Option]\r\n"
                                "ChangeDate=1\r\n";
    // Comparing as std::string makes gtest print both contents when they differ.
    EXPECT_EQ(readAll(file).toStdString(), expected.toStdString());

    const zv::TIniFile ini(file);
    // Reading with the dialog defaults must reproduce every field written, and ReadReportNames
    // must return the [Report] values in their order.
    const TFullInvConfig back = ReadFullInvConfig(ini, DialogConfigDefaults());
    EXPECT_EQ(back.HeadOffice, c.HeadOffice);
    EXPECT_EQ(back.PosPrefix, c.PosPrefix);
    EXPECT_EQ(back.Printer, c.Printer);
    EXPECT_EQ(back.Logo, c.Logo);
    EXPECT_EQ(back.FullInvNo, c.FullInvNo);
    EXPECT_EQ(back.DtFullTInv, c.DtFullTInv);
    EXPECT_EQ(back.PosDateType, c.PosDateType);
    EXPECT_EQ(back.Report, c.Report);
    EXPECT_EQ(ReadReportNames(ini), (QStringList{QStringLiteral("A4"), QStringLiteral("B5")}));
}

TEST(FullInvSettingsFile, MissingKeysGiveTheDefaults) {
    zvtest::TempEnv env;
    // No file exists in a fresh environment, so every field takes its default: empty texts, the
    // logo in the program folder, FullInvNo 1, DtFullTInv -1 and PosDateType 0.
    const zv::TIniFile ini(FullInvIniFileName());
    const TFullInvConfig c = ReadFullInvConfig(ini, DialogConfigDefaults());
    EXPECT_EQ(c.HeadOffice, QString());
    EXPECT_EQ(c.PosPrefix, QString());
    EXPECT_EQ(c.Printer, QString());
    EXPECT_EQ(c.Logo, env.programDir() + QStringLiteral("/QZVLogo.Jpg"));
    EXPECT_EQ(c.FullInvNo, 1);
    EXPECT_EQ(c.DtFullTInv, -1);
    EXPECT_EQ(c.PosDateType, 0);
    EXPECT_EQ(ReadReportNames(ini), QStringList());
}

TEST(FullInvSettingsFile, AFileThatCannotBeWrittenRaises) {
    zvtest::TempEnv env;
    env.writeFile(QStringLiteral("afile"), "not a folder");
    // The path lies below a plain file, so writing cannot succeed and must raise EIniFileException
    // instead of failing silently.
    zv::TIniFile ini(env.path(QStringLiteral("afile/ZFullInv.ini")));
    EXPECT_THROW(WriteFullInvConfig(ini, TFullInvConfig()), zv::EIniFileException);
}
