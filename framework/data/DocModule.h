#pragma once
// The common shape of the document data modules: master/detail providers over queries on the
// connection of dmZuvel, key-only updates, and an update-data handler that marks every key.

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A detail table linked to its master by one column; Param is the master's key column the link
// equals. Details of a detail link to that detail's key.
struct TDocDetailDef {
    QString Table;
    QString Link;
    std::vector<TDocDetailDef> Details = {};
    // A statement of its own instead of "SELECT * FROM Table WHERE Link=:Param".
    QString Sql = {};
    // The detail query's name; empty: "qy" + the document name + the table.
    QString Name = {};
};

// The key column of a detail: its column prefix (the link column up to the first underscore)
// followed by "_KEY".
QString DocDetailKey(const QString& link);
// The statement of a detail query: SELECT * FROM the table WHERE link=:param, ordered by the
// _SEQ column for the tables whose lines have a sequence.
QString DocDetailSql(const QString& table, const QString& link, const QString& param);

// One provider of a module: qy<Doc> (statement set by the client), its detail queries and
// pv<Doc> (constraints on, command text allowed, update mode key-only).
class TZuvelDocProvider {
public:
    TZuvelDocProvider(zv::TSQLConnection* connection, const QString& docName, const QString& masterKey,
                      const std::vector<TDocDetailDef>& details);
    ~TZuvelDocProvider();
    TZuvelDocProvider(const TZuvelDocProvider&) = delete;
    TZuvelDocProvider& operator=(const TZuvelDocProvider&) = delete;

    QString DocName;
    QString MasterKey;
    zv::TSQLQuery Master;          // qy<Doc>
    zv::TDataSetProvider Provider; // pv<Doc>
    // The update-data handler marks the details' keys too (else the master key only).
    bool MarkDetailKeys = true;
    // Columns whose provider flags the handler takes away (in the master and every detail).
    QStringList NullFlagFields;
    // Columns whose provider flags the handler takes away in the master only; details keep
    // theirs.
    QStringList MasterNullFlagFields;

    // Detail query of that name (without case), else nullptr.
    zv::TSQLQuery* Detail(const QString& name) const;
    QStringList DetailNames() const;

    // The update-data handler: marks the master key and every detail's key in the packet and its
    // nested datasets as in update and in key (not in where), then clears the flags of
    // NullFlagFields and, in the master, of MasterNullFlagFields.
    void UpdateData(zv::TDataSetProvider& Sender, zv::TClientDataSet& DataSet);
    // A before-update-record handler that reports deletes as applied without a statement.
    static void SkipDeletes(zv::TDataSetProvider& Sender, zv::TSQLQuery* SourceDS,
                            zv::TClientDataSet& DeltaDS, zv::TUpdateKind UpdateKind, bool& Applied);

private:
    struct DetailQuery {
        QString name;
        QString key;
        std::unique_ptr<zv::TSQLQuery> query;
        std::vector<DetailQuery*> children;
    };
    std::vector<DetailQuery*> addDetails(const std::vector<TDocDetailDef>& defs, zv::TSQLQuery* master,
                                         const QString& param);
    void markKeys(zv::TClientDataSet& ds, const std::vector<DetailQuery*>& details);
    void clearFlags(zv::TClientDataSet& ds);

    std::vector<std::unique_ptr<DetailQuery>> m_details;
    std::vector<DetailQuery*> m_top;
};

// Base of the four document data modules: owns their providers, created on the connection of
// dmZuvel. Neither program opens them; a client sets the master statement and links a client
// dataset to the provider.
class TZuvelDocModule : public QObject {
    Q_OBJECT
public:
    explicit TZuvelDocModule(const QString& name, QObject* owner = nullptr);
    ~TZuvelDocModule() override;

    // The provider pv<Doc> (name without case), else nullptr.
    TZuvelDocProvider* FindProvider(const QString& providerName) const;
    QStringList ProviderNames() const;

protected:
    TZuvelDocProvider& add(const QString& docName, const QString& masterKey,
                           const std::vector<TDocDetailDef>& details);

private:
    std::vector<std::unique_ptr<TZuvelDocProvider>> m_providers;
};

// Field set-up of a client dataset of a document: the post-error and reconcile handlers, then the
// percent, baht, count (above 0, 0 or more) and null-date hooks on the named fields.
void SetupDocFields(zv::TClientDataSet& DataSet, const QStringList& Percent, const QStringList& Baht,
                    const QStringList& CountAboveZero, const QStringList& CountZeroOrMore,
                    const QStringList& NullDate);
