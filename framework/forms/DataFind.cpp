#include "framework/forms/DataFind.h"

#include <QKeySequence>

TdmZuvelFind* dmZuvelFind = nullptr;

TdmZuvelFind::TdmZuvelFind(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmZuvelFind"));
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

    alEditCopy = new TEditCopy(this);
    alEditCut = new TEditCut(this);
    alEditDelete = new TEditDelete(this);
    alEditPaste = new TEditPaste(this);
    alEditSelectAll = new TEditSelectAll(this);
    alEditUndo = new TEditUndo(this);
    alDataSetDelete = new TDataSetDelete(this);
    alDataSetEdit = new TDataSetEdit(this);
    alDataSetInsert = new TDataSetInsert(this);
    alCalculator = new QAction(this);
    alCalendar = new QAction(this);
    alCalculator->setEnabled(false);
    alCalendar->setEnabled(false);

    AddActions(
        *ZuvelActionList,
        {
            {alEditCopy, "alEditCopy", u"Edit", u"&คัดลอก", u"Copy", ZuvelImage::Copy,
             QKeySequence(Qt::CTRL | Qt::Key_C)},
            {alEditCut, "alEditCut", u"Edit", u"&ตัด", u"Cut", ZuvelImage::Cut,
             QKeySequence(Qt::CTRL | Qt::Key_X)},
            {alEditDelete, "alEditDelete", u"Edit", u"ล&บ", u"", ZuvelImage::EditDelete, QKeySequence()},
            {alEditPaste, "alEditPaste", u"Edit", u"&วาง", u"Paste", ZuvelImage::Paste,
             QKeySequence(Qt::CTRL | Qt::Key_V)},
            {alEditSelectAll, "alEditSelectAll", u"Edit", u"แ&ถบสีทั้งหมด", u"", -1,
             QKeySequence(Qt::CTRL | Qt::Key_A)},
            {alEditUndo, "alEditUndo", u"Edit", u"เลิกทำ", u"", ZuvelImage::Undo,
             QKeySequence(Qt::ALT | Qt::Key_Backspace)},
            {alDataSetDelete, "alDataSetDelete", u"Dataset", u"ลบรายการ", u"Delete", ZuvelImage::RecordDelete,
             QKeySequence()},
            {alDataSetEdit, "alDataSetEdit", u"Dataset", u"แก้ไขรายการ", u"Edit", ZuvelImage::RecordEdit,
             QKeySequence()},
            {alDataSetInsert, "alDataSetInsert", u"Dataset", u"เพิ่มเติมรายการ", u"Insert",
             ZuvelImage::RecordNew, QKeySequence()},
            {alCalculator, "alCalculator", u"", u"เครื่องคิดเลข", u"", -1, QKeySequence()},
            {alCalendar, "alCalendar", u"", u"ปฎิทิน", u"", -1, QKeySequence()},
        });
}

TdmZuvelFind::~TdmZuvelFind() {
    if (dmZuvelFind == this)
        dmZuvelFind = nullptr;
}
