#pragma once
// TClientDataSet: the in-memory dataset with change log, cursor, states, field events, nested
// details, data-packet files and the apply/reconcile cycle through a TDataSetProvider.

#include "platform/dataset/DataSetErrors.h"
#include "platform/dataset/DataSetTypes.h"
#include "platform/dataset/Field.h"
#include "platform/sql/SqlQuery.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace zv {

class TDataSetProvider;
struct TRowStore;
struct TRow;

using TDataSetNotifyEvent = std::function<void(TClientDataSet& DataSet)>;
using TDataSetErrorEvent =
    std::function<void(TClientDataSet& DataSet, EDatabaseError& E, TDataAction& Action)>;
// Called once per record the database refused; DataSet stands on that record and its fields'
// OldValue / NewValue / CurValue describe the change. The default action is raSkip.
using TReconcileErrorEvent = std::function<void(TClientDataSet& DataSet, EReconcileError& E,
                                                TUpdateKind UpdateKind, TReconcileAction& Action)>;
using TRemoteEvent = std::function<void(TClientDataSet& Sender, TVariant& OwnerData)>;

// What data-aware controls and item models hear from a dataset.
enum class TDataEvent {
    DataSetChange, // rows added, removed, reordered, or the dataset opened or closed
    RecordChange,  // values of the current record changed (field is the one set, or nullptr)
    ScrollChange,  // the cursor moved
    StateChange,   // State() changed
    LayoutChange   // fields added or removed
};
using TDataLink = std::function<void(TDataEvent Event, TField* Field)>;

class TClientDataSet {
public:
    using TBookmark = std::uint64_t; // 0 = none

    explicit TClientDataSet(QString name = {});
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    // Component name, used in messages.
    QString Name;

