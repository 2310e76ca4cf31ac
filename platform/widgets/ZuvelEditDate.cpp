#include "platform/widgets/ZuvelEditDate.h"

#include "platform/dataset/EditMask.h"

#include <QDate>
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
    return TryEncodeDate(year - ZuvelYearBase, month, day, out) ? out : 0;
}

void TZuvelEditDate::SetZuvelDate(TDateTime value) {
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
