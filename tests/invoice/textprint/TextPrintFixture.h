#pragma once
// A program folder with a readable test printer profile, print forms written by the test, a
// dataset of simple records and a sink that keeps the jobs.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "invoice/textprint/ZFrmIntf.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/print/RawPrint.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace textprint {

// Keeps every job; answers with the status it is given.
class JobSink : public zv::TRawPrintSink {
public:
    struct Job {
        QString printer;
        QString title;
        QByteArray data;
    };
    zv::RawPrintResult PrintRaw(const QString& printerName, const QString& jobTitle,
                                const QByteArray& data) override;
    std::vector<Job> jobs;
    zv::RawPrintStatus answer = zv::RawPrintStatus::Ok;
};

// The job's bytes as one string.
QByteArray Joined(const TPrintLines& lines);

class TextPrintTest : public ::testing::Test {
protected:
    // The test profile "Test": [INIT] and [SLIP] at job start, rows as "|base|" + LF, [FF] before
    // a further page, [END] after the last page footer.
    static const char* const TestProfile;

    TextPrintTest();
    ~TextPrintTest() override;

    // Writes the print form (UTF-8) into the program folder and loads it into a new interface.
    bool load(const QByteArray& form);
    // A dataset of records (DI_REF, NAME, AMT, QTY); groupField false leaves DI_REF out.
    std::unique_ptr<zv::TClientDataSet>
    records(const std::vector<std::tuple<QString, QString, double, int>>& rows, bool groupField = true);
    QByteArray run(zv::TClientDataSet& ds, int mode = 2);

    zvtest::TempEnv env;
    zvtest::DialogRecorder messages;
    QString savedExePath;
    std::unique_ptr<TZFrmIntf> intf;
    JobSink sink;
    TPrintLines lines;
    TPrintOutcome outcome;
};

// n rows "|text|\n", each text as given.
QByteArray Rows(std::initializer_list<const char*> texts);
QByteArray Blank(int n);

} // namespace textprint
