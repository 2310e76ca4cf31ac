// The sale date of the main window: a date that does not exist is refused in the date field,
// before any sale is looked for.

#include "DialogRecorder.h"
#include "StationForm.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"
#include "invoice/FInv0001.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/ZuvelEditDate.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::DemoConnect;
using zvtest::Dialect;

namespace {

// This is the message of a sale lookup that finds nothing; its absence shows that the lookup never
// ran.
const QString kNoSale = QStringLiteral("ไม่พบรายละเอียดบิลขายที่ต้องการ");

class SaleDate : public zvtest::StationFormTest {
protected:
    // The settings include ChangeDate=1, and the date field is asserted enabled before any date is
    // typed.
    void SetUp() override {
        // A fatal failure in the base setup stops here instead of going on in a half-built
        // environment.
        ASSERT_NO_FATAL_FAILURE(StationFormTest::SetUp());
        QDir().mkpath(env.programDir());
        for (const char* file : {"FullTaxInv.frm", "PrtParam.ini"})
            QFile::copy(zvtest::demoDir() + u'/' + QLatin1String(file),
                        env.programDir() + u'/' + QLatin1String(file));
        env.writeFile(
            QStringLiteral("program/ZFullInv.ini"),
            "[Config]\r\nHeadOffice=HeadOffice\r\nPosPrefix=Pos-\r\nFullInvNo=1\r\nDtFullTInv=1001\r\n"
            "PosDateType=0\r\nReport=Text\r\n[Report]\r\n1=Text\r\n[Report.Text]\r\nPrintMode=0\r\n"
            "CmdFile=FullTaxInv.frm\r\nPrinter=" +
                env.path(QStringLiteral("textjob.prn")).toUtf8() +
                "\r\nNeedFullInvNo=0\r\n[Option]\r\nChangeDate=1\r\n");
        form = std::make_unique<TfmFInv0001>(nullptr, 1024);
        form->FormActivate();
        number = form->findChild<QLineEdit*>(QStringLiteral("edPshNo"));
        date = form->findChild<TZuvelEditDate*>(QStringLiteral("edPosDate"));
        read = form->findChild<QToolButton*>(QStringLiteral("sbReadAbbInv"));
        // Each of these widgets is used without a null check later, so all three must be found.
        ASSERT_TRUE(number && date && read);
        ASSERT_TRUE(date->isEnabled());
        // The sale number is typed once, and each case changes only the date.
        QTest::keyClicks(number, QStringLiteral("000100000001"));
        boxes.clear();
    }

    // Clearing and then moving to the start lets the digits fill the mask from its first place;
    // "3103" shows as "31/03/____" with the year left blank.
    void typeDate(const QString& digits) {
        date->clear();
        date->home(false);
        QTest::keyClicks(date, digits);
    }

    QLineEdit* number = nullptr;
    TZuvelEditDate* date = nullptr;
    QToolButton* read = nullptr;
};

} // namespace

// The refused dates are a day that does not exist, an all-nines date and a date with no year.
TEST_P(SaleDate, ADateThatDoesNotExistIsRefusedWhereItIsTyped) {
    const struct {
        const char* typed;
        const char* shown;
    } refused[] = {{"31022567", "31/02/2567"}, {"99999999", "99/99/9999"}, {"3103", "31/03/____"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        typeDate(QLatin1String(c.typed));
        // Enter in the date, then the read button: both stop at the date.
        QTest::keyClick(date, Qt::Key_Return);
        read->click();
        // Two identical messages are expected, one from Return in the field and one from the read
        // button.
        EXPECT_EQ(boxes.texts(), QStringList(2, QLatin1String(c.shown) + QStringLiteral(" วันที่ไม่ถูกต้อง")));
        EXPECT_FALSE(boxes.texts().contains(kNoSale));
        EXPECT_FALSE(form->SaleLoaded());
        boxes.clear();
    }

    // The same number with a valid date loads the sale without any message; 15/03/2567 is read as
    // 2024-03-15.
    typeDate(QStringLiteral("15032567"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_TRUE(form->SaleLoaded());
    EXPECT_EQ(date->GetZuvelDate(), EncodeDate(2024, 3, 15));
}

INSTANTIATE_TEST_SUITE_P(Demo, SaleDate, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