    // ---- structure
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    TFields& Fields() { return m_fields; }
    const TFields& Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    TField& Field(int index) const { return m_fields[index]; }
    TField* FindField(const QString& name) const { return m_fields.FindField(name); }
    // Throws EDatabaseError "Field 'NAME' not found".
    TField& FieldByName(const QString& name) const;
    void GetFieldNames(QStringList& list) const;
    // A persistent field (while closed). Data and internal-calculation fields are stored in the
    // records; calculated and lookup fields are computed.
    TField& AddField(const QString& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    // Removes a persistent field (while closed).
    void RemoveField(TField& field);
    // The ftDataSet field this dataset is the nested dataset of, else nullptr.
    TField* DataSetField() const { return m_parentField; }
    TClientDataSet* MasterDataSet() const { return m_master; }

    // ---- opening
    // Empty dataset from FieldDefs (fields created for definitions without one).
    void CreateDataSet();
    // From the provider (or from FieldDefs after CreateDataSet / a loaded file stays open).
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive && m_state != dsOpening; }
    void SetActive(bool value) { value ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    // Closes and opens again from the provider, keeping the position when possible.
    void Refresh();

    // ---- cursor
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // returns the distance moved
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const; // 1-based; -1 when there is no record or in insert state
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;

    // Fields separated by ";"; one value per field (a single value for a single field).
    bool Locate(const QString& keyFields, const TVariant& keyValue, TLocateOptions options = {});
    bool Locate(const QString& keyFields, const QList<TVariant>& keyValues, TLocateOptions options = {});
    // The result field(s) of the first matching record without moving; null when none.
    TVariant Lookup(const QString& keyFields, const QList<TVariant>& keyValues, const QString& resultField);

    // Order by fields separated by ";" (empty: the order records were added in).
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    // Exact match on the leading index fields (without an index: the key fields, else the
    // first field).
    bool FindKey(const QList<TVariant>& keyValues);
    // The first record at or after the key in index order.
    void FindNearest(const QList<TVariant>& keyValues);

    // ---- editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Append/Insert, one value per field in field order (unassigned leaves a field alone), Post.
    void AppendRecord(const QList<TVariant>& values);
    void InsertRecord(const QList<TVariant>& values);
    // In edit or insert state: Post when something was set, else Cancel.
    void CheckBrowseMode();
    // A field was set since Edit/Insert.
    bool Modified() const { return m_modified; }
    bool CanModify() const;
    bool ReadOnly = false;
    bool AutoCalcFields = true;
    // Deletes every record and clears the change log.
    void EmptyDataSet();

    // ---- change log
    bool LogChanges = true;
    int ChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    void CancelUpdates();
    void MergeChangeLog();
    // Undoes the change of the current record; false when it had none.
    bool RevertRecord();

    // ---- controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    int AddDataLink(TDataLink link);
    void RemoveDataLink(int id);

    // ---- provider
    void SetProvider(TDataSetProvider* provider);
    TDataSetProvider* Provider() const { return m_provider; }
    QString ProviderName;
    // Statement sent to the provider instead of its query's (the provider must allow it).
    QString CommandText;
    QList<TParam>& Params() { return m_params; }
    TParam& ParamByName(const QString& name); // added when absent
    int PacketRecords = -1;                   // records per fetch; -1 = all
    bool FetchOnDemand = true;
    // Fetches the next packet; returns the number of records added (0 at the end).
    int GetNextPacket();
    // Sends the change log to the provider; returns the number of records that failed.
    // MaxErrors -1 = unlimited; more errors than MaxErrors roll the whole apply back.
    int ApplyUpdates(int MaxErrors);
    // Rough size of one record in bytes.
    int RecordSize() const;

    // ---- data packets (XML, see dataset/DataPacket.h)
    // Throws EDatabaseError when the file cannot be read or is not an XML data packet.
    void LoadFromFile(const QString& fileName);
    // Written atomically (a reader sees the old file or the whole new one); throws EDatabaseError
    // when it cannot be written. A file in the temporary folder is a working file and is not
    // flushed to the disk; every other file is on the disk when this returns.
    void SaveToFile(const QString& fileName) const;
    void LoadFromStream(QIODevice& device);
    void SaveToStream(QIODevice& device) const;
    // The whole dataset (with change log) as a data packet, and loading one.
    QByteArray Data() const;
    void SetData(const QByteArray& packet);

    // ---- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
    TReconcileErrorEvent OnReconcileError;
    TRemoteEvent BeforeGetRecords, AfterGetRecords;

private:
    friend class TField;
    friend class TFieldDefs;
    friend class TDataSetProvider;
    friend class TDataSetModel;
    friend struct TApplyContext;
    friend struct TPacketIO;

    // storage helpers (ClientDataSet.cpp)
    const TVariant& readSlot(const TField& f) const;
    void writeField(TField& f, TVariant&& v);
    TRow* currentRow() const;
    TRow* readRow() const;
    void bindFields();
    void prepareFields();
    void clearDefaultFields();
    // Notes what the fields are made of; called whenever fields are added or removed.
    void fieldsChanged();
    void createNestedStores(TRow& row);
    void rebuildView();
    void sortView();
    void placeRow(TRow* row);
    void setState(TDataSetState s);
    void notify(TDataEvent e, TField* f = nullptr);
    void doScroll(const std::function<void()>& move);
    void afterScrollDetails();
    void calcRow(TRow& row);
    void checkActive() const;
    void checkBrowse();
    void runChecked(const std::function<void()>& op, const TDataSetErrorEvent& handler);
    void internalPost();
    void internalDelete();
    void beginInsert(bool append);
    int findIndexOf(const TRow* row) const;
    std::vector<TField*> fieldList(const QString& names) const;
    bool matches(TRow* row, const std::vector<TField*>& fields, const QList<TVariant>& values,
                 TLocateOptions options) const;
    int compareRows(const TRow* a, const TRow* b, const std::vector<TField*>& fields) const;
    void setStore(std::shared_ptr<TRowStore> store);
    TClientDataSet& root();
    std::uint64_t nextSeq();
    void openFromStore();
    void revertRow(TRow& row);
    void mergeRow(TRow& row);

    TFieldDefs m_fieldDefs{this};
    TFields m_fields;
    TDataSetState m_state = dsInactive;
    std::shared_ptr<TRowStore> m_store;
    std::vector<TRow*> m_view;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::unique_ptr<TRow> m_editRow;
    int m_editIndex = -1; // view position of the record being edited or inserted before
    bool m_modified = false;
    TRow* m_calcRow = nullptr;                          // record being calculated or shown by a model
    TRow* m_reconcileRow = nullptr;                     // record given to the reconcile handler
    const std::vector<TVariant>* m_curValues = nullptr; // database values inside reconcile
    QString m_indexFieldNames;
    int m_disableCount = 0;
    bool m_pendingChange = false;
    std::vector<std::pair<int, TDataLink>> m_links;
    int m_nextLinkId = 1;
    TDataSetProvider* m_provider = nullptr;
    QList<TParam> m_params;
    bool m_providerReadOnly = false;
    bool m_fetchDone = true;
    TField* m_parentField = nullptr;
    TClientDataSet* m_master = nullptr;
    std::uint64_t m_seq = 0;
    bool m_hasComputedFields = false;                   // some field is calculated or a lookup
    bool m_hasNestedFields = false;                     // some field is a nested dataset
    std::vector<std::unique_ptr<TField>> m_spareFields; // default fields of the last opening
};

} // namespace zv
