/*
 * Implements the address-book search dialog. The constructor fills the two column choices, hides
 * the scope page and loads the saved settings for ADDRBOOK. Each search builds SQL in SQLLines
 * from the joined tables, the chosen column's condition, the caller's Params lines and the order
 * clause. It then opens SearchData, narrows it by words and shows only the captioned columns.
 * FormClose puts the current row's ADDB_KEY into Params, and done hands Found and Params to
 * OnClose once per close.
 */
#include "framework/addressbook/Addb0210.h"

#include "controls/ZuvelGrd.h"
#include "framework/addressbook/ZDbLabel.h"
#include "framework/forms/RadioGroup.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"
#include "share/ZString.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>

namespace {

// Lists the search and order columns by choice position. The items of rgWhichField and rgOrderKey
// must stay in this order, because SearchColumn indexes this array directly.
const char* const kColumns[] = {"ADDB_COMPANY", "ADDB_PHONE",   "ADDB_SEARCH", "ADDB_BRANCH",
                                "ADDB_FAX",     "ADDB_WEBSITE", "ADDB_TAX_ID"};

struct TCaption {
    const char* field;
    const char16_t* caption;
};
// Field captions for the result grid; showCaptionedColumns hides any column whose field is not
// listed here.
const TCaption kCaptions[] = {
    {"ADDB_COMPANY", u"ชื่อกิจการ"}, {"ADDB_BRANCH", u"สาขา"},       {"ADDB_TAX_ID", u"เลขผู้เสียภาษี"},
    {"ADDB_ADDB_1", u"ที่อยู่ 1"},    {"ADDB_ADDB_2", u"ที่อยู่ 2"},      {"ADDB_ADDB_3", u"ที่อยู่ 3"},
    {"ADDB_PROVINCE", u"จังหวัด"},  {"ADDB_SEARCH", u"ข้อความค้นหา"}, {"ADDB_PHONE", u"โทรศัพท์"},
    {"ADDB_FAX", u"แฟ็กซ์"},        {"ADDB_WEBSITE", u"ชื่อโฮมเพจ"},  {"BT_NAME", u"ประเภทธุรกิจ"},
    {"STA_NAME", u"การติดต่อ"},
};

// The SQL-wait cursor for the life of the object.
class TWaitCursor {
public:
    // The cursor is restored in the destructor, so the busy cursor ends even when the search
    // throws.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TfmAddb0210::TfmAddb0210(QWidget* owner) : TfmFindKey(owner) {
    setObjectName(QStringLiteral("fmAddb0210"));
    setWindowTitle(QStringLiteral("หาแฟ้มที่อยู่"));
    // Seven choices, one per kColumns entry and in its order.
    rgWhichField->SetItems({QStringLiteral("ชื่อบริษัท"), QStringLiteral("โทรศัพท์"), QStringLiteral("ข้อความค้นหา"),
                            QStringLiteral("สาขา"), QStringLiteral("แฟ็กซ์"), QStringLiteral("ชื่อโฮมเพจ"),
                            QStringLiteral("เลขผู้เสียภาษี")});
    rgWhichField->SetColumns(2);
    // Index 1, which SearchColumn maps to ADDB_PHONE, is the starting choice for both search and
    // order.
    rgWhichField->SetItemIndex(1);
    rgOrderKey->SetItems({QStringLiteral("ชื่อบริษัท"), QStringLiteral("หมายเลขโทรศัพท์"),
                          QStringLiteral("ข้อความค้นหา"), QStringLiteral("สาขา"), QStringLiteral("หมายเลขแฟ็กซ์"),
                          QStringLiteral("ชื่อโฮมเพจ"), QStringLiteral("เลขผู้เสียภาษี")});
    rgOrderKey->SetColumns(2);
    rgOrderKey->SetItemIndex(1);
    pcSearchText->setTabVisible(pcSearchText->indexOf(tsScope), false);
    // The buttons at the right stand clear of the dialog's edge.
    if (QLayout* panel = Panel1->layout())
        panel->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                  style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    LoadSettings(QStringLiteral("ADDRBOOK"));
}

TfmAddb0210::~TfmAddb0210() = default;

// Example: 3 gives ADDB_BRANCH, while -1 or 7 give ADDB_COMPANY.
QString TfmAddb0210::SearchColumn(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kColumns)))
        index = 0;
    return QString::fromLatin1(kColumns[index]);
}

