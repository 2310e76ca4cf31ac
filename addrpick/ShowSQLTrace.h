#pragma once
// TfmShowSQLTrace: a diagnostic window collecting the statements of the shared connection.

#include "platform/sql/SqlMonitor.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfmShowSQLTrace;
}

class TfmShowSQLTrace : public QWidget {
    Q_OBJECT
public:
    explicit TfmShowSQLTrace(QWidget* owner = nullptr);
    ~TfmShowSQLTrace() override;

    zv::TSQLMonitor SQLMonitor1; // inactive at creation

    // Attaches the monitor to the connection of dmZuvel and activates it.
    void btStartTraceClick();
    // The memo shows the collected lines; the monitor's list is cleared.
    void btGetTraceClick();
    QStringList MemoLines() const;

protected:
    // FormClose: the monitor stops; the window is destroyed.
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TfmShowSQLTrace> ui;
};

// Created hidden at start-up by the picker; nullptr before and after.
extern TfmShowSQLTrace* fmShowSQLTrace;
