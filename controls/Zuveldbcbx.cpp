#include "controls/Zuveldbcbx.h"

#include "platform/core/SysUtils.h"

#include <QKeyEvent>
#include <QWheelEvent>

TZuveldbcbx::TZuveldbcbx(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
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

TZuveldbcbx::~TZuveldbcbx() {
    detach();
}

void TZuveldbcbx::detach() {
    if (m_dataSource && m_linkId)
        m_dataSource->RemoveDataLink(m_linkId);
    m_linkId = 0;
}

void TZuveldbcbx::attach() {
    detach();
    if (m_dataSource)
        m_linkId = m_dataSource->AddDataLink([this](zv::TDataEvent e, zv::TField*) {
            if (e != zv::TDataEvent::StateChange)
                DataChange();
        });
    DataChange();
}

void TZuveldbcbx::SetDataSource(zv::TDataSource* source) {
    detach();
    m_dataSource = source;
    attach();
}

void TZuveldbcbx::SetDataField(const QString& name) {
    m_dataField = name;
    DataChange();
}

zv::TField* TZuveldbcbx::Field() const {
    zv::TClientDataSet* ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!ds || m_dataField.isEmpty() || !ds->Active())
        return nullptr;
    return ds->FindField(m_dataField);
}

QStringList TZuveldbcbx::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TZuveldbcbx::SetItems(const QStringList& items) {
    m_changing = true;
    clear();
    addItems(items);
    setCurrentIndex(-1);
    m_changing = false;
    DataChange();
}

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
    zv::TField* f = Field();
    return f && !m_readOnly && f->CanModify() && m_dataSource && m_dataSource->DataSet()->CanModify();
}

void TZuveldbcbx::DataChange() {
    if (m_changing)
        return;
    m_changing = true;
    zv::TField* f = Field();
    int position = -1;
    if (f) {
        position = static_cast<int>(m_values.indexOf(f->Text()));
        if (position >= count())
            position = -1;
    }
    setCurrentIndex(position);
    m_changing = false;
}

void TZuveldbcbx::UpdateData() {
    zv::TField* f = Field();
    if (!f || !m_dataSource)
        return;
    const int i = currentIndex();
    const QString value = i >= 0 && i < m_values.size() ? m_values.at(i) : QString();
    m_changing = true;
    try {
        zv::TClientDataSet* ds = m_dataSource->DataSet();
        if (ds->State() == zv::dsBrowse)
            m_dataSource->Edit();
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
        if (!CanModify()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        DataChange();
        break;
    default:
        if (!event->text().isEmpty() && !CanModify()) {
            event->accept();
            return;
        }
        break;
    }
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (currentIndex() != before && !m_changing)
        UpdateData();
}

void TZuveldbcbx::wheelEvent(QWheelEvent* event) {
    if (!CanModify()) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TZuveldbcbx::showPopup() {
    if (!CanModify())
        return;
    // Opening the list starts the edit of the record.
    if (!m_dataSource->Edit())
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
