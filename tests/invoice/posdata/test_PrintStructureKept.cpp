// The print structure loaded for one sale serves the next while its file and the print dataset
// stay as they were; a print file changed, replaced or removed between two reads, and a print
// dataset closed or reloaded by someone else, are honoured at the next read.

#include "PosTestDb.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/SaleLines.h"

#include <QFile>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using postest::PosFixture;
using zv::Currency;

namespace {

const QString kMarker = QStringLiteral("kept from the read before");

class PrintStructureKept : public PosFixture {
protected:
    void SetUp() override {
        PosFixture::SetUp();
        printFile = file(QStringLiteral("FullTInv.cds"));
        saleFile = file(QStringLiteral("PosData.cds"));
        TPosDataIntf pos;
        QString error;
        ASSERT_TRUE(pos.CreatePrintStructure(db().conn(), QStringLiteral("2404"), printFile, first, error))
            << error.toStdString();
        ASSERT_TRUE(pos.ReadSaleLines(db().conn(), QStringLiteral("2404"), 10, saleFile, 2, error))
            << error.toStdString();
    }

    // Builds into the kept dataset and into a fresh one; both must agree.
    bool build(QString& error) {
        const bool ok =
            lines.BuildSaleLines(fullTInv, printFile, saleFile, first, Currency::fromInt(7), 2, error);
        TSaleLines fresh;
        zv::TClientDataSet freshInv{QStringLiteral("FullTInv")};
        QString freshError;
        EXPECT_EQ(
            fresh.BuildSaleLines(freshInv, printFile, saleFile, first, Currency::fromInt(7), 2, freshError),
            ok);
        EXPECT_EQ(error, freshError);
        EXPECT_EQ(lines.Items, fresh.Items);
        EXPECT_EQ(fullTInv.Active(), freshInv.Active());
        if (ok && freshInv.Active()) {
            EXPECT_EQ(fullTInv.Data(), freshInv.Data());
            EXPECT_EQ(fullTInv.ChangeCount(), freshInv.ChangeCount());
        }
        return ok;
    }

    // Marks the print dataset so that a read that keeps its structure shows.
    void mark() { fullTInv.Field(0).SetDisplayLabel(kMarker); }
    bool marked() const { return fullTInv.Active() && fullTInv.Field(0).DisplayLabel() == kMarker; }

    TSaleLines lines;
    zv::TClientDataSet fullTInv{QStringLiteral("FullTInv")};
    QString printFile, saleFile;
    std::int32_t first = 0;
};

TEST_P(PrintStructureKept, AChangeBetweenTwoReadsIsHonoured) {
    // File times tick coarsely: only a print file older than that is taken as unchanged.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    QString error;
    ASSERT_TRUE(build(error)) << error.toStdString();
    mark();
    ASSERT_TRUE(build(error)) << error.toStdString();
    ASSERT_TRUE(marked()) << "an unchanged print file is loaded once";

    const QByteArray original = [&] {
        QFile f(printFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(original.isEmpty());
    // One width of the same length changed in place: same file, same size.
    const int width = original.indexOf("WIDTH=\"");
    ASSERT_GT(width, 0);
    QByteArray sameSize = original;
    const int digit = width + 7;
    sameSize[digit] = sameSize[digit] == '9' ? '8' : static_cast<char>(sameSize[digit] + 1);

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* error; // a part of the message; nullptr: read
    };
    const Case cases[] = {
        {"the file rewritten in place at the same size",
         [&] {
             QFile f(printFile);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write(sameSize), sameSize.size());
         },
         nullptr},
        {"the file replaced by the structure of the other kind",
         [&] {
             TPosDataIntf pos;
             std::int32_t engFirst = 0;
             ASSERT_TRUE(pos.CreatePrintStructureEng(db().conn(), QStringLiteral("2404"), printFile, engFirst,
                                                     error));
         },
         "SKU_E_NAME"},
        {"the file removed", [&] { ASSERT_TRUE(QFile::remove(printFile)); }, "FullTInv.cds"},
        {"the file back as it was",
         [&] {
             QFile f(printFile);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_EQ(f.write(original), original.size());
         },
         nullptr},
        {"the print dataset closed", [&] { fullTInv.Close(); }, nullptr},
        {"the print dataset loaded from the sale file", [&] { fullTInv.LoadFromFile(saleFile); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (fullTInv.Active())
            mark();
        c.change();
        EXPECT_EQ(build(error), c.error == nullptr) << error.toStdString();
        EXPECT_FALSE(marked());
        if (c.error) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        }
    }
    EXPECT_EQ(messages.count(), 0);
}

POS_INSTANTIATE(PrintStructureKept);

} // namespace
