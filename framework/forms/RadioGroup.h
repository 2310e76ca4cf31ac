#pragma once
// TRadioGroup: a captioned group of radio buttons built from a list of items, in columns, with
// one selected item (-1: none).

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    ~TRadioGroup() override;

    QStringList Items() const { return m_items; }
    // Replaces the buttons; nothing is selected afterwards.
    void SetItems(const QStringList& items);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    int ItemIndex() const;
    // Selects the item; an index outside the items selects none.
    void SetItemIndex(int index);
    // Height a line of the text needs in the font, the Thai marks above and below included.
    static int TextHeight(const QFont& font, const QString& text);

Q_SIGNALS:
    void itemIndexChanged(int index);

private:
    void rebuild();
    QStringList m_items;
    int m_columns = 1;
    QButtonGroup m_group;
};
