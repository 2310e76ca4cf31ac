#pragma once
// TdmZuvelFind: the search data module that both programs create at start-up: image lists and an
// action list of standard edit and dataset actions. It has no code of its own.

#include "framework/data/ZuvelImL.h"
#include "platform/widgets/StdActns.h"

#include <QAction>
#include <QObject>

class TdmZuvelFind : public QObject {
    Q_OBJECT
public:
    // The first instance becomes dmZuvelFind.
    explicit TdmZuvelFind(QObject* owner = nullptr);
    ~TdmZuvelFind() override;

    TZuvelImageList* Zuvel32x32 = nullptr;
    TZuvelImageList* Zuvel24x24N = nullptr;
    TZuvelImageList* Zuvel24x24H = nullptr;
    TZuvelImageList* Zuvel24x24D = nullptr;
    TZuvelImageList* ZuvelImageList = nullptr;
    TZuvelImageList* ZuvelModule24x24 = nullptr;
    TActionList* ZuvelActionList = nullptr;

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
};

extern TdmZuvelFind* dmZuvelFind;
