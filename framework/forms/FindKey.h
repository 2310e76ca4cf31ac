#pragma once
// TfmFindKey: the base of the search forms: a search text with a history, the field to search,
// sort field and direction, match position and case, a result grid over its own client dataset,
// and buttons to confirm a found row or cancel. A descendant assembles and runs the statement
// from these pieces. The settings and the history are kept per form key in the registry.

#include "framework/forms/Standard.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/dataset/DataSource.h"
#include "platform/sql/SqlQuery.h"

#include <QStringList>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TRadioGroup;
class TZuvelDBGrid;

namespace Ui {
class TfmFindKeyParts;
}

// The marker of an empty search: everything.
QString FindKeyAllText();

// Cuts the first word off the text: the part before the first blank, trimmed; the text keeps
// the rest, trimmed. Without a blank the whole text, trimmed, is the word and the text empties.
QString FindKeyNextWord(QString& text);

// The words of a search text.
struct TFindKeyWords {
    QString FirstWord;
    QStringList SearchWords;
    // The first word began with "?" or "ฦ" while the field choice was item 1: the character was
    // dropped and the choice goes to item 0.
    bool SwitchToFirstField = false;
};
TFindKeyWords FindKeyParseWords(const QString& text, int whichField);

// Keeps only the rows whose field contains every word (upper-cased comparison unless match
// case; the words are upper-cased in place then). Rows are removed from the client dataset only.
void FindKeyFilterByWords(zv::TClientDataSet& dataSet, const QString& fieldName, bool matchCase,
                          QStringList& words);

// "ORDER BY <field> ASC" for 0, "... DESC" for any other index.
QString FindKeyOrderByClause(const QString& fieldName, int sequence);

// Puts a non-blank text not yet in the history directly under its first item.
void FindKeyAddHistory(QStringList& history, const QString& text);

// The search settings of a form key, as stored under "Findkey\<form key>".
struct TFindKeySettings {
    int WhichField = 1;
    int OrderKey = 1;
    int OrderSequence = 0;
    int MatchPosition = 1;
    bool MatchCase = false;
    QStringList History; // items read back, without blanks and repeats
    // A stored value that is no number raises EConvertError.
    static TFindKeySettings Load(const QString& formKey);
    // Writes the values and the first ten history items (the history key is rewritten).
    void Save(const QString& formKey) const;
};

class TfmFindKey : public TfmStandard {
    Q_OBJECT
public:
    explicit TfmFindKey(QWidget* owner = nullptr);
    ~TfmFindKey() override;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTabWidget* pcSearchText = nullptr;
    QWidget* tsSearchText = nullptr;
    QWidget* tsScope = nullptr;
    QWidget* tsOrderBy = nullptr;
    QWidget* tsOtherCondition = nullptr;
    QLabel* lbSearchText = nullptr;
    QComboBox* cbbSearchText = nullptr;
    TRadioGroup* rgWhichField = nullptr;
    TRadioGroup* rgOrderSequence = nullptr;
    TRadioGroup* rgOrderKey = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    TRadioGroup* rgMatchPosition = nullptr;
    QPushButton* bbFindNow = nullptr;
    QPushButton* bbFound = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* btNewSearch = nullptr;
    TZuvelDBGrid* dbgShowSearch = nullptr;
    QMenu* pmFindKey = nullptr;
    QAction* pmFindkeyCopy = nullptr;
    QMenu* pmEdit = nullptr;
    QAction* pmCut = nullptr;
    QAction* pmCopy = nullptr;
    QAction* pmPaste = nullptr;
    QAction* mnClearSearchItems = nullptr;

    // State (the query and provider before the dataset, the data source after it, so each goes
    // before what it refers to).
    bool Found = false;
    QStringList* Params = nullptr; // the caller's
    QStringList SearchWords;
    zv::TSQLQuery SearchQuery;
    zv::TDataSetProvider SearchProvider;
    zv::TClientDataSet SearchData;
    zv::TDataSource CurrentDataSource;
    QStringList SQLLines;
    bool FirstSearch = true;
    bool NewSearch = false;
    QString FirstWord;
    std::uint8_t CloseMode = 0;
    QString FormKey;

    // The history items of the search box.
    QStringList SearchHistory() const;
    void SetSearchHistory(const QStringList& items);

    void LoadSettings(const QString& formKey);
    void SaveSettings(const QString& formKey);
    void ParseSearchText();
    QString NextWord(QString& text) { return FindKeyNextWord(text); }
    void FilterByWords(zv::TClientDataSet& dataSet, const QString& fieldName, bool matchCase);
    QString OrderByClause(const QString& fieldName, int sequence) const {
        return FindKeyOrderByClause(fieldName, sequence);
    }
    void SetGridOptions(bool multiSelect);
    void EnableFound();

    void FormShow() override;
    void SetButton();
    // The base step of a search; a descendant runs it first and then queries.
    virtual void bbFindNowClick();
    void btNewSearchClick();
    // Confirms the current row (nothing without one) and closes.
    void bbFoundClick();
    void bbCancelClick();
    // A double click on the result confirms the row.
    virtual void dbgShowSearchDblClick();
    void dbgShowSearchEnter();
    void mnClearSearchItemsClick();
    void tbEditClick();
    void pmEditPopup();
    void pmCutClick();
    void pmCopyClick();
    void pmPasteClick();
    void pmFindKeyPopup();
    void pmFindkeyCopyClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The result has a current row.
    bool HasCurrentRow() const;
    std::unique_ptr<Ui::TfmFindKeyParts> ui;
};
