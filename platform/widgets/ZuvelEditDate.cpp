/*
 * A masked line edit for day/month/year dates that converts between the text and a TDateTime,
 * using 0 for no date. The year is shifted by ZuvelYearBase in both directions, so the stored date
 * and the shown year differ by that offset. Pressing Enter, or leaving the edit by keyboard or
 * mouse, runs CheckZuvelDate. That check reports an invalid date once, selects the text and queues
 * the focus to come back.
 */
#include "platform/widgets/ZuvelEditDate.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/EditMask.h"
#include "platform/dialogs/Dialogs.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <cmath>

using namespace zv;

namespace {
const TEditMask& dateMask() {
    static const TEditMask mask(QStringLiteral("!99/99/0000;1;_"));
    return mask;
}
} // namespace

TZuvelEditDate::TZuvelEditDate(QWidget* parent) : QLineEdit(parent) {
    setInputMask(dateMask().QtInputMask());
}

TZuvelEditDate::~TZuvelEditDate() = default;

TDateTime TZuvelEditDate::GetZuvelDate() const {
    // The result is 0 when there are not three parts, when any part is not a number, or when the
    // trimmed year is not exactly four characters.
    const QStringList parts = dateMask().FieldText(text()).split(u'/');
    if (parts.size() != 3)
        return 0;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts.at(0).trimmed().toInt(&okDay);
    const int month = parts.at(1).trimmed().toInt(&okMonth);
    const int year = parts.at(2).trimmed().toInt(&okYear);
    if (!okDay || !okMonth || !okYear || parts.at(2).trimmed().size() != 4)
        return 0;
    TDateTime out = 0;
    // The typed year minus ZuvelYearBase is encoded, and SetZuvelDate adds the offset back, so the
    // shown year is the same after a round trip. An impossible date such as 31/02 fails
    // TryEncodeDate and gives 0.
    return TryEncodeDate(year - ZuvelYearBase, month, day, out) ? out : 0;
}

void TZuvelEditDate::SetZuvelDate(TDateTime value) {
    // Zero and NaN or infinite values clear the edit, matching the 0 that GetZuvelDate returns for
    // no date.
    if (value == 0 || !std::isfinite(value)) {
        clear();
        return;
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    setText(QStringLiteral("%1/%2/%3")
                .arg(day, 2, 10, QLatin1Char('0'))
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(year + ZuvelYearBase, 4, 10, QLatin1Char('0')));
}

bool TZuvelEditDate::CheckZuvelDate() {
    // An empty or partly filled edit also gives 0, so it is refused like a wrong date.
    if (GetZuvelDate() != 0)
        return true;
    // Re-entering while the message box is showing returns false without opening a second box.
    if (m_refusing)
        return false;
    m_refusing = true;
    zv::MessageDlg(Format(InvalidDateMessage, {displayText()}), mtError, mbOK);
    m_refusing = false;
    // The focus comes back once the box and the focus change that left the edit are over.
    QMetaObject::invokeMethod(
        this,
        [edit = QPointer<TZuvelEditDate>(this)] {
            if (edit && edit->isEnabled() && edit->isVisible()) {
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            }
        },
        Qt::QueuedConnection);
    // Selecting the whole text lets the next typing replace the wrong date.
    selectAll();
    return false;
}

void TZuvelEditDate::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !CheckZuvelDate()) {
        // Accepting the event keeps Enter from reaching QLineEdit and the parent while the date is
        // invalid.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TZuvelEditDate::focusOutEvent(QFocusEvent* event) {
    // The base handling runs first, so the edit has already lost focus when the message box opens.
    QLineEdit::focusOutEvent(event);
    // Leaving by the keyboard or the mouse; not when another window or a menu takes the focus.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        CheckZuvelDate();
        break;
    default:
        break;
    }
}
