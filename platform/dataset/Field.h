#pragma once
// Fields and field definitions of a client dataset, with the platform's names.

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/dataset/DataSetTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zv {

class TClientDataSet;
class TField;

using TFieldNotifyEvent = std::function<void(TField& Sender)>;
// DisplayText is true for the shown text, false for the text being edited.
using TFieldGetTextEvent = std::function<void(TField& Sender, QString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField& Sender, const QString& Text)>;

class TFieldDefs;

// One column definition; ChildDefs describes the rows of a nested dataset (ftDataSet).
class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(QString name, TFieldType type, int size = 0, bool required = false);
    TFieldDef(const TFieldDef& other);
    TFieldDef& operator=(const TFieldDef& other);
    ~TFieldDef();

    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // text and bytes: width (0 = unbounded); BCD: decimals
    int Precision = 0; // BCD: digits
    bool Required = false;
    bool ReadOnly = false;

    TFieldDefs& ChildDefs(); // created on first use
    const TFieldDefs* ChildDefsOrNull() const { return m_children.get(); }

private:
    std::unique_ptr<TFieldDefs> m_children;
};

class TFieldDefs {
public:
    TFieldDefs() = default;
    explicit TFieldDefs(TClientDataSet* owner) : m_owner(owner) {}
    TFieldDefs(const TFieldDefs& other) : m_items(other.m_items) {}
    TFieldDefs& operator=(const TFieldDefs& other);

    // The size is kept for text, bytes and BCD types only.
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    TFieldDef& AddFieldDef();
    int Count() const { return static_cast<int>(m_items.size()); }
    TFieldDef& operator[](int index) { return m_items.at(index); }
    const TFieldDef& operator[](int index) const { return m_items.at(index); }
    TFieldDef& Items(int index) { return m_items.at(index); }
    int IndexOf(const QString& name) const; // -1 when absent; letter case ignored
    TFieldDef* Find(const QString& name);
    const TFieldDef* Find(const QString& name) const;
    void Clear() { m_items.clear(); }
    void Delete(int index);
    // Reads the definitions from the dataset's provider without opening it (nothing when the
    // dataset has no provider or is open).
    void Update();

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    TClientDataSet* m_owner = nullptr;
    std::vector<TFieldDef> m_items;
};

// A field of a client dataset. Values live in the dataset's records; reading a field gives its
// value in the current record (the record being edited in the edit and insert states).
class TField {
public:
    TField(TClientDataSet& dataSet, QString fieldName, TFieldType type, int size, TFieldKind kind);
    ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TClientDataSet* DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    TFieldKind FieldKind() const { return m_kind; }
    int Size() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int p) { m_precision = p; }
    int Index() const; // position among the dataset's fields
    int FieldNo() const { return Index() + 1; }
    bool Calculated() const { return m_kind == fkCalculated; }
    bool Lookup() const { return m_kind == fkLookup; }
    bool IsBlob() const;
    TBlobType BlobType() const;

    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    int DisplayWidth = 0;
    QString DisplayFormat; // numbers: FormatFloat sections; dates: FormatDateTime
    QString EditFormat;    // numbers only
    QString EditMask;      // the platform's mask syntax (see dataset/EditMask.h)
    TProviderFlags ProviderFlags{pfInUpdate, pfInWhere};

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }

    // Lookup fields: KeyFields of this dataset matched against LookupKeyFields of LookupDataSet.
    TClientDataSet* LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;

    // Events.
    TFieldNotifyEvent OnValidate; // before a new value is stored; throw to refuse it
    TFieldNotifyEvent OnChange;   // after a new value was stored
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Value of the current record. Null (never unassigned) when there is no record.
    TVariant Value() const;
    void SetValue(const TVariant& value);
    void SetValue(TVariant&& value);
    // Target field (targetFirst + i) := source field (sourceFirst + i), i below count, with the
    // same effect as SetValue(Value()) field by field; values the target keeps as they are are
    // copied straight into the record. Every position must be a field of its dataset.
    static void CopyValues(const TClientDataSet& source, int sourceFirst, TClientDataSet& target,
                           int targetFirst, int count);
    TVariant AsVariant() const { return Value(); }
    void SetAsVariant(const TVariant& value) { SetValue(value); }
    bool IsNull() const;
    void Clear() { SetValue(TVariant::Null()); }

    // The platform's conversions: null reads as "" / 0 / false; a text that is no number throws
    // EConvertError; writing converts to the field's type.
    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t value);
    double AsFloat() const;
    void SetAsFloat(double value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value);

    // Edit text (OnGetText with DisplayText false, else EditFormat / AsString) and its setter
    // (OnSetText, else AsString with the field's conversion).
    QString Text() const;
    void SetText(const QString& text);
    // Shown text: OnGetText with DisplayText true, else DisplayFormat / AsString.
    QString DisplayText() const;

    // Change-log values of the current record: OldValue the value before the change was logged
    // (null for an inserted record); NewValue the current value, unassigned inside a reconcile
    // handler when the field did not change; CurValue the database's value inside a reconcile
    // handler when it differs from OldValue, else unassigned.
    TVariant OldValue() const;
    TVariant NewValue() const;
    // Inside a reconcile handler: the corrected value kept with raCorrect.
    void SetNewValue(const TVariant& value);
    TVariant CurValue() const;

    // False for calculated and lookup fields outside the calculation, read-only fields and
    // fields of read-only datasets.
    bool CanModify() const;

    // Nested dataset of an ftDataSet field (else nullptr).
    TClientDataSet* NestedDataSet() const { return m_nested.get(); }

    // Converts a value to the canonical kind of a field type (text for strings, integers,
    // currency for BCD, date-time, bytes...); throws EConvertError.
    static TVariant ConvertTo(TFieldType type, const TVariant& value);

    // Hash of a name with ASCII letters folded to upper case: names that are the same text (letter
    // case ignored) have the same key.
    static std::uint32_t NameKey(const QString& name);
    // Exactly the same text; a shared copy is known at once.
    static bool SameName(const QString& a, const QString& b) {
        return a.size() == b.size() && (a.constData() == b.constData() || a == b);
    }

private:
    friend class TClientDataSet;
    friend class TFields;
    // Every property as a newly made default field of the definition has it (kept aside after a
    // close, such a field serves again for the same definition). Lists every member above.
    bool asMadeFor(const TFieldDef& def) const;
    void store(TVariant&& v); // a converted value: validation, the record, OnChange
    // A value of this kind is already what the type keeps: converting it gives it back.
    static bool keptAsIs(TFieldType t, VarType v);

    friend class TDataSetProvider;
    friend struct TApplyContext;
    friend struct TPacketIO;
    TClientDataSet* m_dataSet;
    QString m_name;
    QString m_displayLabel;
    TFieldType m_type;
    TFieldKind m_kind;
    int m_size;
    int m_precision = 0;
    std::uint32_t m_nameKey;  // NameKey(m_name)
    int m_slot = -1;          // position in the record's value array
    bool m_persistent = true; // created by the program, kept when the dataset closes
    int m_validating = 0;     // > 0 while OnValidate runs
    TVariant m_pending;       // the value OnValidate sees
    std::unique_ptr<TClientDataSet> m_nested;
};

// The dataset's fields in order.
class TFields {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TField& operator[](int index) const { return *m_items.at(index); }
    TField* FindField(const QString& name) const; // letter case ignored
    // Throws EDatabaseError "Field 'NAME' not found".
    TField& FieldByName(const QString& name) const;
    int IndexOf(const TField* field) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend class TClientDataSet;
    std::vector<std::unique_ptr<TField>> m_items;
};

} // namespace zv
