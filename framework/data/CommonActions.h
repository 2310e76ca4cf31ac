#pragma once
// The standard edit and dataset actions both data modules hold, with the calculator and the
// calendar, made and listed in one place.

#include "platform/widgets/StdActns.h"

#include <QAction>
#include <QKeySequence>
#include <initializer_list>

class TCommonActions {
public:
    TEditCopy* alEditCopy = nullptr;
    TEditCut* alEditCut = nullptr;
    TEditDelete* alEditDelete = nullptr;
    TEditPaste* alEditPaste = nullptr;
    TEditSelectAll* alEditSelectAll = nullptr;
    TEditUndo* alEditUndo = nullptr;
    TDataSetDelete* alDataSetDelete = nullptr;
    TDataSetEdit* alDataSetEdit = nullptr;
    TDataSetInsert* alDataSetInsert = nullptr;
    QAction* alCalculator = nullptr;
    QAction* alCalendar = nullptr;

protected:
    // Makes the actions (owned by owner) and lists them: the edit and dataset ones, then the
    // module's own (between), then the calculator and the calendar, which have no handler and
    // show disabled.
    void CreateCommonActions(QObject* owner, TActionList& list, const QKeySequence& selectAllKey,
                             std::initializer_list<TActionDef> between = {});
};
