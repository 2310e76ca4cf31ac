/*
 * Sets up the report list as a flat, read-only list with whole-row multiple selection that stays
 * visible without focus, and formats hour and amount cells through zv::Format.
 */
#include "framework/data/ZLView.h"

#include "platform/core/SysUtils.h"

#include <cmath>

TZuvelListView::TZuvelListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepSelectionVisible(*this);
}

TZuvelListView::~TZuvelListView() = default;

QString TZuvelListView::FormatHours(double value) {
    const double whole = std::trunc(value);
    // Rounded to nearest, ties to even, as the platform's Round.
    const double minutes = std::nearbyint((value - whole) * 60.0);
    // A fraction that rounds to no minutes, as for 3.0, shows the number alone with no bracket.
    if (minutes == 0)
        return zv::Format(QStringLiteral("%6.4F"), {value});
    return zv::Format(QStringLiteral("%6.4F   [%d:%2.2d]"),
                      {value, static_cast<std::int64_t>(whole), static_cast<std::int64_t>(minutes)});
}

QString TZuvelListView::FormatAmount(double value) {
    return zv::Format(QStringLiteral("%12.2n"), {value});
}
