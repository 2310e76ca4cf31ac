// The reader fills the print dataset from the sale's lines as it read them, and still writes
// them to the sale file: what it builds must be what the sale file gives, value for value.

#include "SaleReaderFixture.h"
#include "platform/core/DateTime.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::DemoConnect;
using zvtest::Dialect;

namespace {

// Every row of the dataset, each field as name, type and value (null apart).
QStringList dump(TClientDataSet& ds) {
    QStringList rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList row;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const TField& f = ds.Fields()[i];
            row << QStringLiteral("%1:%2=%3")
                       .arg(f.FieldName())
                       .arg(int(f.DataType()))
                       .arg(f.IsNull() ? QStringLiteral("<null>") : f.AsString());
        }
        rows << row.join(u'|');
    }
    return rows;
}

QStringList items(const TSaleLines& lines) {
    QStringList out;
    for (const TSaleListItem& item : lines.Items)
        out << item.Caption + u'|' + item.SubItems.join(u'|');
    return out;
}

class SaleFromMemory : public zvtest::SaleReaderTest {
protected:
    void SetUp() override { connectStations({{QStringLiteral("Pos-0001"), QStringLiteral("pos-0001")}}); }
};

} // namespace

TEST_P(SaleFromMemory, ThePrintDatasetIsWhatTheSaleFileGives) {
    struct Case {
        const char* number;
        TDateTime date;
        std::int32_t kind;
        std::int32_t filter;
    } const cases[] = {
        {"000100000001", EncodeDate(2024, 3, 15), 0, 2}, // plain sale
        {"000100000007", EncodeDate(2024, 3, 15), 0, 2}, // printed before: number, count, customer
        {"000100000009", EncodeDate(2024, 4, 12), 0, 1}, // another station period, till lines only
        {"000100000009", EncodeDate(2024, 4, 12), 2, 0}, // English names, every line
        {"000100000001", EncodeDate(2024, 3, 15), 2, 2}, // back to the first period
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " kind " + std::to_string(c.kind));
        settings.PosDateType = c.kind;
        settings.DataFilter = c.filter;
        TClientDataSet fullTInv;
        TSaleLines lines;
        QFile::remove(files.SaleFile);
        ASSERT_TRUE(reader.Read(QLatin1String(c.number), c.date, settings, files, fullTInv, lines))
            << boxes.texts().join(u'\n').toStdString();
        ASSERT_TRUE(QFile::exists(files.SaleFile));
        ASSERT_GT(fullTInv.RecordCount(), 0);

        TClientDataSet fromFile;
        TSaleLines fileLines;
        QString error;
        ASSERT_TRUE(fileLines.BuildSaleLines(fromFile, files.PrintFile, files.SaleFile,
                                             reader.FirstSaleField(), reader.State.VatRate, c.filter, error))
            << error.toStdString();
        EXPECT_EQ(dump(fullTInv), dump(fromFile));
        EXPECT_EQ(items(lines), items(fileLines));
        EXPECT_EQ(lines.StoredFullInvNo, fileLines.StoredFullInvNo);
        EXPECT_EQ(lines.PrintCount, fileLines.PrintCount);
        EXPECT_EQ(lines.CustomerKey, fileLines.CustomerKey);
        EXPECT_EQ(lines.ThaiBaht, fileLines.ThaiBaht);
        EXPECT_EQ(lines.Charge, fileLines.Charge);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A sale without lines is written as an empty sale file and shown as cancelled, as from the file.
TEST_P(SaleFromMemory, ACancelledSaleIsWrittenAndShownAsCancelled) {
    TClientDataSet fullTInv;
    TSaleLines lines;
    EXPECT_FALSE(reader.Read(QStringLiteral("000100000006"), EncodeDate(2024, 3, 15), settings, files,
                             fullTInv, lines));
    EXPECT_TRUE(lines.Cancelled);
    TClientDataSet saved;
    saved.LoadFromFile(files.SaleFile);
    EXPECT_EQ(saved.RecordCount(), 0);
    EXPECT_GT(saved.FieldCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Demo, SaleFromMemory, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());
