/*
 * Copies template rows into database tables, builds field definitions and fields for client
 * datasets, installs posting and reconcile error handlers, and reports which fields of a record
 * changed. For a template, templateFile finds the file, openTable points the dataset at the
 * provider and selects the table ordered by its key, and pumpRows appends or overwrites rows by
 * integer key through a field map. ApplyUpdates(0) then sends the changes and the dataset is
 * closed. PumpFilex runs the same row loop between two datasets the caller has opened. Change
 * checks read the current record's UpdateStatus and compare each field's old and new values.
 */
#include "share/ZDbPost.h"

#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "share/PostError.h"
#include "share/ZShConst.h"

#include <QFileInfo>
#include <memory>
#include <vector>

using namespace zv;

// Starts null; the members here are static and are called through the class name, as openTable
// does.
TZuvelDbPost* ZuvelDbPost = nullptr;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Index in the destination's definitions of each source field of the same name, or -1.
std::vector<int> fieldPositionMap(const TClientDataSet& source, TClientDataSet& dest) {
    // One entry per source field, in source order; IndexOf gives -1 for a name the destination
    // lacks, which copyMapped skips. Source fields (ID, NAME, X) against destination defs (NAME,
    // ID) give {1, 0, -1}.
    std::vector<int> map;
    map.reserve(static_cast<std::size_t>(source.FieldCount()));
    for (int i = 0; i < source.FieldCount(); ++i)
        map.push_back(dest.FieldDefs().IndexOf(source.Field(i).FieldName()));
    return map;
}

// Copies the mapped values of the source's current row into the destination's current record.
void copyMapped(const TClientDataSet& source, TClientDataSet& dest, const std::vector<int>& map) {
    for (int i = 0; i < source.FieldCount(); ++i) {
        // The map must come from fieldPositionMap for this same source, so it has one entry per
        // source field.
        const int to = map[static_cast<std::size_t>(i)];
        if (to < 0)
            continue;
        const TField& from = source.Field(i);
        // The name is taken from the definition and looked up as a field, because a definition may
        // have no field created for it; nested dataset values are never copied.
        if (TField* target = dest.FindField(dest.FieldDefs()[to].Name);
            target && from.DataType() != ftDataSet)
            target->SetValue(from.Value());
    }
}

// The template file, or an empty text after the "not found" message.
QString templateFile(const QString& baseFolder, const QString& fileName, const QString& fullFileName) {
    // Without a full name, baseFolder is joined directly to "Structure/", so it must end with a
    // separator: "C:/app/" and "Tax.cds" give "C:/app/Structure/Tax.cds".
    const QString file = fullFileName.isEmpty() ? Format(QStringLiteral("%s%s%s"),
                                                         {baseFolder, QStringLiteral("Structure/"), fileName})
                                                : fullFileName;
    const QString found = FindFileNoCase(file);
    // A missing path or a folder of that name shows the message and gives an empty text, which
    // pumpTemplate takes as nothing to do.
    if (!QFileInfo(found).isFile()) {
        MessageDlg(Format(QStringLiteral("File %s Not Found.."), {file}), mtError, mbOK);
        return {};
    }
    return found;
}

void openTable(TClientDataSet& cds, TDataSetProvider& provider, const QString& table,
               const QString& keyField) {
    // The dataset is closed before its provider and command text change; SetDataBaseProvider also
    // clears the params and the provider name.
    cds.Close();
    TZuvelDbPost::SetDataBaseProvider(cds, provider);
    // Table and key names go into the SQL text as given.
    cds.CommandText = Format(QStringLiteral("SELECT * FROM %s ORDER BY %s"), {table, keyField});
    cds.Open();
    // The user reconcile handler is installed after opening, so ApplyUpdates in pumpTemplate
    // reports through HandleReconcileError.
    TZuvelDbPost::SetUserDataSetProperties(cds);
}

