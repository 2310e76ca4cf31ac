#pragma once
// TPrepare01: one sale read from the station database as printed lines (goods grouped by keyed
// code, promotion and campaign discounts with their subtotals, bill and member discounts, net,
// fee and rounding, payments, the till's texts, member, salesman and travel lines), written into
// a data-packet file in the printed-lines layout.

#include "invoice/sale/PrepareData.h"

#include "platform/core/Currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class TPrepare01 : public TPrepareData {
public:
    using TPrepareData::TPrepareData;

    // Writes the printed lines of the sale into the file ("<REPRINT>" as mode adds the reprint
    // banner first). A sale without header gives a file without rows. A failing query gives
    // False with its message in ErrorText and writes no file; otherwise True.
    bool Prepare(zv::TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                 const QString& FileName, const QString& Mode, QString& ErrorText);

    // Goods lines, marketing discounts and their subtotals, bill and member discounts, net, fee
    // and rounding.
    void AddGoodsLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target, std::int32_t SaleKey,
                       const QString& TableSuffix);
    // One line per payment kind and card or cheque.
    void AddPaymentLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target, std::int32_t SaleKey,
                         const QString& TableSuffix);
    // The till's printable texts.
    void AddFreeTextLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target, std::int32_t SaleKey,
                          const QString& TableSuffix);

    // The running total of the last sale prepared.
    zv::Currency Total() const { return FTotal; }

    static QStringList HeaderSQL(const QString& TableSuffix, std::int32_t SaleKey);
    static QStringList GoodsSQL(const QString& TableSuffix, std::int32_t SaleKey);
    // The amount before marketing discounts of the sale's lines that meet the extra conditions.
    static QStringList MarketingSumSQL(const QString& TableSuffix, std::int32_t SaleKey,
                                       const QStringList& Conditions);
    // Superseded lines of kinds 160 to 168, kind k alone (before) and its replacements (after).
    static QStringList KindRangeSumSQL(const QString& TableSuffix, std::int32_t SaleKey);
    static QStringList KindBeforeSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t Kind);
    static QStringList KindAfterSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t Kind);
    // The sale's campaigns, one row per campaign code.
    static QStringList CampaignSQL(const QString& TableSuffix, std::int32_t SaleKey);
    // The campaign's superseded lines (before) and the lines it created (after).
    static QStringList CampaignBeforeSQL(const zv::TSQLConnection& Conn, const QString& TableSuffix,
                                         std::int32_t SaleKey, const QString& CampaignCode);
    static QStringList CampaignAfterSQL(const zv::TSQLConnection& Conn, const QString& TableSuffix,
                                        std::int32_t SaleKey, const QString& CampaignCode);
    static QStringList PaymentSQL(const QString& TableSuffix, std::int32_t SaleKey);
    static QStringList FreeTextSQL(const QString& TableSuffix, std::int32_t SaleKey);
    // The line text of a promotion kind 160..168 (empty for any other value).
    static QString KindText(std::int32_t Kind);

private:
    void addMarketingLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target, std::int32_t SaleKey,
                           const QString& TableSuffix);
    void addClosingLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target);
    zv::Currency sumOf(const QStringList& sql);

    zv::Currency FTotal;
};
