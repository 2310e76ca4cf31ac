/*
 * Holds column definitions and the fields that read and write a client dataset's records. Writes
 * go through ConvertTo, which turns any value into the kind the field type keeps. The converted
 * value then goes to store, which runs OnValidate, passes it to the dataset's writeField and fires
 * OnChange. Reads come from the dataset's readSlot, or from the pending value while OnValidate
 * runs. The text accessors build on AsString and the format properties. The change-log accessors
 * look at the current record's old values and at the reconcile state the dataset exposes. TFields
 * finds fields by a case-folded name hash before comparing text.
 */
#include "platform/dataset/Field.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/RowStore_p.h"

#include <cmath>

namespace zv {

namespace {
// Memo kinds count as text alongside the string types, so conversions treat them the same way.
bool isTextType(TFieldType t) {
    return IsStringFieldType(t) || t == ftMemo || t == ftFmtMemo || t == ftOraClob;
}

bool isBytesType(TFieldType t) {
    switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return true;
    default:
        return false;
    }
}

// Uses the long time format of the current format settings.
QString timeText(TDateTime t) {
    return FormatDateTime(FormatSettings().LongTimeFormat, t);
}
} // namespace

// ---- TFieldDef / TFieldDefs

TFieldDef::TFieldDef(QString name, TFieldType type, int size, bool required)
    : Name(std::move(name)), DataType(type), Size(size), Required(required) {}

// The child definitions are deep-copied. Through the TFieldDefs copy constructor the copy gets the
// items only and no owner.
TFieldDef::TFieldDef(const TFieldDef& o)
    : Name(o.Name), DataType(o.DataType), Size(o.Size), Precision(o.Precision), Required(o.Required),
      ReadOnly(o.ReadOnly), m_children(o.m_children ? std::make_unique<TFieldDefs>(*o.m_children) : nullptr) {
}

TFieldDef& TFieldDef::operator=(const TFieldDef& o) {
    if (this != &o) {
        Name = o.Name;
        DataType = o.DataType;
        Size = o.Size;
        Precision = o.Precision;
        Required = o.Required;
        ReadOnly = o.ReadOnly;
        m_children = o.m_children ? std::make_unique<TFieldDefs>(*o.m_children) : nullptr;
    }
    return *this;
}

TFieldDef::~TFieldDef() = default;

// The child list is created on first access, so calling this on a non-nested definition also
// allocates one.
TFieldDefs& TFieldDef::ChildDefs() {
    if (!m_children)
        m_children = std::make_unique<TFieldDefs>();
    return *m_children;
}

TFieldDefs& TFieldDefs::operator=(const TFieldDefs& other) {
    // This list's owner is kept; only the definitions are taken from the other list.
    m_items = other.m_items; // the owner stays
    return *this;
}

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    // Only these types keep a size. For example, Add("Age", ftInteger, 10) stores Size 0, while
    // ftBCD keeps its size as the number of decimals.
    const bool sized =
        IsStringFieldType(type) || type == ftBytes || type == ftVarBytes || type == ftBCD || type == ftFMTBcd;
    m_items.emplace_back(name, type, sized ? size : 0, required);
    return m_items.back();
}

TFieldDef& TFieldDefs::AddFieldDef() {
    m_items.emplace_back();
    return m_items.back();
}

