#pragma once
// Client-dataset services shared by every program: binding datasets to providers, fields and
// field definitions, template rows, the posting and reconcile error handlers, record copying,
// key stamping and duplication of rows.
//
// The class holds no state; its methods are static. Call them as TZuvelDbPost::Method(...) or
// through the global ZuvelDbPost, which is never created.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QString>
#include <cstdint>

class TZuvelDbPost {
public:
    // ---- dataset and provider set-up

    // Closes the dataset, clears its parameters and binds it to the provider (all records in
    // one packet, fetch on demand, no BeforeGetRecords handler).
    static void SetDataBaseProvider(zv::TClientDataSet& cds, zv::TDataSetProvider& provider);
    // OnPostError := qyPostError; OnReconcileError := ClientDataSetReconcileError.
    static void SetSimpleDataSetProperties(zv::TClientDataSet& cds);
    // OnPostError := qyPostError; OnReconcileError := ClientDataSetUserReconcileError.
    static void SetUserDataSetProperties(zv::TClientDataSet& cds);

    // The size is kept for the string type only.
    static void AddFieldDef(zv::TClientDataSet& cds, const QString& name, zv::TFieldType dataType, int size);
    // Copies every definition but nested datasets; returns the destination's definition count.
    static int AddAllFieldDef(zv::TClientDataSet& source, zv::TClientDataSet& dest);
    static int AddAllFieldDef(zv::TSQLQuery& source, zv::TClientDataSet& dest);
    // Closes the dataset and creates a persistent field for every definition without one
    // (unknown types and nested datasets skipped; CreateAllFieldWDataSet keeps nested datasets).
    static void CreateAllField(zv::TClientDataSet& cds);
    static void CreateAllFieldWDataSet(zv::TClientDataSet& cds);
    static zv::TField& CreateStringDataField(zv::TClientDataSet& cds, const QString& name, int size);
    static zv::TField& CreateIntegerDataField(zv::TClientDataSet& cds, const QString& name);
    static zv::TField& CreateStringICalcField(zv::TClientDataSet& cds, const QString& name, int size);
    static zv::TField& CreateCurrencyICalcField(zv::TClientDataSet& cds, const QString& name);
    static zv::TField& CreateIntegerICalcField(zv::TClientDataSet& cds, const QString& name);
    static zv::TField& CreateDateICalcField(zv::TClientDataSet& cds, const QString& name);
    // Clears the provider flags of the field when the dataset has it.
    static void SetNullProviderFlags(zv::TClientDataSet& dataSet, const QString& fieldName);
    // The type's name: "Unknown", "String", ... (" Graphic" and " Reference" with a leading blank).
    static QString GetDataType(const zv::TField& field);
    static QString GetDataType(zv::TFieldType dataType);
    // Retypes field definitions to DATE, TIME or DATETIME by section ZFieldType of
    // <program folder>/Structure/DataBase.ini. Call before the dataset is opened or created.
    static void ChangeFieldDefForCR(zv::TClientDataSet& cds);
    // The path of DataBase.ini.
    static QString DataBaseIniFileName();

    // Template rows of <baseFolder>Structure/<fileName>: adds the rows the table lacks.
    static void SetAsDefaultCds(const QString& baseFolder, const QString& fileName, const QString& table,
                                const QString& keyField, zv::TDataSetProvider& provider,
                                zv::TClientDataSet& cds);
    // Adds or overwrites the template's rows (only the template's columns); fullFileName, when
    // not empty, names the template instead.
    static void UpdateAsDefaultCds(const QString& baseFolder, const QString& fileName, const QString& table,
                                   const QString& keyField, zv::TDataSetProvider& provider,
                                   zv::TClientDataSet& cds, const QString& fullFileName);
    static void UpdateAsDefaultCds(const QString& baseFolder, const QString& fileName, const QString& table,
                                   const QString& keyField, zv::TSQLConnection& connection,
                                   const QString& fullFileName);
    // From the source's current row to its end: adds or overwrites the rows in the destination by
    // the integer key, applies and closes both.
    static void PumpFilex(zv::TClientDataSet& source, zv::TClientDataSet& dest, const QString& keyField);

    // ---- posting and reconcile errors

