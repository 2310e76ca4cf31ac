/*
 * Implements a data-aware combo box whose list positions map to stored field values in m_values;
 * SetDefaultValue makes these "0", "1" and so on, one per item. DataChange shows the field's value
 * by finding it in m_values, UpdateData writes the chosen position's value to the field, and
 * m_changing stops each one from triggering the other. Keys, the wheel and the popup that could
 * change the choice first need EditLink to put the record into edit; otherwise the input is
 * consumed.
 */
#include "controls/Zuveldbcbx.h"

#include "platform/core/SysUtils.h"

#include <QKeyEvent>
#include <QWheelEvent>

TZuveldbcbx::TZuveldbcbx(QWidget* parent)
    : TDataComboBox(parent, true) { // state changes alone do not move it
    // activated fires for a choice the user makes, not for setCurrentIndex calls.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_changing)
            return;
        if (!CanModify()) {
            // The list cannot change a record that cannot change.
            DataChange();
            return;
        }
        UpdateData();
    });
}

TZuveldbcbx::~TZuveldbcbx() = default;

void TZuveldbcbx::SetDefaultValue() {
    m_values.clear();
    for (int i = 0; i < count(); ++i)
        m_values << QString::number(i);
}

QString TZuveldbcbx::SelectValue() const {
    const int i = currentIndex();
    return i >= 0 && i < m_values.size() ? m_values.at(i) : QString();
}

void TZuveldbcbx::SetSelectValue(const QString& value) {
    if (m_values.isEmpty())
        return;
    // An unknown value selects the first item: with values "A" and "B", the value "C" selects
    // index 0.
    const int i = static_cast<int>(m_values.indexOf(value));
    setCurrentIndex(i >= 0 ? i : 0);
}

int TZuveldbcbx::SelectNumValue() const {
    const int i = currentIndex();
    if (i < 0 || i >= m_values.size())
        return -1;
    return zv::StrToInt(m_values.at(i));
}

void TZuveldbcbx::SetSelectNumValue(int value) {
    SetSelectValue(QString::number(value));
}

bool TZuveldbcbx::CanModify() const {
    return !m_readOnly && m_link.CanModify();
}

bool TZuveldbcbx::EditLink() {
    return CanModify() && m_link.StartEdit();
}

void TZuveldbcbx::DataChange() {
    if (m_changing)
        return;
    m_changing = true;
    zv::TField* f = Field();
    int position = -1;
    if (f) {
        position = static_cast<int>(m_values.indexOf(f->Text()));
        // A value that is not found, or whose index lies past the items, clears the box with index
        // -1; with five values and three items, a match at index 4 shows nothing.
        if (position >= count())
            position = -1;
    }
    setCurrentIndex(position);
    m_changing = false;
}

void TZuveldbcbx::UpdateData() {
    zv::TField* f = Field();
    if (!f)
        return;
    const int i = currentIndex();
    const QString value = i >= 0 && i < m_values.size() ? m_values.at(i) : QString();
    if (!EditLink()) {
        // A record that cannot be edited keeps its value, and the box shows it.
        DataChange();
        return;
    }
    m_changing = true;
    // m_changing is reset even when SetText throws, so later updates from the field are not
    // blocked.
    try {
        f->SetText(value);
    } catch (...) {
        m_changing = false;
        throw;
    }
    m_changing = false;
}

void TZuveldbcbx::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Keys that move the list need the record in edit.
        if (!EditLink()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        DataChange();
        break;
    default:
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && !EditLink()) {
            event->accept();
            return;
        }
        break;
    }
    // The field is written only when the key actually moved the choice.
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (currentIndex() != before && !m_changing)
        UpdateData();
}

void TZuveldbcbx::wheelEvent(QWheelEvent* event) {
    if (!EditLink()) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TZuveldbcbx::showPopup() {
    // Opening the list starts the edit of the record.
    if (!EditLink())
        return;
    QComboBox::showPopup();
}

void TZuveldbcbx::hidePopup() {
    QComboBox::hidePopup();
    // Closed without a choice: the field's value is shown again.
    if (!m_changing)
        QMetaObject::invokeMethod(
            this, [this] { DataChange(); }, Qt::QueuedConnection);
}
