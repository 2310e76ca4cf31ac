/*
 * Keeps one template of a record, its field names and values, shared by the four actions: copy
 * fills it from the current record of the target data set, view lists it in an information box,
 * paste writes one field, paste-all writes every matching field. The target data set is the
 * action's own data source's, else the one behind the focused control. Each action rechecks its
 * enabled state whenever focus moves.
 */
#include "framework/forms/ZDupRec.h"

#include "controls/ZuvelGrd.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/FieldLink.h"

#include <QApplication>
#include <optional>

namespace {

// The two lists run in parallel: value k belongs to name k, in the copied record's field order.
struct TTemplate {
    QStringList names;
    QList<zv::TVariant> values;
};
// Empty until the first copy; DupRecClearTemplate empties it again.
std::optional<TTemplate> g_template;

bool inEditState(const zv::TClientDataSet& ds) {
    // In these states paste writes straight into the record; in any other state Edit is called
    // first.
    return ds.State() == zv::dsEdit || ds.State() == zv::dsInsert || ds.State() == zv::dsSetKey;
}

bool modifiable(const zv::TClientDataSet* ds) {
    return ds && ds->Active() && ds->CanModify();
}

QWidget* focusedControl() {
    QWidget* form = QApplication::activeWindow();
    return form ? form->focusWidget() : QApplication::focusWidget();
}

} // namespace

bool DupRecHasTemplate() {
    return g_template.has_value();
}

// With no template an empty static list is returned, so callers can loop over it without a check.
const QStringList& DupRecTemplateNames() {
    static const QStringList none;
    return g_template ? g_template->names : none;
}

const QList<zv::TVariant>& DupRecTemplateValues() {
    static const QList<zv::TVariant> none;
    return g_template ? g_template->values : none;
}

void DupRecClearTemplate() {
    g_template.reset();
}

// A grid gives its selected field (an empty name when none is selected) and its data set; any
// other control needs a field data link. With neither, both parts are empty, and paste stays
// disabled.
TDupRecTarget DupRecTargetOf(QWidget* control) {
    if (!control)
        return {};
    if (auto* grid = qobject_cast<TZuvelDBGrid*>(control)) {
        zv::TField* f = grid->SelectedField();
        return {f ? f->FieldName() : QString(), grid->DataSet()};
    }
    const TFieldDataLink* link = DataLinkOf(control);
    if (!link)
        return {};
    return {link->FieldName(), link->DataSource() ? link->DataSource()->DataSet() : nullptr};
}

// ---- TDupRecAction

TDupRecAction::TDupRecAction(QObject* parent) : TDataSetAction(parent) {
    // Drops every slot already connected to triggered, so a click runs only Execute.
    disconnect(this, &QAction::triggered, nullptr, nullptr);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this] { Update(); });
}

TDupRecAction::~TDupRecAction() = default;

// Paste writes this text through SetAsString: null or unassigned gives an empty string, a boolean
// gives "True" or "False", anything else is trimmed.
QString TDupRecAction::ValueText(const zv::TVariant& value) {
    if (value.isNullOrUnassigned())
        return {};
    if (value.type() == zv::VarType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return zv::Trim(value.toString());
}

zv::TClientDataSet* TDupRecAction::Target() const {
    if (DataSource())
        return DataSet();
    return DupRecTargetOf(focusedControl()).DataSet;
}

// Update runs first, so the enabled check uses the focus at the moment of the call.
bool TDupRecAction::Execute() {
    Update();
    zv::TClientDataSet* ds = Target();
    if (!isEnabled() || !ds)
        return false;
    ExecuteTarget(*ds);
    return true;
}

// ---- TDupRecCopy

void TDupRecCopy::UpdateTarget(zv::TClientDataSet* dataSet) {
    setEnabled(dataSet && dataSet->Active());
}

void TDupRecCopy::ExecuteTarget(zv::TClientDataSet& dataSet) {
    TTemplate t;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const zv::TField& f = dataSet.Field(i);
        // Nested data-set fields are skipped; paste-all filters them the same way, so the
        // positions line up.
        if (f.DataType() == zv::ftDataSet)
            continue;
        t.names << f.FieldName();
        t.values << f.Value();
    }
    // A new copy replaces the earlier template whole.
    g_template = std::move(t);
}

