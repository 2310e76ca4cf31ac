// The field-definition file: type words, lengths and samples by field type, and the file itself.

#include "TempEnv.h"
#include "invoice/FieldDefFile.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace zv;

namespace {

// Builds a data set from name, type and size triples and creates it, so that Fields() exists for
// FieldDefLine.
std::unique_ptr<TClientDataSet>
dataSet(std::initializer_list<std::tuple<const char*, TFieldType, int>> defs) {
    auto ds = std::make_unique<TClientDataSet>();
    for (const auto& [name, type, size] : defs)
        ds->FieldDefs().Add(QLatin1String(name), type, size);
    ds->CreateDataSet();
    return ds;
}

} // namespace

// A line has five tab-separated parts: name, type word, length, sample and an empty last part.
// Here only ftString and ftBytes show a length, ftBytes as 1. ftFixedChar is a STRING with no
// length, and the word for ftGraphic starts with a blank. Numeric samples come from the draw; the
// others repeat the field name.
TEST(FieldDefFile, LinesByFieldType) {
    const auto ds = dataSet({{"ADDB_COMPANY", ftString, 100},
                             {"PSD_QTY", ftSmallint, 0},
                             {"PSH_KEY", ftInteger, 0},
                             {"PSH_CHARGE", ftCurrency, 0},
                             {"RATE", ftFloat, 0},
                             {"FLAG", ftBoolean, 0},
                             {"NOTE", ftMemo, 0},
                             {"LOGO", ftGraphic, 0},
                             {"CODE", ftFixedChar, 10},
                             {"RAW", ftBytes, 4}});
    // Each sample draw returns the largest value its bound allows.
    const TSampleRandom top = [](int bound) {
        // With bound - 1, the whole-number types show 99 and money and floats show 999, so their
        // bounds are 100 and 1000.
        return bound - 1;
    };
    const QStringList expected = {
        QStringLiteral("ADDB_COMPANY\tSTRING\t100\tADDB_COMPANY\t"),
        QStringLiteral("PSD_QTY\tSHORT\t\t99\t"),
        QStringLiteral("PSH_KEY\tLONG\t\t99\t"),
        QStringLiteral("PSH_CHARGE\tCURRENCY\t\t999\t"),
        QStringLiteral("RATE\tNUMBER\t\t999\t"),
        QStringLiteral("FLAG\tBOOLEAN\t\tFLAG\t"),
        QStringLiteral("NOTE\tBLOB\t\tNOTE\t"),
        QStringLiteral("LOGO\t BLOB\t\tLOGO\t"),
        QStringLiteral("CODE\tSTRING\t\tCODE\t"),
        QStringLiteral("RAW\tSTRING\t1\tRAW\t"),
    };
    ASSERT_EQ(ds->FieldCount(), expected.size());
    for (int i = 0; i < ds->FieldCount(); ++i)
        EXPECT_EQ(FieldDefLine(ds->Fields()[i], top), expected.at(i));
}

TEST(FieldDefFile, RandomSamplesStayBelowTheirBoundAndDatesShowNow) {
    const auto ds =
        dataSet({{"PSH_CHARGE", ftCurrency, 0}, {"PSH_KEY", ftInteger, 0}, {"PSH_DATE", ftDate, 0}});
    // Without a given draw the samples are random, so fifty rounds check that they stay in range.
    for (int round = 0; round < 50; ++round) {
        const QStringList money = FieldDefLine(ds->Fields()[0]).split(u'\t');
        ASSERT_EQ(money.size(), 5);
        EXPECT_LT(money.at(3).toInt(), 1000);
        EXPECT_GE(money.at(3).toInt(), 0);
        EXPECT_LT(FieldDefLine(ds->Fields()[1]).split(u'\t').at(3).toInt(), 100);
    }
    const TDateTime at = EncodeDate(2026, 12, 14) + EncodeTime(9, 30, 0, 0);
    // A fixed clock makes the date sample predictable; it is cleared after the check.
    setClock(std::make_shared<FixedClock>(at));
    EXPECT_EQ(FieldDefLine(ds->Fields()[2]),
              QStringLiteral("PSH_DATE\tDATE\t\t") + DateTimeToStr(at) + u'\t');
    setClock(nullptr);
}

TEST(FieldDefFile, WritesEveryFieldWithCrLfAndReportsAnUnwritableFile) {
    zvtest::TempEnv env;
    const auto ds = dataSet({{"A", ftString, 5}, {"B", ftBoolean, 0}});
    const QString file = env.path(QStringLiteral("FullTInv.ttx"));
    // A longer file is put in place first, so the check shows the write replaces it whole rather
    // than overwriting its start.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer file that must be replaced whole");
    old.close();
    ASSERT_TRUE(WriteFieldDefFile(*ds, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines are joined with CR LF, and the last one has no line end.
    EXPECT_EQ(f.readAll(), QByteArray("A\tSTRING\t5\tA\t\r\nB\tBOOLEAN\t\tB\t"));
    // A path below a regular file cannot be created.
    EXPECT_FALSE(WriteFieldDefFile(*ds, file + QStringLiteral("/x.ttx")));
}
