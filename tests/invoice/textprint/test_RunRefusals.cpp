// Runs that must stop, or say what became of their job: blanks in printer command words, ROUND
// with a mode that is no whole number, the dry run before numbering, running sums under a
// comma-decimal C locale, and a job left waiting on the printer's queue.

#include "CupsServer.h"
#include "TextPrintFixture.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QProcess>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace textprint;

namespace {

using Recs = std::vector<std::tuple<QString, QString, double, int>>;

// A decimal word between angle brackets becomes one byte, as <27> gives 0x1B, and a blank or tab
// anywhere inside it throws EConvertError. A hexadecimal word ending in H or h skips its blanks,
// so "<1 bh>" still gives 0x1B.
TEST(PrinterCommandWords, ABlankAnywhereInADecimalWordMakesItInvalid) {
    struct Case {
        const char* text;
        QByteArray bytes; // empty: refused
    } const cases[] = {
        {"<27>@", QByteArray("\x1B@")},
        {"<27 >@", {}},
        {"< 27>@", {}},
        {"<2 7>", {}},
        {"<27\t>", {}},
        {"<ESC >", {}},
        // In a hexadecimal word a blank is skipped.
        {"<1B H>", QByteArray("\x1B")},
        {"<1 bh>@", QByteArray("\x1B@")},
    };
    const TZuvelHex hex;
    for (const Case& c : cases) {
        if (c.bytes.isEmpty())
            EXPECT_THROW(hex.TextToCommand(QLatin1String(c.text)), zv::EConvertError) << c.text;
        else
            EXPECT_EQ(hex.TextToCommand(QLatin1String(c.text)), c.bytes) << c.text;
    }
}

TEST_F(TextPrintTest, AProfileWithABlankInADecimalWordRefusesTheForm) {
    // The section [Printer.Blank] answers to Feature=Blank in the form, so loading reads this
    // InitCmd and refuses the form. LoadError quotes the bad line, and a Fill after the failed
    // load fails too.
    env.writeFile(QStringLiteral("program/PrtParam.ini"), "[Printer.Blank]\r\nInitCmd=<27 >@\r\n");
    EXPECT_FALSE(load("[Control]\nFeature=Blank\n[Detail]\n1,1,@NAME\n"));
    EXPECT_TRUE(intf->LoadError().contains(QStringLiteral("InitCmd=<27 >@")))
        << intf->LoadError().toStdString();
    auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 1, 1}});
    EXPECT_FALSE(intf->Fill(*ds, lines, 2, QStringLiteral("P")).ok);
}

// A formula whose ROUND mode is no whole number stops the run (it never prints its own text),
// and the dry run finds it before anything is printed.
TEST_F(TextPrintTest, RoundWithAFractionalModeStopsTheRun) {
    // Each form puts a fractional ROUND mode in a different place: a detail formula, a page
    // header, a total sum, the amount in words and a condition expression.
    const QByteArray forms[] = {
        "[Control]\nFeature=Test\n[Detail]\n1,1,\"0+ROUND(@AMT,1.5)\",8\n",
        "[Control]\nFeature=Test\n[Detail]\n1,1,@NAME\n[PageHeader]\n1,1,\"0+ROUND(@AMT,@QTY/2)\",8\n",
        "[Control]\nFeature=Test\n[TotalField]\nT=ROUND(@AMT,0.5)\n[Detail]\n1,1,@NAME\n",
        "[Control]\nFeature=Test\nThaiBaht=ROUND(@AMT,-1.5)+0*@AMT\n[Detail]\n1,1,@NAME\n",
        "[Control]\nFeature=Test\n[Detail]\n1,1,'X,,,NONE,GTZERO,\"ROUND(@AMT,2.5)\"\n",
    };
    for (const QByteArray& form : forms) {
        SCOPED_TRACE(form.toStdString());
        ASSERT_TRUE(load(form)) << intf->LoadError().toStdString();
        auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 12.5, 1}});
        // TryFill fails first, then Fill must fail with an identical error text while sink.jobs
        // stays empty.
        const TPrintOutcome tried = intf->TryFill(*ds);
        EXPECT_FALSE(tried.ok);
        EXPECT_TRUE(tried.error.contains(QStringLiteral("not a valid integer"))) << tried.error.toStdString();
        const TPrintOutcome filled = intf->Fill(*ds, lines, 1, QStringLiteral("P"));
        EXPECT_FALSE(filled.ok);
        EXPECT_EQ(filled.error, tried.error);
        EXPECT_TRUE(sink.jobs.empty());
    }
}

TEST_F(TextPrintTest, TheDryRunLeavesSumsAndDriverForTheRealRun) {
    ASSERT_TRUE(load(
        "[Control]\nFeature=Test\nDriver=1\nDsplBahtFmt=%8.2n\n[TotalField]\nT=@AMT\n[Detail]\n1,1,@NAME\n"
        "[ReportFooter]\n1,1,T,8,R\n"));
    auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 1.25, 1},
                       {QStringLiteral("1"), QStringLiteral("b"), 2, 1}});
    // Two dry runs in a row leave Driver at 1 and the first sum at 0, so a dry run keeps no total.
    // The real run then prints 1.25 + 2 = 3.25 in eight columns as "    3.25".
    EXPECT_TRUE(intf->TryFill(*ds).ok);
    EXPECT_TRUE(intf->TryFill(*ds).ok);
    EXPECT_EQ(intf->Driver, 1);
    EXPECT_EQ(intf->Form().Sums.at(0).Sum, 0);
    intf->Driver = 0;
    EXPECT_TRUE(run(*ds).contains("|    3.25|")) << run(*ds).toStdString();
}

