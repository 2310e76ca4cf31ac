#pragma once
// TZuvelDBGrid: a data-aware grid over a client dataset (through its item model) with striped
// rows, a highlighted selection, tinted read-only columns, Y/N fields drawn and toggled as check
// boxes, and Enter-driven row entry.

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/DataSource.h"

#include <QColor>
#include <QRect>
#include <QStyle>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>

class TZuvelDBGrid;

// Draw state of a cell.
struct TGridDrawState {
    bool Selected = false;
    bool Focused = false;
};

// Colours of a data cell when the grid paints with its own colours.
struct TGridCellColors {
    QColor Background;
    QColor Text;
};

// Selected or focused: blue with white text; otherwise black text on $FFFFCE for odd record
// numbers, white for even ones, $E1F2FF for read-only columns.
TGridCellColors ZuvelCellColors(const TGridDrawState& state, int recNo, bool readOnlyColumn);
// The check-box square of a cell: shrunk by 2 on each side, as wide as high, centred.
QRect ZuvelCheckBoxRect(const QRect& cell);
// The check-box state for a field text: "Y" checked, "N" unchecked, anything else greyed.
Qt::CheckState ZuvelCheckState(const QString& text);
// The text a click puts in a check field: "N" for "Y", "Y" for "N", "N" for anything else.
QString ZuvelToggledCheckText(const QString& text);

class TZuvelDBGrid : public QTableView {
    Q_OBJECT
public:
    using TDrawColumnCellEvent = std::function<void(TZuvelDBGrid& Sender, const QRect& Rect, int DataCol,
                                                    zv::TField* Column, const TGridDrawState& State)>;
    using TKeyPressEvent = std::function<void(TZuvelDBGrid& Sender, int& Key)>;

    explicit TZuvelDBGrid(QWidget* parent = nullptr);
    ~TZuvelDBGrid() override;

    zv::TDataSource* DataSource() const { return m_dataSource; }
    // Shows the data source's dataset (nullptr: nothing).
    void SetDataSource(zv::TDataSource* source);
    zv::TClientDataSet* DataSet() const;
    zv::TDataSetModel* DataModel() const { return m_model.get(); }

    bool ZuvelDrawColumnCell = true;
    TDrawColumnCellEvent OnZuvelDrawColumnCell;
    // Column at or after which Enter in an inserted row posts it and appends the next; -1: the
    // last column.
    std::int16_t ZuvelEndColumn = -1;
    TKeyPressEvent OnZuvelKeyPress;
    // Field names separated by ";" whose "Y" and "N" are check boxes.
    QString ZuvelCheckFieldList;
    // The grid lets the user change the data (the platform's editing option and read-only flag).
    bool ReadOnly = false;

    // The list, upper-cased and followed by ";", contains the upper-cased name followed by ";".
    bool IsCheckField(const QString& fieldName) const;
    // The field of the current column, else nullptr.
    zv::TField* SelectedField() const;
    int SelectedIndex() const;
    void SetSelectedIndex(int column);
    // Marks every record of the dataset selected.
    void SelectAll();
    // Records marked selected (record numbers from 1, ascending).
    QList<int> SelectedRows() const;
    // Posts and appends as Enter does (for keys arriving through an in-place editor too).
    void HandleEnter();
    // Toggles the check field of the column in the current record, as a click does.
    void CheckFieldClick(int column);
    // The editor of a column may show (never on a check field).
    bool CanEditShow(int column) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class TZuvelGridDelegate;
    void followDataSet(int row);
    void paintCell(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected,
                   bool focused) const;

    std::unique_ptr<zv::TDataSetModel> m_model;
    zv::TDataSource* m_dataSource = nullptr;
    bool m_following = false;
    int m_column = 0;
};
