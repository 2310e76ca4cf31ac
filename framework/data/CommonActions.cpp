/*
 * Builds the edit and dataset actions shared by the data modules and lists them in a fixed order.
 * The module's own actions go between the common ones and the calculator and calendar.
 */
#include "framework/data/CommonActions.h"

#include "framework/data/ZuvelImL.h"

void TCommonActions::CreateCommonActions(QObject* owner, TActionList& list, const QKeySequence& selectAllKey,
                                         std::initializer_list<TActionDef> between) {
    // Every action has owner as its QObject parent, so destroying owner destroys them; the fields
    // keep plain pointers.
    alEditCopy = new TEditCopy(owner);
    alEditCut = new TEditCut(owner);
    alEditDelete = new TEditDelete(owner);
    alEditPaste = new TEditPaste(owner);
    alEditSelectAll = new TEditSelectAll(owner);
    alEditUndo = new TEditUndo(owner);
    alDataSetDelete = new TDataSetDelete(owner);
    alDataSetEdit = new TDataSetEdit(owner);
    alDataSetInsert = new TDataSetInsert(owner);
    alCalculator = new QAction(owner);
    alCalendar = new QAction(owner);
    // The calculator and calendar are disabled before they are listed.
    for (QAction* a : {alCalculator, alCalendar})
        a->setEnabled(false);

    // Each entry gives the action, its object name, a category, a Thai caption, a further text
    // that may be empty, an image index or -1, and a shortcut.
    AddActions(list, {
                         {alEditCopy, "alEditCopy", u"Edit", u"&คัดลอก", u"Copy", ZuvelImage::Copy,
                          QKeySequence(Qt::CTRL | Qt::Key_C)},
                         {alEditCut, "alEditCut", u"Edit", u"&ตัด", u"Cut", ZuvelImage::Cut,
                          QKeySequence(Qt::CTRL | Qt::Key_X)},
                         {alEditDelete, "alEditDelete", u"Edit", u"ล&บ", u"", ZuvelImage::EditDelete,
                          QKeySequence()},
                         {alEditPaste, "alEditPaste", u"Edit", u"&วาง", u"Paste", ZuvelImage::Paste,
                          QKeySequence(Qt::CTRL | Qt::Key_V)},
                         {alEditSelectAll, "alEditSelectAll", u"Edit", u"แ&ถบสีทั้งหมด", u"", -1, selectAllKey},
                         {alEditUndo, "alEditUndo", u"Edit", u"เลิกทำ", u"", ZuvelImage::Undo,
                          QKeySequence(Qt::ALT | Qt::Key_Backspace)},
                         {alDataSetDelete, "alDataSetDelete", u"Dataset", u"ลบรายการ", u"Delete",
                          ZuvelImage::RecordDelete, QKeySequence()},
                         {alDataSetEdit, "alDataSetEdit", u"Dataset", u"แก้ไขรายการ", u"Edit",
                          ZuvelImage::RecordEdit, QKeySequence()},
                         {alDataSetInsert, "alDataSetInsert", u"Dataset", u"เพิ่มเติมรายการ", u"Insert",
                          ZuvelImage::RecordNew, QKeySequence()},
                     });
    // The module's own actions go after the common ones and before the calculator and calendar; an
    // empty list adds none.
    AddActions(list, between);
    AddActions(list, {
                         {alCalculator, "alCalculator", u"", u"เครื่องคิดเลข", u"", -1, QKeySequence()},
                         {alCalendar, "alCalendar", u"", u"ปฎิทิน", u"", -1, QKeySequence()},
                     });
}
