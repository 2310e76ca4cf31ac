#pragma once
// TSaleLines: fills the print dataset from the extracted sale file and works out what the main
// form shows of the sale: the rows of the sale-line list, the summary pairs, the totals, the
// amount in words, and the stored full number, print count and customer of the sale.

#include "invoice/FInvCmpny.h"
#include "platform/core/Currency.h"
#include "platform/dataset/ClientDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <vector>

// One row of the sale-line list: the caption and the six sub-items.
struct TSaleListItem {
    QString Caption;
    QStringList SubItems;
    bool operator==(const TSaleListItem&) const = default;
};

// The totals of a sale of the sale-columns layouts, from the header columns of its first line.
struct TSaleTotals {
    zv::Currency BeforeMarketing, Marketing;
    zv::Currency BeforeTotalDiscount, TotalDiscount, Coupon, Bill;
    zv::Currency BeforeMember, Member;
    zv::Currency BeforeService, Service;
    zv::Currency BeforePayment, Fee;
    zv::Currency BeforeRounding, Rounding;
    zv::Currency Charge, Vat;
    // Sums of the shown line amounts: lines of price tag "03", and all others.
    zv::Currency Promotion, Normal;
};

class TSaleLines {
public:
    // Kinds 0 and 2: loads the empty print structure from PrintFile into FullTInv and fills it
    // from the lines of SaleFile, starting the sale columns at FirstSaleField (the number of
    // customer fields). VatRate in percent; DataFilter is the report's line filter. Shows nothing:
    // False with the text for the operator in ErrorText when a file cannot be read, when the
    // structure does not fit the lines (built for another sale-line kind) and for a sale without
    // lines ("บิลที่ต้องการถูกยกเลิกไปแล้ว").
    bool BuildSaleLines(zv::TClientDataSet& FullTInv, const QString& PrintFile, const QString& SaleFile,
                        std::int32_t FirstSaleField, zv::Currency VatRate, std::int32_t DataFilter,
                        QString& ErrorText);
    // The same from the open lines that were saved as the sale file, instead of reading it back;
    // SaleLines is closed afterwards.
    bool BuildSaleLines(zv::TClientDataSet& FullTInv, const QString& PrintFile, zv::TClientDataSet& SaleLines,
                        std::int32_t FirstSaleField, zv::Currency VatRate, std::int32_t DataFilter,
                        QString& ErrorText);
    // Kind 1: loads FullTInv from SaleFile (already in its final layout) and lists its rows.
    // True, also for a sale without rows; False with the message when the file cannot be read.
    bool LoadPreparedLines(zv::TClientDataSet& FullTInv, const QString& SaleFile, QString& ErrorText);

    // Empty when every field of Lines has its namesake at FirstSaleField + its position in
    // FullTInv; else what does not fit.
    static QString StructureMismatch(const zv::TClientDataSet& FullTInv, const zv::TClientDataSet& Lines,
                                     std::int32_t FirstSaleField);

    // Target field (TargetStart + i) := Source field (SourceStart + i) for every field of Source.
    static void CopyFieldsByPosition(zv::TClientDataSet& Source, zv::TClientDataSet& Target,
                                     std::int32_t SourceStart, std::int32_t TargetStart);
    // VAT of a charge: (charge − non-VAT part) × rate ÷ (rate + 100), the exact quotient rounded
    // once to 2 decimals, half away from zero.
    static zv::Currency VatOf(zv::Currency Charge, zv::Currency NonVat, zv::Currency Rate);

    // The seller put on every row of kinds 0 and 2 (default: the company values read from the
    // head office).
    const TCompanyInfo* Company = &InvCompanyValues;

    // ---- results of the last build or load
    QList<TSaleListItem> Items;
    // PSH_TAX_INV of the sale; empty when it was never printed.
    QString StoredFullInvNo;
    std::int32_t PrintCount = 0;
    // PSH_ADDB when above 0, else -1 (the form then keeps its own).
    std::int32_t CustomerKey = -1;
    TSaleTotals Totals;
    QString ThaiBaht;       // lbThaiBaht (kinds 0 and 2)
    QString Charge;         // lbPshCharge (kinds 0 and 2)
    bool Cancelled = false; // the sale has no lines

    void AddSeparatorLine();
    void AddSummaryLine(const QString& Label, zv::Currency Amount);

private:
    // The sale file's dataset, kept between builds so that its fields serve again; closed after
    // each build.
    std::unique_ptr<zv::TClientDataSet> m_saleLines;

    // The print structure as last loaded from its file, taken again while the file is unchanged
    // and the dataset still stands open on the fields the load made.
    struct TLoadedField {
        const zv::TField* field;
        QString name;
        zv::TFieldType type;
        int size;
    };
    struct TLoadedPrint {
        const zv::TClientDataSet* target = nullptr;
        QString file;
        struct stat stamp {};
        bool canModify = false;
        std::vector<TLoadedField> fields;
    };
    TLoadedPrint m_loadedPrint;
    // FullTInv opened on the empty print structure of PrintFile.
    void loadPrintStructure(zv::TClientDataSet& FullTInv, const QString& PrintFile);
    bool printStructureKept(const zv::TClientDataSet& FullTInv, const QString& PrintFile,
                            const struct stat& now) const;

    // The lines from the sale file when SaleLines is nullptr.
    bool buildSaleLines(zv::TClientDataSet& FullTInv, const QString& PrintFile, const QString& SaleFile,
                        zv::TClientDataSet* SaleLines, std::int32_t FirstSaleField, zv::Currency VatRate,
                        std::int32_t DataFilter, QString& ErrorText);
    void listPreparedLines(zv::TClientDataSet& FullTInv);
    void clear();
    void readSale(zv::TClientDataSet& lines, zv::Currency vatRate);
};
