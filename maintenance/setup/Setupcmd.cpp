/*
 * Runs the numbered steps of one setup command from a command ini inside a progress window,
 * choosing what each step does by the extension of its file name. SQL steps run as scripts, with
 * optional translate and repeat files resolved against the ini, and CDS steps load a data file. A
 * step that fails sets the result to false, but later steps still run. The two exceptions are an
 * exception from a CDS load, which ends the command at once, and the operator aborting, which
 * stops the loop.
 */
#include "maintenance/setup/Setupcmd.h"

#include "maintenance/setup/CommandIni.h"
#include "maintenance/setup/ExecSQLF.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QFileInfo>

using namespace zv;

bool ExecSetupCommand(QWidget* Owner, TSQLConnection& Conn, const QString& Prefix, const QString& CommandIni,
                      const QString& Command, const QString& Caption, bool OnlyNewDatabase, bool ShowErrors) {
    const TCommandIni ini(CommandIni);
    // If either ExistTableBySQL check on USERTAB succeeds, nothing runs and the window is never
    // shown.
    if (OnlyNewDatabase &&
        (ExistTableBySQL(Conn, QStringLiteral("USERTAB"), QStringLiteral("USER_KEY")) ||
         ExistTableBySQL(Conn, QStringLiteral("USERTAB"), QStringLiteral("USER_POSITION"))))
        return false;
    bool result = true;
    TfmExecSQLFile window(Owner);
    window.PutFormCaption(Caption);
    window.Show();
    const int maxStep = ini.MaxStep(Prefix, Command);
    // Steps are numbered from 1, and Aborted is tested before each one, so an abort during a step
    // skips every later step.
    for (int n = 1; n <= maxStep && !window.Aborted(); ++n) {
        const TSetupStep step = ini.Step(Prefix, Command, n);
        window.PutLabel(BaseLanguage == 0 ? step.ThaiLabel : step.EngLabel);
        // A step without a file only shows its label.
        if (step.FileName.isEmpty())
            continue;
        const QString file = ini.StepFile(ZuvelAliasTradeName, step.FileName);
        // The extension comes from the name written in the ini, not from the resolved path:
        // "init.sql" gives "SQL". Any extension other than SQL or CDS is skipped without a
        // message.
        const QString ext = QFileInfo(step.FileName).suffix().toUpper();
        if (ext == QStringLiteral("SQL")) {
            if (file.isEmpty()) {
                MessageDlg(Format(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (%s)"), {step.FileName}), mtError, mbOK);
                result = false;
                continue;
            }
            // Field4 and Field5 name the translate and repeat files. An empty field passes an
            // empty string, meaning no such file.
            const QString translate = step.Field4.isEmpty() ? QString() : ini.RelativeFile(step.Field4);
            const QString repeat = step.Field5.isEmpty() ? QString() : ini.RelativeFile(step.Field5);
            // A field that names a file which does not resolve fails the step. The message shows
            // both fields joined by a blank.
            if ((!step.Field4.isEmpty() && translate.isEmpty()) ||
                (!step.Field5.isEmpty() && repeat.isEmpty())) {
                MessageDlg(Format(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (%s)"),
                                  {QString(step.Field4 + u' ' + step.Field5)}),
                           mtError, mbOK);
                result = false;
                continue;
            }
            try {
                if (!window.ExecSQLFile(Conn, ZuvelAliasTradeName, {}, translate, repeat, file, ShowErrors))
                    result = false;
            } catch (const std::exception& e) {
                MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
                result = false;
            }
        } else if (ext == QStringLiteral("CDS")) {
            try {
                if (!window.LoadCdsFile(Conn, ZuvelAliasTradeName, {}, step.Field4, step.Field5, file))
                    result = false;
            } catch (const std::exception& e) {
                // The table was rolled back; the command ends here.
                MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
                return false;
            }
        }
    }
    // An abort during the last step still makes the command fail.
    if (window.Aborted())
        result = false;
    return result;
}