// Adds or overwrites each row of the source from its current row on, by the integer key.
void pumpRows(TClientDataSet& source, TClientDataSet& dest, const QString& keyField, bool overwrite) {
    const std::vector<int> map = fieldPositionMap(source, dest);
    while (!source.Eof()) {
        // Keys are read and located as integers.
        const int key = source.FieldByName(keyField).AsInteger();
        // Locate moves the destination's current record, so Edit overwrites the found row. A key
        // repeated in the source finds the row added for its first occurrence: with overwrite it
        // rewrites that row, without it the repeat is dropped.
        if (dest.Locate(keyField, TVariant(key))) {
            if (overwrite) {
                dest.Edit();
                copyMapped(source, dest, map);
                dest.Post();
            }
        } else {
            dest.Append();
            copyMapped(source, dest, map);
            dest.Post();
        }
        // The loop begins at the source's current row, so callers position it first; pumpTemplate
        // calls First.
        source.Next();
    }
}

// Adds (or with overwrite also rewrites) the template file's rows in the table and applies them.
void pumpTemplate(const QString& file, const QString& table, const QString& keyField,
                  TDataSetProvider& provider, TClientDataSet& cds, bool overwrite) {
    // An empty name means templateFile already reported the file as not found; the table is not
    // opened.
    if (file.isEmpty())
        return;
    openTable(cds, provider, table, keyField);
    {
        // The loaded template dataset exists only inside this block and is gone before the updates
        // are applied.
        TClientDataSet rows;
        rows.LoadFromFile(file);
        rows.First();
        pumpRows(rows, cds, keyField, overwrite);
        rows.Close();
    }
    // Sends what pumpRows added or changed to the provider, with 0 as the error limit.
    cds.ApplyUpdates(0);
    cds.Close();
}

TField& createField(TClientDataSet& cds, const QString& name, TFieldType type, int size, TFieldKind kind) {
    // The size is passed only for strings; every other type gets 0.
    return cds.AddField(name, type, type == ftString ? size : 0, kind);
}

void createAllFields(TClientDataSet& cds, bool withDataSets) {
    // Definitions are refreshed and the dataset closed before fields are added. Names that already
    // have a field are skipped, so a second call adds nothing; unknown types are always skipped,
    // and nested datasets only when withDataSets is false.
    cds.FieldDefs().Update();
    cds.Close();
    for (const TFieldDef& def : cds.FieldDefs()) {
        if (def.DataType == ftUnknown || (def.DataType == ftDataSet && !withDataSets))
            continue;
        if (cds.FindField(def.Name))
            continue;
        TField& f = cds.AddField(def.Name, def.DataType, def.Size, fkData);
        f.SetPrecision(def.Precision);
        f.Required = def.Required;
    }
}

bool sameValue(const TVariant& a, const TVariant& b) {
    // Null and unassigned count as equal to each other and as different from any value.
    if (a.isNullOrUnassigned() || b.isNullOrUnassigned())
        return a.isNullOrUnassigned() && b.isNullOrUnassigned();
    return a == b;
}

} // namespace

// ---- set-up

void TZuvelDbPost::SetDataBaseProvider(TClientDataSet& cds, TDataSetProvider& provider) {
    cds.Close();
    cds.Params().clear();
    cds.ProviderName.clear();
    cds.SetProvider(&provider);
    // -1 asks for all records in one packet.
    cds.PacketRecords = -1;
    cds.FetchOnDemand = true;
    cds.BeforeGetRecords = nullptr;
}

void TZuvelDbPost::SetSimpleDataSetProperties(TClientDataSet& cds) {
    // The simple variant only shows a message on a reconcile error; SetUserDataSetProperties hands
    // the decision to HandleReconcileError.
    cds.OnPostError = &TZuvelDbPost::qyPostError;
    cds.OnReconcileError = &TZuvelDbPost::ClientDataSetReconcileError;
}

void TZuvelDbPost::SetUserDataSetProperties(TClientDataSet& cds) {
    cds.OnPostError = &TZuvelDbPost::qyPostError;
    cds.OnReconcileError = &TZuvelDbPost::ClientDataSetUserReconcileError;
}

