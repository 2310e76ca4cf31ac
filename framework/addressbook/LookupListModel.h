#pragma once
// What the lookup-list editor shows and does, without a window: the items, the current item, the
// selection, the edit's text and the button states.

#include "platform/sql/SqlConnection.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

class TLookupListModel {
public:
    struct TButtons {
        bool DeleteItem = false;
        bool MoveUp = false;
        bool MoveDown = false;
        QString Status; // status panel 0: "<count>:   <position>"
    };

    std::int32_t LookupType = 0;
    QStringList Items;
    int Current = -1;
    QSet<int> Selected;
    QString EditText;

    // LoadList: the stored list of the type; the first item current and in the edit.
    void LoadList(zv::TSQLConnection& Conn, std::int32_t Type);
    TButtons SetButton() const;

    void Click(int index); // lbLookupClick
    void EditEnter();      // edLookupItemEnter: "<NEW>" is emptied
    void EditExit();       // edLookupItemExit: the edit's text replaces the current item
    void NewItem();        // bbNewItemClick
    void DeleteItem();     // bbDeleteItemClick
    void MoveUp();         // bbMoveUpClick
    void MoveDown();       // bbMoveDownClick
    void Sort();           // btSortClick
    void Standard();       // btStandardClick: the standard list of Lookup.ini
    // bbOkClick: stores the list; on a failure the error is shown, nothing is stored and the
    // result is false (the editor stays open with the operator's rows).
    bool Save(zv::TSQLConnection& Conn);

private:
    void selectOnly(int index);
};