    // Raises EDatabaseError with the Thai post-error text.
    static void qyPostError(zv::TClientDataSet& DataSet, zv::EDatabaseError& E, zv::TDataAction& Action);
    // Shows the Thai text for the refused change; the action is left as it was.
    static void ClientDataSetReconcileError(zv::TClientDataSet& DataSet, zv::EReconcileError& E,
                                            zv::TUpdateKind UpdateKind, zv::TReconcileAction& Action);
    // Runs the reconcile-error dialog and takes its action.
    static void ClientDataSetUserReconcileError(zv::TClientDataSet& DataSet, zv::EReconcileError& E,
                                                zv::TUpdateKind UpdateKind, zv::TReconcileAction& Action);
    // Runs the post-error dialog and takes its action.
    static void HandlePostError(zv::TClientDataSet& DataSet, zv::EDatabaseError& E, zv::TDataAction& Action);
    // Changed fields of the current record (all fields of an inserted one).
    static int CountChangeField(zv::TClientDataSet& cds);
    static bool DetailHasChange(const zv::TClientDataSet& cds);
    static bool MasterHasChange(zv::TClientDataSet& cds);
    static bool SingleHasChange(const zv::TClientDataSet& cds);
    // Information box listing the current record's changes.
    static void ShowChangeInfo(zv::TClientDataSet& cds);

    // ---- record copying, key stamping and duplication (A source, B destination)

    // Values by position into B's current record (nested datasets skipped).
    static void EditDupRec(zv::TClientDataSet& A, zv::TClientDataSet& B);
    static void DupRec(zv::TClientDataSet& A, zv::TClientDataSet& B);
    // Values by B's field names into B's current record; A lacking a name raises its error.
    static void EditDupRecByFieldName(zv::TClientDataSet& A, zv::TClientDataSet& B);
    static void DupRecByFieldName(zv::TClientDataSet& A, zv::TClientDataSet& B);
    // B's field (firstB + i) := A's field (firstA + i) for every field i of A.
    static void DupRec(zv::TClientDataSet& A, zv::TClientDataSet& B, int firstA, int firstB);
    static bool IsSameRecord(zv::TClientDataSet& A, zv::TClientDataSet& B);
    static void Zap(zv::TClientDataSet& dataSet);
    static void RefreshInternalCalc(zv::TClientDataSet& cds);
    static bool NeedLastUpd(zv::TClientDataSet& cds);
    // New rows get nextKey + 1, + 2...; every inserted or modified row gets the stamp. Every row
    // is visited once even when the dataset's index would move the stamped rows.
    static void SetSingleFile(zv::TClientDataSet& cds, const QString& keyField, std::int32_t& nextKey,
                              const QString& stampField, const QString& stampValue);
    static void SetSingleLinkToMaster(zv::TClientDataSet& cds, const QString& keyField, std::int32_t& nextKey,
                                      const QString& masterField, std::int32_t masterKey,
                                      const QString& stampField, const QString& stampValue);
    static void SetMultiLinkToMaster(zv::TClientDataSet& cds, const QString& keyField, std::int32_t& nextKey,
                                     const QString& masterField, std::int32_t masterKey,
                                     const QString& stampField, const QString& stampValue);
    // Copies of rows under new keys, written in one transaction (the caller's when it has one
    // open): all rows or none. On failure the next key is left as it was.
    static bool DuplicateSingle(zv::TSQLConnection& connection, const QString& table, const QString& keyField,
                                const QString& nameField1, const QString& nameField2, std::int32_t oldKey,
                                std::int32_t& nextKey, const QString& stampField, const QString& stampValue);
    static bool DuplicateNoName(zv::TSQLConnection& connection, const QString& table, const QString& keyField,
                                std::int32_t oldKey, std::int32_t& nextKey, const QString& stampField,
                                const QString& stampValue);
    static bool DuplicateSlave(zv::TSQLConnection& connection, const QString& table,
                               const QString& masterField, std::int32_t oldMasterKey,
                               std::int32_t newMasterKey, const QString& keyField, std::int32_t& nextKey,
                               const QString& stampField, const QString& stampValue);
};

// Never created; the methods need no instance.
extern TZuvelDbPost* ZuvelDbPost;
