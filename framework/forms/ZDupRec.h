#pragma once
// Record-template actions: copy the current record of a form into the program's one template,
// view it, and paste it into another record one field at a time or whole.

#include "platform/core/Variant.h"
#include "platform/widgets/StdActns.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace zv {
class TClientDataSet;
class TField;
} // namespace zv

// The program's template: names and values of the copied record's fields (nested datasets left
// out), in field order. Absent before the first copy.
bool DupRecHasTemplate();
const QStringList& DupRecTemplateNames();
const QList<zv::TVariant>& DupRecTemplateValues();
// Drops the template (as at program start).
void DupRecClearTemplate();

// The target field and dataset the active control of a form gives: a grid its selected field and
// dataset, a data-aware edit or drop-down list its data field and its data source's dataset; none
// otherwise.
struct TDupRecTarget {
    QString FieldName;
    zv::TClientDataSet* DataSet = nullptr;
};
TDupRecTarget DupRecTargetOf(QWidget* control);

class TDupRecAction : public TDataSetAction {
    Q_OBJECT
public:
    explicit TDupRecAction(QObject* parent = nullptr);
    ~TDupRecAction() override;
    // Empty for null; "True" / "False" for a Boolean; else the value as text, trimmed.
    static QString ValueText(const zv::TVariant& value);
    // The data source's dataset when set, else the dataset of the focused control.
    zv::TClientDataSet* Target() const;
    void Update() { UpdateTarget(Target()); }
    // Runs the action on its target; false when it does not apply.
    virtual bool Execute();
};

// Applies on an open dataset; replaces the template with its current record.
class TDupRecCopy : public TDupRecAction {
    Q_OBJECT
public:
    using TDupRecAction::TDupRecAction;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
};

// Applies when a template exists; shows it numbered in an information box.
class TDupRecView : public TDupRecAction {
    Q_OBJECT
public:
    using TDupRecAction::TDupRecAction;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
    bool Execute() override;
    // The box's text.
    static QString ViewText();
};

// Pastes the template's value of the focused control's field, as text.
class TDupRecPaste : public TDupRecAction {
    Q_OBJECT
public:
    using TDupRecAction::TDupRecAction;
    // When set, the action serves only that control.
    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* control) { m_control = control; }
    // The focused control the action serves, else nullptr.
    virtual QWidget* GetControl() const;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
    bool Execute() override;
    // Sets the field to the text of the first template entry of that name; nothing without one.
    static void PasteField(zv::TClientDataSet& dataSet, const QString& fieldName);

private:
    QPointer<QWidget> m_control;
};

// Pastes every template value whose name matches the field at the same position, as stored;
// key, replication-stamp and read-only columns keep their values.
class TDupRecPasteAll : public TDupRecAction {
    Q_OBJECT
public:
    using TDupRecAction::TDupRecAction;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
    // A column paste-all leaves alone.
    static bool KeepsValue(const zv::TField& field);
};