void TfmAddb0210::FormShow() {
    // Read before the base FormShow runs, so the check sees the state this show started with.
    const bool first = FirstShow;
    TfmFindKey::FormShow();
    if (first)
        bbFindNowClick();
}

void TfmAddb0210::bbFindNowClick() {
    TfmFindKey::bbFindNowClick();
    TWaitCursor wait;
    const QString column = SearchColumn(rgWhichField->ItemIndex());
    SQLLines.clear();
    // Entries without a business type or contact state are not found (inner join).
    SQLLines << QStringLiteral("SELECT * FROM ADDRBOOK, BUSINESSTYPE, CONTACTSTATUS")
             << QStringLiteral("WHERE (ADDB_BT = BT_KEY)") << QStringLiteral("AND (ADDB_STA  = STA_KEY)");
    // The first search asks only for ADDB_KEY = -1 and skips the typed condition; later searches
    // filter on the chosen column.
    if (FirstSearch) {
        SQLLines << QStringLiteral("AND (ADDB_KEY = -1)");
        FirstSearch = false;
    } else {
        const QString condition =
            SQLCompareCmd(column, FirstWord, cbMatchCase->isChecked(), rgMatchPosition->ItemIndex());
        // When SQLCompareCmd returns no condition, the column adds no filter.
        if (!TZuvelString::Empty(condition))
            SQLLines << QStringLiteral("AND") << condition;
    }
    // The caller's extra lines go after the conditions and before ORDER BY.
    if (Params)
        SQLLines << *Params;
    SQLLines << OrderByClause(SearchColumn(rgOrderKey->ItemIndex()), rgOrderSequence->ItemIndex());
    try {
        SearchData.Close();
        TZuvelDbPost::SetDataBaseProvider(SearchData, SearchProvider);
        SearchData.CommandText = SQLLines.join(QStringLiteral("\r\n"));
        SearchData.Open();
        // Narrows the opened rows further on the same column and case setting.
        FilterByWords(SearchData, column, cbMatchCase->isChecked());
        for (const TCaption& c : kCaptions)
            SetFieldLabel(SearchData, QString::fromLatin1(c.field), QString::fromUtf16(c.caption));
        showCaptionedColumns();
        StatusPanel(0)->setText(zv::Format(QStringLiteral("%d รายการ"), {SearchData.RecordCount()}));
    } catch (const zv::Exception& e) {
        // Only zv::Exception is shown here; any other exception leaves the handler.
        zv::MessageDlg(e.Message(), zv::mtError, zv::mbOK);
    }
}

void TfmAddb0210::showCaptionedColumns() {
    // Keys, codes and stamps have no caption and are not shown: the grid starts with the name.
    const zv::TDataSetModel* model = dbgShowSearch->DataModel();
    if (!model)
        return;
    // Fields are matched to kCaptions regardless of case. BT_NAME and STA_NAME come from the
    // joined tables, while ADDB_KEY and the code columns stay hidden.
    for (int column = 0; column < model->columnCount(); ++column) {
        const zv::TField* field = model->FieldAt(column);
        const bool captioned =
            field && std::any_of(std::begin(kCaptions), std::end(kCaptions), [field](const TCaption& c) {
                return field->FieldName().compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0;
            });
        dbgShowSearch->setColumnHidden(column, !captioned);
        // The company column as wide as the names it lists.
        if (field && field->FieldName().compare(QLatin1String("ADDB_COMPANY"), Qt::CaseInsensitive) == 0)
            dbgShowSearch->resizeColumnToContents(column);
    }
}

void TfmAddb0210::FormClose() {
    TfmStandard::FormClose();
    if (Params) {
        Params->clear();
        QString key;
        // Params gets an empty string when no row is current, for example after an empty result.
        if (SearchData.Active() && !SearchData.IsEmpty() && SearchData.RecNo() >= 1)
            key = SearchData.FieldByName(QStringLiteral("ADDB_KEY")).AsString();
        Params->append(key);
    }
    setAttribute(Qt::WA_DeleteOnClose, CloseMode == 2);
}

void TfmAddb0210::done(int result) {
    // m_inDone makes a nested done reach only the base, so OnClose fires once, and only when the
    // form was visible before the close.
    if (m_inDone) {
        TfmFindKey::done(result);
        return;
    }
    m_inDone = true;
    const bool wasVisible = isVisible();
    TfmFindKey::done(result);
    m_inDone = false;
    if (wasVisible && OnClose)
        OnClose(Found, Params ? *Params : QStringList());
}
