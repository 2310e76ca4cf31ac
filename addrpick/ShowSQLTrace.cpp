/*
 * Diagnostic window that, on request, attaches a SQL monitor to dmZuvel's connection and copies
 * the collected trace into the memo, clearing the monitor's list each time. The monitor is stopped
 * on close and again on destruction, and the window deletes itself when closed.
 */
#include "addrpick/ShowSQLTrace.h"

#include "framework/data/DataM.h"
#include "ui_ShowSQLTrace.h"

#include <QCloseEvent>

TfmShowSQLTrace* fmShowSQLTrace = nullptr;

TfmShowSQLTrace::TfmShowSQLTrace(QWidget* owner)
    : QWidget(owner), ui(std::make_unique<Ui::TfmShowSQLTrace>()) {
    ui->setupUi(this);
    // A separate top-level window, although it is created with the main form as its parent.
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->btStartTrace, &QPushButton::clicked, this, &TfmShowSQLTrace::btStartTraceClick);
    connect(ui->btGetTrace, &QPushButton::clicked, this, &TfmShowSQLTrace::btGetTraceClick);
    if (!fmShowSQLTrace)
        fmShowSQLTrace = this;
}

TfmShowSQLTrace::~TfmShowSQLTrace() {
    SQLMonitor1.SetActive(false);
    if (fmShowSQLTrace == this)
        fmShowSQLTrace = nullptr;
}

void TfmShowSQLTrace::btStartTraceClick() {
    // With no data module, the monitor is given no connection.
    SQLMonitor1.SetSQLConnection(dmZuvel ? &dmZuvel->ZuvelConnection : nullptr);
    SQLMonitor1.SetActive(true);
}

void TfmShowSQLTrace::btGetTraceClick() {
    ui->Memo1->setPlainText(SQLMonitor1.TraceList().join(u'\n'));
    // Clearing after each copy means each press shows only the statements since the previous
    // press.
    SQLMonitor1.ClearTraceList();
}

QStringList TfmShowSQLTrace::MemoLines() const {
    const QString text = ui->Memo1->toPlainText();
    // An empty memo gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

void TfmShowSQLTrace::closeEvent(QCloseEvent* event) {
    SQLMonitor1.SetActive(false);
    QWidget::closeEvent(event);
}
