#pragma once
// One installed printer, "office", with A4 paper, as the report engine's printer catalog for as
// long as the object lives; the catalog in place before comes back after it.

#include "platform/report/ReportPrinters.h"

#include <QPageSize>
#include <QStringList>

namespace zvtest {

class OnePrinter : public zv::report::TPrinterCatalog {
public:
    OnePrinter() { m_previous = zv::report::SetPrinterCatalog(this); }
    ~OnePrinter() override { zv::report::SetPrinterCatalog(m_previous); }
    OnePrinter(const OnePrinter&) = delete;
    OnePrinter& operator=(const OnePrinter&) = delete;
    QStringList Names() const override { return {QStringLiteral("office")}; }
    QString DefaultName() const override { return QStringLiteral("office"); }
    QPageSize DefaultPageSize(const QString&) const override { return QPageSize(QPageSize::A4); }

private:
    zv::report::TPrinterCatalog* m_previous = nullptr;
};

} // namespace zvtest
