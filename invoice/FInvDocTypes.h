#pragma once
// The document types that number full tax invoices (DOCTYPE rows of the full-tax-invoice
// property), as the settings dialog lists them.

#include "platform/sql/SqlConnection.h"

#include <QList>
#include <QString>

struct TDocTypeItem {
    QString Text; // DT_DOCCODE "." DT_THAIDESC
    int Key = -1; // DT_KEY
    bool operator==(const TDocTypeItem&) const = default;
};

class TFullInvDocTypes {
public:
    static QString SQL();
    // Reads the rows in code order into Items. Shows nothing: a failing query gives False, no
    // items and the driver's message in ErrorText (cleared on success).
    bool Read(zv::TSQLConnection& Conn, QString& ErrorText);

    QList<TDocTypeItem> Items;
};
