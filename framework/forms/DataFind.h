#pragma once
// TdmZuvelFind: the search data module that both programs create at start-up: image lists and an
// action list of standard edit and dataset actions. It has no code of its own.

#include "framework/data/CommonActions.h"
#include "framework/data/ZuvelImL.h"
#include "platform/widgets/StdActns.h"

#include <QAction>
#include <QObject>

class TdmZuvelFind : public QObject, public TCommonActions {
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

    // The standard actions: TCommonActions.
};

extern TdmZuvelFind* dmZuvelFind;