void TZuvelDbPost::AddFieldDef(TClientDataSet& cds, const QString& name, TFieldType dataType, int size) {
    cds.FieldDefs().Add(name, dataType, dataType == ftString ? size : 0);
}

int TZuvelDbPost::AddAllFieldDef(TClientDataSet& source, TClientDataSet& dest) {
    // The source's definitions are refreshed first, and nested dataset definitions are left out.
    // The count returned is every definition of the destination, including any it already had.
    source.FieldDefs().Update();
    for (const TFieldDef& def : source.FieldDefs())
        if (def.DataType != ftDataSet)
            dest.FieldDefs().Add(def.Name, def.DataType, def.Size);
    return dest.FieldDefs().Count();
}

int TZuvelDbPost::AddAllFieldDef(TSQLQuery& source, TClientDataSet& dest) {
    for (const TSQLFieldDef& def : source.FieldDefs())
        if (def.DataType != ftDataSet)
            dest.FieldDefs().Add(def.Name, def.DataType, def.Size);
    return dest.FieldDefs().Count();
}

void TZuvelDbPost::CreateAllField(TClientDataSet& cds) {
    createAllFields(cds, false);
}

void TZuvelDbPost::CreateAllFieldWDataSet(TClientDataSet& cds) {
    createAllFields(cds, true);
}

TField& TZuvelDbPost::CreateStringDataField(TClientDataSet& cds, const QString& name, int size) {
    return createField(cds, name, ftString, size, fkData);
}

TField& TZuvelDbPost::CreateIntegerDataField(TClientDataSet& cds, const QString& name) {
    return createField(cds, name, ftInteger, 0, fkData);
}

TField& TZuvelDbPost::CreateStringICalcField(TClientDataSet& cds, const QString& name, int size) {
    return createField(cds, name, ftString, size, fkInternalCalc);
}

TField& TZuvelDbPost::CreateCurrencyICalcField(TClientDataSet& cds, const QString& name) {
    return createField(cds, name, ftCurrency, 0, fkInternalCalc);
}

TField& TZuvelDbPost::CreateIntegerICalcField(TClientDataSet& cds, const QString& name) {
    return createField(cds, name, ftInteger, 0, fkInternalCalc);
}

TField& TZuvelDbPost::CreateDateICalcField(TClientDataSet& cds, const QString& name) {
    return createField(cds, name, ftDate, 0, fkInternalCalc);
}

void TZuvelDbPost::SetNullProviderFlags(TClientDataSet& dataSet, const QString& fieldName) {
    if (TField* f = dataSet.FindField(fieldName))
        f->ProviderFlags = TProviderFlags{};
}

QString TZuvelDbPost::GetDataType(TFieldType dataType) {
    static const char16_t* const names[] = {
        u"Unknown",     u"String",    u"Smallint",  u"Integer",    u"Word",     u"Boolean",    u"Float",
        u"Currency",    u"BCD",       u"Date",      u"Time",       u"DateTime", u"Bytes",      u"VarBytes",
        u"AutoInc",     u"Blob",      u"Memo",      u" Graphic",   u"FmtMemo",  u"ParadoxOle", u"DBaseOle",
        u"TypedBinary", u"Cursor",    u"FixedChar", u"WideString", u"Largeint", u"ADT",        u"Array",
        u" Reference",  u"DataSet",   u"OraBlob",   u"OraClob",    u"Variant",  u"Interface",  u"IDispatch",
        u"Guid",        u"TimeStamp", u"FMTBcd"};
    const int index = static_cast<int>(dataType);
    // The index follows TFieldType's order; a type outside the table gives an empty text.
    if (index < 0 || index >= static_cast<int>(std::size(names)))
        return QString();
    return QString::fromUtf16(names[index]);
}

QString TZuvelDbPost::GetDataType(const TField& field) {
    return GetDataType(field.DataType());
}

