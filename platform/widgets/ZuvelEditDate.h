#pragma once
// TZuvelEditDate: a masked date edit ("dd/mm/yyyy") whose year is shown with a year offset
// (543 for the Buddhist era). The program needs the date value, enabling and the focus. A text
// that is no date (31/02/2567, 99/99/9999, a missing year) is refused where it is typed: on Enter
// and when the focus leaves, the edit shows its invalid-date message and keeps the focus.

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

    // The message of a refused text, the text as shown in place of %s.
    QString InvalidDateMessage = QStringLiteral("%s วันที่ไม่ถูกต้อง");
    // True when the text is a whole valid date. Otherwise the invalid-date message is shown (error
    // box), the text selected and the focus kept or taken back, and the answer is false.
    bool CheckZuvelDate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_refusing = false;
};
