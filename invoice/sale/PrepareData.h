#pragma once
// TPrepareData: the printed-lines layout of the print dataset and the lines every printed-lines
// builder shares (the header copied onto each row, member, salesman and travel lines).

#include "platform/core/Currency.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"
#include "share/CmpnyRow.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QObject;

// The seller's name, address, tax id and branch (CMPNY_TCOMPANYNAME ... CMPNY_BRANCH), carried on
// every row of both print layouts so that a print form prints the seller from the print dataset.
void AddSellerFieldDefs(zv::TClientDataSet& DataSet);
// Sets them in the current row, which is being edited.
void SetSellerFields(zv::TClientDataSet& DataSet, const TCompanyInfo& Company);

// The seller's fields of a dataset, found once for setting them on many rows.
class TSellerFields {
public:
    explicit TSellerFields(zv::TClientDataSet& DataSet);
    // SetSellerFields on the dataset's current row.
    void Set(const TCompanyInfo& Company) const;

private:
    zv::TField* m_fields[6];
};

class TPrepareData {
public:
    explicit TPrepareData(QObject* Owner = nullptr);
    virtual ~TPrepareData();
    TPrepareData(const TPrepareData&) = delete;
    TPrepareData& operator=(const TPrepareData&) = delete;

    // Adds the field definitions of the printed-lines layout (the 44 of the customer, the sale
    // and the line, then the seller's name, address, tax id and branch) and creates the dataset.
    virtual void CreateFields(zv::TClientDataSet& DataSet);

    // The seller printed on every row (default: the company values read from the head office).
    const TCompanyInfo* Company;

    // Copies the customer and sale header fields of the header query, and the seller, into the
    // current row.
    void CopyHeader(const zv::TSQLQuery& Header, zv::TClientDataSet& Target);
    // Appends a row with the header, the line kind, text and amount and the blank line fields
    // (keyed code and discount empty, unit price and quantity 0); the caller sets the rest and
    // posts it.
    void BeginLine(const zv::TSQLQuery& Header, zv::TClientDataSet& Target, std::int32_t LineType,
                   const QString& Name, zv::Currency Values);
    // BeginLine and Post.
    void AddLine(const zv::TSQLQuery& Header, zv::TClientDataSet& Target, std::int32_t LineType,
                 const QString& Name, zv::Currency Values);

    // Lines 71 to 78 of the sale's member; nothing without a member code or when no member has it.
    void AddMemberLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target);
    // Line 81 of the sale's salesman; nothing without a code or when no salesman has it.
    void AddSalesmanLine(const zv::TSQLQuery& Header, zv::TClientDataSet& Target);
    // Lines 91, 92, 93 for the passport, flight and boarding pass that are not empty.
    void AddTravelLines(const zv::TSQLQuery& Header, zv::TClientDataSet& Target);

    static QStringList MemberSQL(const zv::TSQLConnection& Conn, const QString& MemberCode);
    static QStringList SalesmanSQL(const zv::TSQLConnection& Conn, const QString& SalesmanCode);

    zv::TSQLConnection* Connection() const { return FConnection; }

protected:
    QObject* FOwner;
    zv::TSQLConnection* FConnection = nullptr;
};