QString TZuvelDbPost::DataBaseIniFileName() {
    return FindFileNoCase(ProgramDir() + QStringLiteral("/Structure/DataBase.ini"));
}

void TZuvelDbPost::ChangeFieldDefForCR(TClientDataSet& cds) {
    // Section ZFieldType of Structure/DataBase.ini is keyed by field name; only the exact values
    // DATE, TIME and DATETIME retype a definition. "PAYDAY=DATE" makes PAYDAY a date, and other or
    // missing values leave it as it is.
    const TIniFile ini(DataBaseIniFileName());
    const QString section = QStringLiteral("ZFieldType");
    for (TFieldDef& def : cds.FieldDefs()) {
        const QString kind = ini.ReadString(section, def.Name, QString());
        if (kind == QStringLiteral("DATE"))
            def.DataType = ftDate;
        else if (kind == QStringLiteral("TIME"))
            def.DataType = ftTime;
        else if (kind == QStringLiteral("DATETIME"))
            def.DataType = ftDateTime;
    }
}

void TZuvelDbPost::SetAsDefaultCds(const QString& baseFolder, const QString& fileName, const QString& table,
                                   const QString& keyField, TDataSetProvider& provider, TClientDataSet& cds) {
    // Only keys missing from the table are added; UpdateAsDefaultCds also rewrites rows whose key
    // exists and accepts a full path.
    pumpTemplate(templateFile(baseFolder, fileName, QString()), table, keyField, provider, cds, false);
}

void TZuvelDbPost::UpdateAsDefaultCds(const QString& baseFolder, const QString& fileName,
                                      const QString& table, const QString& keyField,
                                      TDataSetProvider& provider, TClientDataSet& cds,
                                      const QString& fullFileName) {
    pumpTemplate(templateFile(baseFolder, fileName, fullFileName), table, keyField, provider, cds, true);
}

void TZuvelDbPost::UpdateAsDefaultCds(const QString& baseFolder, const QString& fileName,
                                      const QString& table, const QString& keyField,
                                      TSQLConnection& connection, const QString& fullFileName) {
    TSQLQuery query(&connection);
    TDataSetProvider provider;
    provider.SetDataSet(&query);
    // Command text is allowed because openTable sets its own SELECT through this provider; the
    // query, provider and dataset are all local and end with the call.
    provider.Options.include(poAllowCommandText);
    TClientDataSet cds;
    UpdateAsDefaultCds(baseFolder, fileName, table, keyField, provider, cds, fullFileName);
}

void TZuvelDbPost::PumpFilex(TClientDataSet& source, TClientDataSet& dest, const QString& keyField) {
    // Starts from the source's current row, then applies the changes and closes both datasets.
    pumpRows(source, dest, keyField, true);
    dest.ApplyUpdates(0);
    dest.Close();
    source.Close();
}

// ---- posting and reconcile errors

void TZuvelDbPost::qyPostError(TClientDataSet& DataSet, EDatabaseError& E, TDataAction& /*Action*/) {
    QStringList missing;
    // Required fields that are null or blank after trimming are listed. When there are none, the
    // first field's name and value identify the row instead. The handler always throws, so the
    // post fails with the combined message and Action is not set.
    for (const auto& f : DataSet.Fields())
        if (f->Required && (f->IsNull() || Trim(f->AsString()).isEmpty()))
            missing << f->FieldName();
    QString detail = missing.join(u',');
    if (missing.isEmpty() && DataSet.FieldCount() > 0)
        detail =
            Format(QStringLiteral("(%s=%s)"), {DataSet.Field(0).FieldName(), DataSet.Field(0).AsString()});
    throw EDatabaseError(rstrEPostError + kCrLf + E.Message() + kCrLf + detail);
}

