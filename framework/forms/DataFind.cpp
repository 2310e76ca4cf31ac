/*
 * Builds the search data module: six named TZuvelImageList objects and an action list that uses
 * ZuvelImageList, then the common actions through CreateCommonActions with Ctrl+A. The first
 * instance registers itself as dmZuvelFind and clears that pointer when it is destroyed.
 */
#include "framework/forms/DataFind.h"

#include <QKeySequence>

TdmZuvelFind* dmZuvelFind = nullptr;

TdmZuvelFind::TdmZuvelFind(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmZuvelFind"));
    // Only the first instance is registered, so a later one leaves the global pointing at the
    // earlier module.
    if (!dmZuvelFind)
        dmZuvelFind = this;
    auto images = [this](const char* name) {
        auto* list = new TZuvelImageList(this);
        list->setObjectName(QString::fromLatin1(name));
        return list;
    };
    Zuvel32x32 = images("Zuvel32x32");
    Zuvel24x24N = images("Zuvel24x24N");
    Zuvel24x24H = images("Zuvel24x24H");
    Zuvel24x24D = images("Zuvel24x24D");
    ZuvelImageList = images("ZuvelImageList");
    ZuvelModule24x24 = images("ZuvelModule24x24");
    ZuvelActionList = new TActionList(this);
    ZuvelActionList->setObjectName(QStringLiteral("ZuvelActionList"));
    ZuvelActionList->SetImages(ZuvelImageList);

    CreateCommonActions(this, *ZuvelActionList, QKeySequence(Qt::CTRL | Qt::Key_A));
}

TdmZuvelFind::~TdmZuvelFind() {
    if (dmZuvelFind == this)
        dmZuvelFind = nullptr;
}