int TFieldDefs::IndexOf(const QString& name) const {
    // SameText ignores letter case, and the first matching definition wins.
    for (int i = 0; i < Count(); ++i)
        if (SameText(m_items[i].Name, name))
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

const TFieldDef* TFieldDefs::Find(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

void TFieldDefs::Delete(int index) {
    // The index is not checked and must be in range.
    m_items.erase(m_items.begin() + index);
}

// ---- TField

TField::TField(TClientDataSet& dataSet, QString fieldName, TFieldType type, int size, TFieldKind kind)
    : m_dataSet(&dataSet), m_name(std::move(fieldName)), m_type(type), m_kind(kind), m_size(size),
      m_nameKey(NameKey(m_name)) {
    // The nested dataset is owned by the field and linked back to it and to the outer dataset as
    // its master.
    if (type == ftDataSet) {
        m_nested = std::make_unique<TClientDataSet>(m_name);
        m_nested->m_parentField = this;
        m_nested->m_master = &dataSet;
    }
    // Non-data fields start with no provider flags, so asMadeFor cannot match them.
    if (kind != fkData)
        ProviderFlags = {};
}

TField::~TField() = default;

bool TField::asMadeFor(const TFieldDef& def) const {
    // True only for a field the dataset made itself (not persistent) that still has every default
    // and matches the definition's type, size and exact name. A nested-dataset field never
    // qualifies.
    return !m_persistent && m_kind == fkData && m_type == def.DataType && m_type != ftDataSet &&
           m_size == def.Size && SameName(m_name, def.Name) && m_displayLabel.isEmpty() && Visible &&
           DisplayWidth == 0 && DisplayFormat.isEmpty() && EditFormat.isEmpty() && EditMask.isEmpty() &&
           ProviderFlags == TProviderFlags{pfInUpdate, pfInWhere} && !LookupDataSet && KeyFields.isEmpty() &&
           LookupKeyFields.isEmpty() && LookupResultField.isEmpty() && !OnValidate && !OnChange &&
           !OnGetText && !OnSetText && m_validating == 0 && m_pending.isUnassigned() && !m_nested;
}

std::uint32_t TField::NameKey(const QString& name) {
    // FNV-1a over the UTF-16 units, with ASCII a–z raised to upper case first. "id" and "ID"
    // therefore hash alike.
    std::uint32_t h = 2166136261u;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - 32);
        h = (h ^ u) * 16777619u;
    }
    return h;
}

bool TField::keptAsIs(TFieldType t, VarType v) {
    switch (v) {
    case VarType::String:
        return isTextType(t) || t == ftGuid;
    case VarType::Integer:
        return IsIntegerFieldType(t);
    case VarType::Float:
        return t == ftFloat;
    case VarType::Currency:
        return t == ftCurrency || t == ftBCD || t == ftFMTBcd;
    case VarType::Boolean:
        return t == ftBoolean;
    case VarType::Bytes:
        return isBytesType(t);
    default:
        return false;
    }
}

int TField::Index() const {
    return m_dataSet->Fields().IndexOf(this);
}

bool TField::IsBlob() const {
    return IsBlobFieldType(m_type);
}

TBlobType TField::BlobType() const {
    // Only the memo kinds are text and ftGraphic is graphics. Every other type, including non-blob
    // types, reads as binary.
    switch (m_type) {
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return btText;
    case ftGraphic:
        return btGraphics;
    default:
        return btBinary;
    }
}

TVariant TField::ConvertTo(TFieldType type, const TVariant& value) {
    // Null and unassigned both become null, and a value already in the type's kind comes back
    // untouched.
    if (value.isNullOrUnassigned())
        return TVariant::Null();
    if (keptAsIs(type, value.type()))
        return value;
    if (isTextType(type) || type == ftGuid) {
        if (value.type() == VarType::Bytes)
            return TVariant(QString::fromUtf8(value.toBytes()));
        return TVariant(value.toString());
    }
    if (IsIntegerFieldType(type)) {
        if (value.type() == VarType::String) {
            const QString s = Trim(value.toString());
            // For every conversion from a string, text that is empty after trimming becomes null
            // instead of a parse error.
            if (s.isEmpty())
                return TVariant::Null();
            return TVariant(StrToInt64(s));
        }
        if (value.type() == VarType::Float || value.type() == VarType::Currency ||
            value.type() == VarType::DateTime)
            return TVariant(static_cast<std::int64_t>(std::nearbyint(value.toDouble())));
        return TVariant(value.toInt64());
    }
    switch (type) {
    case ftBoolean:
        if (value.type() == VarType::String) {
            const QString s = Trim(value.toString());
            if (s.isEmpty())
                return TVariant::Null();
            // Letters are matched without case but digits only exactly. Any other text throws
            // EConvertError.
            if (SameText(s, QStringLiteral("True")) || s == QStringLiteral("1") ||
                SameText(s, QStringLiteral("T")) || SameText(s, QStringLiteral("Y")))
                return TVariant(true);
            if (SameText(s, QStringLiteral("False")) || s == QStringLiteral("0") ||
                SameText(s, QStringLiteral("F")) || SameText(s, QStringLiteral("N")))
                return TVariant(false);
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
        }
        return TVariant(value.toBool());
    case ftFloat:
        if (value.type() == VarType::String) {
            const QString s = Trim(value.toString());
            if (s.isEmpty())
                return TVariant::Null();
            return TVariant(StrToFloat(s));
        }
        return TVariant(value.toDouble());
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        if (value.type() == VarType::String) {
            const QString s = Trim(value.toString());
            if (s.isEmpty())
                return TVariant::Null();
            return TVariant(StrToCurr(s));
        }
        return TVariant(value.toCurrency());
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        TDateTime dt;
        if (value.type() == VarType::String) {
            const QString s = Trim(value.toString());
            if (s.isEmpty())
                return TVariant::Null();
            dt = type == ftTime ? StrToTime(s) : StrToDateTime(s);
        } else {
            dt = value.toDateTime();
        }
        // ftDate drops the time part and ftTime drops the date part, whatever the source carried.
        if (type == ftDate)
            dt = DateOf(dt);
        else if (type == ftTime)
            dt = TimeOf(dt);
        return TVariant::fromDateTime(dt);
    }
    default:
        break;
    }
    if (isBytesType(type)) {
        if (value.type() == VarType::String)
            return TVariant(value.toString().toUtf8());
        return TVariant(value.toBytes());
    }
    // Types with no rule here, such as ftDataSet, keep the value as given.
    return value;
}

