/*
 * Test doubles and helpers for the text-print tests. JobSink stands in for the printer: it keeps
 * every raw job and answers with a preset status. TextPrintTest points the global ExePath at a
 * temporary program folder holding a test printer profile, and restores ExePath when the test
 * ends. Its load writes a form and loads it into a fresh TZFrmIntf wired to the sink; records
 * builds a dataset and run fills the print lines from it. run dereferences the interface, so load
 * must come first. Rows and Blank build expected row text.
 */
#include "TextPrintFixture.h"

#include "platform/sql/FieldType.h"
#include "share/ZShData.h"

namespace textprint {

zv::RawPrintResult JobSink::PrintRaw(const QString& printerName, const QString& jobTitle,
                                     const QByteArray& data) {
    // The job is stored before the answer is built, so the job id is the number of jobs so far:
    // the first job gets 1.
    jobs.push_back({printerName, jobTitle, data});
    zv::RawPrintResult r;
    r.status = answer;
    r.jobId = int(jobs.size());
    // Only a refusing answer carries error text; with Ok it stays empty.
    if (answer != zv::RawPrintStatus::Ok)
        r.errorText = QStringLiteral("the test printer refused");
    return r;
}

// The lines are joined with nothing between them, so each line must already carry its own line
// end.
QByteArray Joined(const TPrintLines& lines) {
    QByteArray all;
    for (const QByteArray& l : lines)
        all += l;
    return all;
}

const char* const TextPrintTest::TestProfile = "[Printer.Test]\r\n"
                                               "InitCmd=[INIT]\r\n"
                                               "SelectSlip=[SLIP]\r\n"
                                               "EndOfLine=|\r\n"
                                               "EndOf3rdLine=<LF>\r\n"
                                               "FormFeed=[FF]\r\n"
                                               "EndJob=[END]\r\n";

// ExePath is saved in the initialiser list before the body overwrites it, so the destructor can
// restore it. The profile is written as PrtParam.ini in the program folder.
TextPrintTest::TextPrintTest() : savedExePath(ExePath) {
    ExePath = env.programDir() + u'/';
    env.writeFile(QStringLiteral("program/PrtParam.ini"), TestProfile);
}

TextPrintTest::~TextPrintTest() {
    ExePath = savedExePath;
}

bool TextPrintTest::load(const QByteArray& form) {
    const QString path = env.writeFile(QStringLiteral("program/form.txt"), form);
    // Each load builds a new interface, dropping the state of any earlier form. The sink is
    // attached before Clear and LoadForm.
    intf = std::make_unique<TZFrmIntf>();
    intf->SetPrintSink(&sink);
    intf->Clear();
    return intf->LoadForm(path);
}

std::unique_ptr<zv::TClientDataSet>
TextPrintTest::records(const std::vector<std::tuple<QString, QString, double, int>>& rows, bool groupField) {
    auto ds = std::make_unique<zv::TClientDataSet>();
    // groupField decides both whether the DI_REF column exists and whether each row's ref is used;
    // without it the ref value is ignored.
    if (groupField)
        ds->AddField(QStringLiteral("DI_REF"), zv::ftString, 20);
    ds->AddField(QStringLiteral("NAME"), zv::ftString, 60);
    ds->AddField(QStringLiteral("AMT"), zv::ftCurrency);
    ds->AddField(QStringLiteral("QTY"), zv::ftInteger);
    ds->CreateDataSet();
    for (const auto& [ref, name, amt, qty] : rows) {
        if (groupField)
            ds->AppendRecord({ref, name, zv::Currency::fromDouble(amt), qty});
        else
            ds->AppendRecord({name, zv::Currency::fromDouble(amt), qty});
    }
    return ds;
}

QByteArray TextPrintTest::run(zv::TClientDataSet& ds, int mode) {
    // The outcome stays in a member for later checks. A failure is recorded, but the lines are
    // still joined and returned.
    outcome = intf->Fill(ds, lines, mode, QStringLiteral("TestPrinter"));
    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
    return Joined(lines);
}

// For example, Rows({"a", "b"}) gives "|a|\n|b|\n".
QByteArray Rows(std::initializer_list<const char*> texts) {
    QByteArray out;
    for (const char* t : texts)
        out += QByteArray("|") + t + "|\n";
    return out;
}

// For example, Blank(2) gives "||\n||\n"; zero or a negative n gives an empty array.
QByteArray Blank(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += "||\n";
    return out;
}

} // namespace textprint
