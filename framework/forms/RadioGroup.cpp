/*
 * Builds a captioned group of radio buttons from a list of texts, laid out in columns, with the
 * index of the checked button as the selection and -1 for none; only checking a button emits
 * itemIndexChanged.
 */
#include "framework/forms/RadioGroup.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

int TRadioGroup::TextHeight(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    // Thai marks above and below a consonant can reach past the line's ascent and descent; the
    // text is centred on the line, so room is kept on both sides.
    const QRect ink = fm.boundingRect(text);
    // Worked example: ascent 10, descent 3, ink top -13, ink bottom 4 give an overhang of max(0,
    // 3, 2) = 3. The ink height of 18 beats a line height of 13, so the result is 18 + 6 = 24.
    const int over = std::max({0, -ink.top() - fm.ascent(), ink.bottom() + 1 - fm.descent()});
    return std::max(fm.height(), ink.height()) + 2 * over;
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {
    m_group.setExclusive(true);
    setLayout(new QGridLayout);
    connect(&m_group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Q_EMIT itemIndexChanged(id);
    });
}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetItems(const QStringList& items) {
    m_items = items;
    rebuild();
}

void TRadioGroup::SetColumns(int columns) {
    m_columns = std::max(1, columns);
    // The selection is carried across the rebuild, which would otherwise clear it.
    const int index = ItemIndex();
    rebuild();
    SetItemIndex(index);
}

void TRadioGroup::rebuild() {
    for (QAbstractButton* b : m_group.buttons()) {
        m_group.removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Items fill columns top to bottom. Example: 5 items in 2 columns give 3 rows, items 0 to 2 in
    // column 0 and items 3 and 4 in column 1.
    const int rows = (static_cast<int>(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto* b = new QRadioButton(m_items.at(i), this);
        b->setObjectName(objectName() + QString::number(i));
        // The layout may not squeeze a button below its text.
        b->setMinimumHeight(std::max(b->sizeHint().height(), TextHeight(b->font(), m_items.at(i))));
        m_group.addButton(b, i);
        grid->addWidget(b, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    }
}

int TRadioGroup::ItemIndex() const {
    return m_group.checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = m_group.button(index)) {
        b->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = m_group.checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted for that one step. No signal is emitted, since only toggling on is reported.
        m_group.setExclusive(false);
        checked->setChecked(false);
        m_group.setExclusive(true);
    }
}