// ---- TDupRecView

void TDupRecView::UpdateTarget(zv::TClientDataSet*) {
    setEnabled(DupRecHasTemplate());
}

void TDupRecView::ExecuteTarget(zv::TClientDataSet&) {
    Execute();
}

bool TDupRecView::Execute() {
    if (!DupRecHasTemplate())
        return false;
    zv::MessageDlg(ViewText(), zv::mtInformation, zv::mbOK);
    return true;
}

QString TDupRecView::ViewText() {
    QString text = QStringLiteral("รายการที่คัดลอกไว้ (Content in clipboard) :") + QStringLiteral("\r\n");
    const QStringList& names = DupRecTemplateNames();
    const QList<zv::TVariant>& values = DupRecTemplateValues();
    for (qsizetype k = 0; k < names.size(); ++k)
        text += QStringLiteral("\r\n") + QString::number(k + 1) + u'.' + names.at(k) +
                QStringLiteral("  =  ") + ValueText(values.at(k));
    return text;
}

// ---- TDupRecPaste

QWidget* TDupRecPaste::GetControl() const {
    QWidget* focused = focusedControl();
    if (!focused)
        return nullptr;
    // With a bound control, the paste works only while focus is on that control or inside it.
    if (m_control)
        return (focused == m_control || m_control->isAncestorOf(focused)) ? m_control.data() : nullptr;
    return focused;
}

void TDupRecPaste::UpdateTarget(zv::TClientDataSet*) {
    const TDupRecTarget target = DupRecTargetOf(GetControl());
    setEnabled(DupRecHasTemplate() && modifiable(target.DataSet) && !target.FieldName.isEmpty());
}

void TDupRecPaste::ExecuteTarget(zv::TClientDataSet&) {
    Execute();
}

bool TDupRecPaste::Execute() {
    const TDupRecTarget target = DupRecTargetOf(GetControl());
    if (!DupRecHasTemplate() || !modifiable(target.DataSet) || target.FieldName.isEmpty())
        return false;
    PasteField(*target.DataSet, target.FieldName);
    return true;
}

void TDupRecPaste::PasteField(zv::TClientDataSet& dataSet, const QString& fieldName) {
    const QStringList& names = DupRecTemplateNames();
    // A field missing from the template leaves the record untouched and does not start an edit.
    const qsizetype k = names.indexOf(fieldName);
    if (k < 0)
        return;
    if (!inEditState(dataSet))
        dataSet.Edit();
    dataSet.FieldByName(fieldName).SetAsString(ValueText(DupRecTemplateValues().at(k)));
}

// ---- TDupRecPasteAll

void TDupRecPasteAll::UpdateTarget(zv::TClientDataSet* dataSet) {
    setEnabled(DupRecHasTemplate() && modifiable(dataSet));
}

// Key, read-only and unmodifiable fields keep the record's own value, as do names ending in _KEY
// or _LASTUPD; for example CUST_KEY is never overwritten.
bool TDupRecPasteAll::KeepsValue(const zv::TField& field) {
    const QString name = field.FieldName().toUpper();
    return field.ProviderFlags.contains(zv::pfInKey) || field.ReadOnly || !field.CanModify() ||
           name.endsWith(QLatin1String("_KEY")) || name.endsWith(QLatin1String("_LASTUPD"));
}

void TDupRecPasteAll::ExecuteTarget(zv::TClientDataSet& dataSet) {
    if (!DupRecHasTemplate())
        return;
    if (!inEditState(dataSet))
        dataSet.Edit();
    const QStringList& names = DupRecTemplateNames();
    const QList<zv::TVariant>& values = DupRecTemplateValues();
    QList<zv::TField*> fields;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (dataSet.Field(i).DataType() != zv::ftDataSet)
            fields << &dataSet.Field(i);
    // Fields match by position: field k is set only when template name k equals its name. A data
    // set whose fields come in a different order therefore gets only the fields that sit at the
    // same place.
    const qsizetype n = std::min(names.size(), fields.size());
    for (qsizetype k = 0; k < n; ++k) {
        zv::TField& f = *fields.at(k);
        if (names.at(k) == f.FieldName() && !KeepsValue(f))
            f.SetValue(values.at(k));
    }
}