TVariant TField::Value() const {
    // While OnValidate runs, reading the field shows the value under validation rather than the
    // stored one.
    if (m_validating > 0)
        return m_pending;
    if (m_type == ftDataSet)
        return TVariant::Null();
    return m_dataSet->readSlot(*this);
}

bool TField::IsNull() const {
    return Value().isNullOrUnassigned();
}

void TField::SetValue(const TVariant& value) {
    store(ConvertTo(m_type, value));
}

void TField::SetValue(TVariant&& value) {
    // A value already in the type's kind is moved straight to store, without ConvertTo making a
    // copy.
    if (!value.isNullOrUnassigned() && keptAsIs(m_type, value.type()))
        store(std::move(value));
    else
        store(ConvertTo(m_type, value));
}

void TField::CopyValues(const TClientDataSet& source, int sourceFirst, TClientDataSet& target,
                        int targetFirst, int count) {
    TRow* const row = target.m_editRow.get();
    // Straight into the record only where a write has no more to do than store the value: a
    // record in edit, no fields to recompute after each write and no listener to tell.
    const bool direct = (target.m_state == dsEdit || target.m_state == dsInsert) && row &&
                        !(target.AutoCalcFields && (target.OnCalcFields || target.m_hasComputedFields)) &&
                        (target.m_links.empty() || target.m_disableCount > 0);
    const TRow* const from = source.readRow();
    for (int i = 0; i < count; ++i) {
        const TField& s = source.Field(sourceFirst + i);
        TField& t = target.Field(targetFirst + i);
        // Per field, the direct path also needs no validation in progress, no events, a writable
        // data field and slots that lie inside both records.
        if (direct && from && s.m_validating == 0 && s.m_type != ftDataSet && t.m_kind == fkData &&
            !t.ReadOnly && !t.OnValidate && !t.OnChange && t.m_validating == 0 && t.m_type != ftDataSet &&
            t.m_slot >= 0 && t.m_slot < static_cast<int>(row->values.size()) && s.m_slot >= 0 &&
            s.m_slot < static_cast<int>(from->values.size())) {
            const TVariant& v = from->values[s.m_slot];
            // A null source is written as null, and the dataset is still marked modified and tells
            // its listeners about the field.
            if (v.isNullOrUnassigned()) {
                row->values[t.m_slot] = TVariant::Null();
                target.m_modified = true;
                target.notify(TDataEvent::RecordChange, &t);
                continue;
            }
            // A source whose kind needs conversion leaves this branch and reaches the SetValue
            // call below.
            if (keptAsIs(t.m_type, v.type())) {
                row->values[t.m_slot] = v;
                target.m_modified = true;
                target.notify(TDataEvent::RecordChange, &t);
                continue;
            }
        }
        t.SetValue(s.Value());
    }
}

