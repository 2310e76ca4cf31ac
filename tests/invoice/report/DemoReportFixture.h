#pragma once
// The demo reports printed from a print dataset of a demo sale: the report object with the one
// printer "office", a seller of the test's own and the operator "สมศรี"; the save box answered
// from a queue. Each test copies the report files it needs into its program folder.

#include "OnePrinter.h"
#include "PdfText.h"
#include "PosTestDb.h"
#include "invoice/report/FInvReport.h"
#include "platform/report/ReportLayout.h"
#include "share/CmpnyRow.h"
#include "share/ZShData.h"

#include <memory>

namespace postest {

class DemoReportFixture : public PosFixture {
protected:
    void SetUp() override {
        PosFixture::SetUp();
        report = std::make_unique<TFInvReport>();
        report->InstalledPrinters = [] {
            return QStringList{QStringLiteral("office")};
        };
        report->Company = &company;
        ZuvelUserName = QStringLiteral("สมศรี");
    }
    void TearDown() override {
        ZuvelUserName.clear();
        PosFixture::TearDown();
    }

    // The text of the print dataset printed to a PDF file of that name through the save box, with
    // the report's settings already read (empty when printing failed).
    QString printedPdfText(const QString& fileName) {
        report->Settings.PrintTo = 2;
        zv::DialogAnswer answer;
        answer.result = zv::mrOk;
        answer.fileName = file(fileName);
        dialogs.answer(answer);
        const QString failure = report->PrintReport(fullTInv, false);
        EXPECT_EQ(failure, QString());
        return failure.isEmpty() ? zvtest::pdfText(answer.fileName) : QString();
    }

    // The pages of the named report laid out on the print dataset.
    zv::report::TPageModel layout(const QString& reportName) {
        report->ReportName = reportName;
        EXPECT_TRUE(report->ReadReportSettings()) << messages.texts().join(u'\n').toStdString();
        report->OpenReport();
        report->AttachPrintData(fullTInv);
        report->SetReportParams();
        report->SetReportPrinter();
        zv::report::TPageModel model;
        EXPECT_TRUE(report->MyCrpe.BuildPageModel(model));
        return model;
    }

    zvtest::OnePrinter printer;
    zvtest::DialogAnswerer dialogs;
    TCompanyInfo company;
    zv::TClientDataSet fullTInv{QStringLiteral("FullTInv")};
    std::unique_ptr<TFInvReport> report;
};

} // namespace postest
