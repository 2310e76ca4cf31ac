#pragma once
// TZuvelEditDate: a masked date edit ("dd/mm/yyyy") whose year is shown with a year offset
// (543 for the Buddhist era). The program needs the date value, enabling and the focus.

#include "platform/core/DateTime.h"

#include <QLineEdit>
#include <QString>

class TZuvelEditDate : public QLineEdit {
    Q_OBJECT
public:
    explicit TZuvelEditDate(QWidget* parent = nullptr);
    ~TZuvelEditDate() override;

    // Added to the year shown and typed (543: Buddhist era, 0: Christian era).
    int ZuvelYearBase = 543;

    // The date typed; 0 when the text is not a whole valid date.
    zv::TDateTime GetZuvelDate() const;
    // Shows the date (its day part); 0 empties the edit.
    void SetZuvelDate(zv::TDateTime value);
};