void TField::store(TVariant&& v) {
    // A write made from inside OnValidate only replaces the pending value, which lets the handler
    // normalise what will be stored.
    if (m_validating > 0) { // OnValidate normalising the value being validated
        m_pending = v;
        return;
    }
    if (OnValidate) {
        m_pending = v;
        ++m_validating;
        try {
            OnValidate(*this);
        } catch (...) {
            --m_validating;
            m_pending = TVariant();
            throw;
        }
        --m_validating;
        // The value stored is the pending one, which the handler may have changed.
        v = m_pending;
        m_pending = TVariant();
    }
    m_dataSet->writeField(*this, std::move(v));
    if (OnChange)
        OnChange(*this);
}

QString TField::AsString() const {
    // A null value reads as an empty string whatever the type.
    const TVariant v = Value();
    if (v.isNullOrUnassigned())
        return {};
    switch (m_type) {
    case ftFloat:
        return FloatToStr(v.toDouble());
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return CurrToStr(v.toCurrency());
    case ftDate:
        return DateToStr(v.toDateTime());
    case ftTime:
        return timeText(v.toDateTime());
    case ftDateTime:
    case ftTimeStamp:
        return DateTimeToStr(v.toDateTime());
    case ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (v.type() == VarType::Bytes)
        return QString::fromUtf8(v.toBytes());
    return v.toString();
}

void TField::SetAsString(const QString& value) {
    // For non-text types an empty string clears the field to null. Text and GUID fields store the
    // empty string itself.
    if (value.isEmpty() && !isTextType(m_type) && m_type != ftGuid) {
        Clear();
        return;
    }
    SetValue(TVariant(value));
}

int TField::AsInteger() const {
    return Value().toInt();
}
void TField::SetAsInteger(int value) {
    SetValue(TVariant(value));
}
std::int64_t TField::AsLargeInt() const {
    return Value().toInt64();
}
void TField::SetAsLargeInt(std::int64_t value) {
    SetValue(TVariant(value));
}
double TField::AsFloat() const {
    return Value().toDouble();
}
void TField::SetAsFloat(double value) {
    SetValue(TVariant(value));
}
Currency TField::AsCurrency() const {
    return Value().toCurrency();
}
void TField::SetAsCurrency(Currency value) {
    SetValue(TVariant(value));
}
TDateTime TField::AsDateTime() const {
    return Value().toDateTime();
}
void TField::SetAsDateTime(TDateTime value) {
    SetValue(TVariant::fromDateTime(value));
}
bool TField::AsBoolean() const {
    return Value().toBool();
}
void TField::SetAsBoolean(bool value) {
    SetValue(TVariant(value));
}
QByteArray TField::AsBytes() const {
    const TVariant v = Value();
    if (v.type() == VarType::String)
        return v.toString().toUtf8();
    return v.toBytes();
}
void TField::SetAsBytes(const QByteArray& value) {
    SetValue(TVariant(value));
}

QString TField::Text() const {
    // OnGetText takes over entirely. EditFormat applies only to numeric types; dates always fall
    // back to AsString.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField&>(*this), t, false);
        return t;
    }
    if (!EditFormat.isEmpty() && !IsNull()) {
        if (IsDecimalFieldType(m_type))
            return FormatCurr(EditFormat, AsCurrency());
        if (m_type == ftFloat || IsIntegerFieldType(m_type))
            return FormatFloat(EditFormat, AsFloat());
    }
    return AsString();
}

void TField::SetText(const QString& text) {
    if (OnSetText)
        OnSetText(*this, text);
    else
        SetAsString(text);
}