// Printing is not tied to the C library's number format: under a locale with a decimal comma
// the sums still add up.
TEST_F(TextPrintTest, SumsHoldUnderACommaDecimalLocale) {
    const QString dir = env.path(QStringLiteral("locales"));
    QDir().mkpath(dir);
    QProcess localedef;
    // localedef builds a de_DE UTF-8 locale in the test's own directory, and LOCPATH below points
    // the C library there.
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                     QStringLiteral("UTF-8"), dir + QStringLiteral("/de_DE.UTF-8")});
    ASSERT_TRUE(localedef.waitForFinished(60000)) << "localedef (package locales) is needed";
    const QByteArray savedLocPath = qgetenv("LOCPATH");
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    qputenv("LOCPATH", dir.toLocal8Bit());
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << localedef.readAllStandardError().toStdString();
    char probe[16];
    // Formatting 1.5 with %.1f under the new locale shows whether it took: the text must read
    // "1,5".
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Loading and running inside a lambda lets a load failure return early and still reach the
    // restore of LC_NUMERIC and LOCPATH below.
    const QByteArray printed = [&] {
        if (!load("[Control]\nFeature=Test\nDsplBahtFmt=%8.2n\n[TotalField]\nT=@AMT\n[Detail]\n1,1,@NAME\n"
                  "[ReportFooter]\n1,1,T,8,R\n"))
            return QByteArray();
        auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 1.25, 1},
                           {QStringLiteral("1"), QStringLiteral("b"), 2.5, 1},
                           {QStringLiteral("1"), QStringLiteral("c"), 1000, 1}});
        return run(*ds);
    }();
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    if (savedLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", savedLocPath);
    ASSERT_STREQ(probe, "1,5") << "the locale did not take a decimal comma";
    // 1.25 + 2.5 + 1000 = 1003.75 must print with a dot decimal and comma grouping, filling the
    // eight columns exactly: "1,003.75".
    EXPECT_TRUE(printed.contains("|1,003.75|")) << printed.toStdString();
}

// ---- a job that waits on the printer's queue ----

TEST_F(TextPrintTest, AQueuedJobIsNoFailure) {
    ASSERT_TRUE(load("[Control]\nFeature=Test\nGroupName=DI_REF\n[Detail]\n1,1,@NAME\n"));
    // With the sink answering Queued, Print counts the job as a success. It marks the outcome
    // queued and sent with job id 1, empties the lines it handed over, and reports the printer
    // name without " on LPT1".
    sink.answer = zv::RawPrintStatus::Queued;
    TPrintLines job{QByteArray("AB")};
    const TPrintOutcome r = intf->Print(job, QStringLiteral("Kitchen on LPT1"), QString());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.queued);
    EXPECT_TRUE(r.sent);
    EXPECT_EQ(r.jobId, 1);
    EXPECT_EQ(r.printer, QStringLiteral("Kitchen"));
    EXPECT_TRUE(job.isEmpty()) << "handed over: the lines go";

    // Documents printed one by one: the run goes on and says a job waits.
    auto ds = records(
        {{QStringLiteral("A"), QStringLiteral("a"), 1, 1}, {QStringLiteral("B"), QStringLiteral("b"), 1, 1}});
    // With one document per record, the two records add two jobs to the one from Print above,
    // three in all. The outcome stays ok but queued.
    const TPrintOutcome filled = intf->Fill(*ds, lines, 1, QStringLiteral("Kitchen"));
    EXPECT_TRUE(filled.ok) << filled.error.toStdString();
    EXPECT_TRUE(filled.queued);
    EXPECT_EQ(sink.jobs.size(), 3u);
}

TEST_F(TextPrintTest, AJobOnAStoppedCupsQueueIsQueuedWithItsId) {
    const auto server = zvtest::cupsServerFromEnv();
    ASSERT_TRUE(server.has_value()) << "the private CUPS daemon is missing: run scripts/test";
    ASSERT_TRUE(load("[Control]\nFeature=Test\n[Detail]\n1,1,@NAME\n"));
    // A CUPS sink on the private daemon's socket replaces the test sink, and the stopped heldq
    // queue keeps the job waiting under its id.
    zv::TCupsPrintSink cups(server->socket, 300);
    intf->SetPrintSink(&cups);
    auto ds = records({{QStringLiteral("1"), QStringLiteral("a"), 1, 1}});
    ASSERT_TRUE(intf->Fill(*ds, lines, 2, QStringLiteral("heldq")).ok);
    const TPrintOutcome r = intf->Print(lines, QStringLiteral("heldq"), QString());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.queued);
    EXPECT_GT(r.jobId, 0);
    EXPECT_EQ(r.printer, QStringLiteral("heldq"));
    // Cancelling by job id removes the held job from the daemon's queue once the checks are done.
    QProcess::execute(QStringLiteral("cancel"), {QString::number(r.jobId)});
}

} // namespace
