// The demo's report files as the demo lays them out: each one reads, and every picture it names
// (the logo) lies beside it under that exact name and is a picture. A report engine prints a
// missing picture as nothing, so only this check notices one.

#include "QtPrint.h"
#include "SourceFiles.h"
#include "invoice/report/ReportFunctions.h"
#include "platform/report/ReportDef.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace zv::report;

namespace {

std::vector<const TReportItem*> images(const TReportDef& def) {
    std::vector<const TReportItem*> out;
    std::vector<const TReportBand*> bands{&def.reportHeader, &def.pageHeader, &def.detail, &def.pageFooter,
                                          &def.reportFooter};
    for (const TReportGroup& g : def.groups) {
        bands.push_back(&g.header);
        bands.push_back(&g.footer);
    }
    for (const TReportBand* band : bands)
        for (const TReportItem& item : band->items)
            if (item.type == TItemType::Image)
                out.push_back(&item);
    return out;
}

TEST(DemoReportFiles, EveryPictureANamedReportNeedsLiesBesideIt) {
    // The demo reports call the functions the invoice program adds.
    RegisterInvoiceReportFunctions();
    const QDir reports(zvtest::sourceFile(QStringLiteral("demo/reports")));
    const QStringList files = reports.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, (QStringList{QStringLiteral("FullInvA4.json"), QStringLiteral("FullInvHalf.json")}));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TReportDef> def;
        ASSERT_NO_THROW(def = LoadReportFile(reports.filePath(name)));
        const auto pictures = images(*def);
        EXPECT_EQ(pictures.size(), 1u) << "the logo";
        for (const TReportItem* item : pictures) {
            const QFileInfo file(item->imageFile);
            EXPECT_EQ(file.absolutePath(), reports.absolutePath()) << item->path.toStdString();
            // Exactly that name: the file systems the demo runs on tell case apart.
            EXPECT_TRUE(reports.entryList(QDir::Files).contains(file.fileName()))
                << item->path.toStdString() << " names " << file.fileName().toStdString()
                << ", which is not in demo/reports";
            QImageReader reader(item->imageFile);
            EXPECT_TRUE(reader.canRead())
                << item->imageFile.toStdString() << ": " << reader.errorString().toStdString();
        }
    }
}

} // namespace