QString TField::DisplayText() const {
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField&>(*this), t, true);
        return t;
    }
    if (!DisplayFormat.isEmpty() && !IsNull()) {
        if (IsDecimalFieldType(m_type))
            return FormatCurr(DisplayFormat, AsCurrency());
        if (m_type == ftFloat || IsIntegerFieldType(m_type))
            return FormatFloat(DisplayFormat, AsFloat());
        if (IsDateTimeFieldType(m_type))
            return FormatDateTime(DisplayFormat, AsDateTime());
        if (m_type == ftBoolean) {
            // A boolean format "Yes;No" shows "Yes" for true and "No" for false. Without ';', true
            // shows the whole format and false shows an empty string.
            const int semi = DisplayFormat.indexOf(u';');
            return AsBoolean() ? DisplayFormat.left(semi)
                               : (semi < 0 ? QString() : DisplayFormat.mid(semi + 1));
        }
    }
    // Binary blobs show a type tag, "(GRAPHIC)" or "(BLOB)", instead of their bytes.
    if (IsBlob() && !isTextType(m_type))
        return QStringLiteral("(%1)").arg(m_type == ftGraphic ? QStringLiteral("GRAPHIC")
                                                              : QStringLiteral("BLOB"));
    return AsString();
}

TVariant TField::OldValue() const {
    const TRow* row = m_dataSet->readRow();
    if (!row || m_slot < 0)
        return TVariant::Null();
    // Logged old values win. Otherwise an inserted record has no old value.
    if (!row->old.empty())
        return row->old[m_slot];
    if (row->status == usInserted)
        return TVariant::Null();
    // A record being edited but not yet logged still has the untouched copy stored in the dataset.
    if (m_dataSet->m_editRow && row == m_dataSet->m_editRow.get() && m_dataSet->m_state == dsEdit) {
        // Not logged yet: the stored record still holds the old value.
        const TRow* stored = m_dataSet->currentRow();
        if (stored)
            return stored->values[m_slot];
    }
    return row->values[m_slot];
}

TVariant TField::NewValue() const {
    const TRow* row = m_dataSet->readRow();
    if (!row || m_slot < 0)
        return TVariant::Null();
    // Inside reconcile, a deleted record and a modified field whose value and variant type are
    // both unchanged read as unassigned.
    if (m_dataSet->m_reconcileRow && row == m_dataSet->m_reconcileRow) {
        if (row->status == usDeleted)
            return TVariant();
        if (row->status == usModified && !row->old.empty() && row->old[m_slot] == row->values[m_slot] &&
            row->old[m_slot].type() == row->values[m_slot].type())
            return TVariant();
    }
    return row->values[m_slot];
}

void TField::SetNewValue(const TVariant& value) {
    TRow* row = m_dataSet->m_reconcileRow;
    // Outside a reconcile handler this is an ordinary write. Inside one, the converted value goes
    // straight into the record, without OnValidate or OnChange.
    if (!row || m_slot < 0) {
        SetValue(value);
        return;
    }
    row->values[m_slot] = ConvertTo(m_type, value);
}

TVariant TField::CurValue() const {
    const TRow* row = m_dataSet->readRow();
    // There is a database value only while reconciling and only for the reconcile record. A slot
    // past the end of the current values also reads as unassigned.
    if (!m_dataSet->m_curValues || !row || row != m_dataSet->m_reconcileRow || m_slot < 0)
        return TVariant();
    const auto& cur = *m_dataSet->m_curValues;
    if (m_slot >= static_cast<int>(cur.size()))
        return TVariant();
    const TVariant old = OldValue();
    // Nullness is compared as well, so a database value equal to OldValue in both counts as no
    // difference.
    if (cur[m_slot] == old && cur[m_slot].isNullOrUnassigned() == old.isNullOrUnassigned())
        return TVariant();
    return cur[m_slot];
}

bool TField::CanModify() const {
    if (ReadOnly || !m_dataSet->CanModify())
        return false;
    // Calculated, lookup and aggregate fields are writable only while the dataset computes them.
    if (m_kind == fkCalculated || m_kind == fkLookup || m_kind == fkAggregate)
        return m_dataSet->State() == dsCalcFields;
    return true;
}

// ---- TFields

TField* TFields::FindField(const QString& name) const {
    // The hash is checked first, so SameText runs only for names whose key matches.
    const std::uint32_t key = TField::NameKey(name);
    for (const auto& f : m_items)
        if (f->m_nameKey == key && SameText(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TField& TFields::FieldByName(const QString& name) const {
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

int TFields::IndexOf(const TField* field) const {
    // Matches by identity and returns -1 for a field not in this list.
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].get() == field)
            return i;
    return -1;
}

} // namespace zv