void TZuvelDbPost::ClientDataSetReconcileError(TClientDataSet& DataSet, EReconcileError& E,
                                               TUpdateKind UpdateKind, TReconcileAction& /*Action*/) {
    // Only the first field's name is shown, not its value: "(ID)".
    const QString key =
        Format(QStringLiteral("(%s)"), {DataSet.FieldCount() > 0 ? DataSet.Field(0).FieldName() : QString()});
    const QString& message = E.Message();
    QString text;
    switch (UpdateKind) {
    case ukModify:
        text = rstrECantEdit + key + kCrLf + message + kCrLf + rstrERefresh;
        break;
    case ukInsert:
        text = rstrECantInsert + key + kCrLf + DataSet.Name + kCrLf + message + kCrLf + rstrEReApply01 +
               kCrLf + rstrEReApply02;
        break;
    case ukDelete:
        text = rstrECantDelete + key + kCrLf + message;
        break;
    }
    MessageDlg(text, mtError, mbOK);
}

void TZuvelDbPost::ClientDataSetUserReconcileError(TClientDataSet& DataSet, EReconcileError& E,
                                                   TUpdateKind UpdateKind, TReconcileAction& Action) {
    // The handlers declared in PostError.h decide the action, and their result is written back to
    // Action.
    Action = HandleReconcileError(DataSet, E, UpdateKind, Action);
}

void TZuvelDbPost::HandlePostError(TClientDataSet& DataSet, EDatabaseError& E, TDataAction& Action) {
    Action = DoHandlePostError(DataSet, E, Action);
}

int TZuvelDbPost::CountChangeField(TClientDataSet& cds) {
    if (!cds.Active())
        return 0;
    // Only the current record is looked at. An inserted record counts every field, and an
    // unmodified or deleted one counts none. A modified one counts the data fields whose old and
    // new values differ, skipping unknown, memo and nested dataset fields.
    switch (cds.UpdateStatus()) {
    case usUnmodified:
    case usDeleted:
        return 0;
    case usInserted:
        return cds.FieldCount();
    case usModified:
        break;
    }
    int count = 0;
    for (const auto& f : cds.Fields()) {
        const TFieldType type = f->DataType();
        if (f->FieldKind() != fkData || type == ftUnknown || type == ftMemo || type == ftDataSet)
            continue;
        if (!sameValue(f->OldValue(), f->NewValue()))
            ++count;
    }
    return count;
}

bool TZuvelDbPost::DetailHasChange(const TClientDataSet& cds) {
    // Looks at the whole change log, not only the current record as MasterHasChange does.
    return cds.Active() && cds.ChangeCount() > 0;
}

bool TZuvelDbPost::MasterHasChange(TClientDataSet& cds) {
    return CountChangeField(cds) > 0;
}

bool TZuvelDbPost::SingleHasChange(const TClientDataSet& cds) {
    // The same test as DetailHasChange.
    return cds.Active() && cds.ChangeCount() > 0;
}

void TZuvelDbPost::ShowChangeInfo(TClientDataSet& cds) {
    if (!cds.Active())
        return;
    // The dialog opens with the change log's count, then describes the current record's status.
    QStringList lines{Format(QStringLiteral("** DataSet.ChangeCount = %d"), {cds.ChangeCount()})};
    switch (cds.UpdateStatus()) {
    case usUnmodified:
        lines << QStringLiteral("** All Field Unmodified **");
        break;
    case usInserted:
        lines << QStringLiteral("** All Field May Change By Insert **");
        break;
    case usDeleted:
        lines << QStringLiteral("** All Field Deleted **");
        break;
    case usModified:
        lines << QStringLiteral("** Following Field Change **");
        for (const auto& f : cds.Fields()) {
            const TFieldType type = f->DataType();
            // Unlike CountChangeField, memo fields are listed here when they differ.
            if (f->FieldKind() != fkData || type == ftUnknown || type == ftDataSet)
                continue;
            if (!sameValue(f->OldValue(), f->NewValue()))
                lines << Format(QStringLiteral("%s(%s)"), {f->FieldName(), GetDataType(*f)});
        }
        lines << QStringLiteral("-- End --");
        break;
    }
    MessageDlg(lines.join(kCrLf), mtInformation, mbOK);
}
