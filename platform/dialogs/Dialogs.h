#pragma once
// Modal message boxes and modal dialogs of the original platform.
//
// Every message box goes through one sink (kind, caption, text, buttons → answer): the program's
// sink shows a QMessageBox, tests install a recording sink. Every other modal dialog (open and
// save file, print, printer set-up, input query, any other dialog a form shows modally) goes
// through one hook that tests can answer without a window.

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QDialog;
class QWidget;

namespace zv {

// ---- message boxes ----

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// One button of a message box; the order below is the order in which they are shown.
enum class TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};

// A set of buttons: {mbYes, mbNo}, mbYes | mbNo, mbYesNo.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn b) : m_bits(static_cast<unsigned>(b)) {}
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> list) {
        for (TMsgDlgBtn b : list)
            m_bits |= static_cast<unsigned>(b);
    }
    constexpr bool contains(TMsgDlgBtn b) const { return (m_bits & static_cast<unsigned>(b)) != 0; }
    constexpr bool empty() const { return m_bits == 0; }
    constexpr unsigned bits() const { return m_bits; }
    constexpr TMsgDlgButtons operator|(TMsgDlgButtons o) const { return FromBits(m_bits | o.m_bits); }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;
    static constexpr TMsgDlgButtons FromBits(unsigned bits) {
        TMsgDlgButtons r;
        r.m_bits = bits;
        return r;
    }
    // The buttons in display order.
    QList<TMsgDlgBtn> toList() const;

private:
    unsigned m_bits = 0;
};
constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b) {
    return TMsgDlgButtons(a) | TMsgDlgButtons(b);
}

inline constexpr TMsgDlgBtn mbYes = TMsgDlgBtn::mbYes;
inline constexpr TMsgDlgBtn mbNo = TMsgDlgBtn::mbNo;
inline constexpr TMsgDlgBtn mbOK = TMsgDlgBtn::mbOK;
inline constexpr TMsgDlgBtn mbCancel = TMsgDlgBtn::mbCancel;
inline constexpr TMsgDlgBtn mbAbort = TMsgDlgBtn::mbAbort;
inline constexpr TMsgDlgBtn mbRetry = TMsgDlgBtn::mbRetry;
inline constexpr TMsgDlgBtn mbIgnore = TMsgDlgBtn::mbIgnore;
inline constexpr TMsgDlgBtn mbAll = TMsgDlgBtn::mbAll;
inline constexpr TMsgDlgBtn mbNoToAll = TMsgDlgBtn::mbNoToAll;
inline constexpr TMsgDlgBtn mbYesToAll = TMsgDlgBtn::mbYesToAll;
inline constexpr TMsgDlgBtn mbHelp = TMsgDlgBtn::mbHelp;
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Result of a modal box or dialog, with the platform's values.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

// The result a button gives (mrNone for mbHelp, which does not close the box).
TModalResult ModalResultOf(TMsgDlgBtn button);

struct MessageRequest {
    TMsgDlgType kind = mtCustom;
    QString caption;
    QString text;
    TMsgDlgButtons buttons;
    int helpCtx = 0;
};

// Where message boxes go. Answer with the modal result of the chosen button.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual TModalResult ShowMessageBox(const MessageRequest& request) = 0;
};

// Installs a sink (not owned; nullptr: the QMessageBox sink) and returns the one it replaces
// (nullptr when that was the QMessageBox sink).
TMessageSink* SetMessageSink(TMessageSink* sink);
TMessageSink& MessageSink();

// The message box of the given kind; the caption is the kind's ("Warning", "Error",
// "Information", "Confirm"; the application's title for mtCustom). Safe from any thread: the
// box is shown on the main thread.
TModalResult MessageDlg(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons, int helpCtx = 0);
// A box with the application's title, no icon and an OK button.
void ShowMessage(const QString& msg);

// ---- other modal dialogs ----

enum class DialogKind { OpenFile, SaveFile, Print, PrinterSetup, InputQuery, Custom };

// A filter "Text files|*.txt|All files|*.*" as Qt writes it: "Text files (*.txt);;All files (*.*)".
// A name that already shows its patterns ("PDF (*.pdf)|*.pdf") shows them once.
QString QtFileFilter(const QString& filter);

struct DialogRequest {
    DialogKind kind = DialogKind::Custom;
    QString title;
    QWidget* parent = nullptr;
    // OpenFile, SaveFile: preset name, folder, filter as "Text files|*.txt|All files|*.*",
    // default extension without the dot (added to a chosen name that has none).
    QString fileName;
    QString initialDir;
    QString filter;
    QString defaultExt;
    // Print, PrinterSetup: preset printer, copies and page range (0: no range).
    QString printerName;
    int copies = 1;
    bool collate = false;
    int fromPage = 0;
    int toPage = 0;
    int minPage = 0;
    int maxPage = 0;
    // InputQuery: one prompt per field with its preset value.
    QStringList prompts;
    QStringList values;
    // Custom: the dialog to run (its objectName tells tests which one it is).
    QDialog* dialog = nullptr;
};

struct DialogAnswer {
    // mrOk when confirmed, mrCancel when cancelled; a custom dialog's own result.
    TModalResult result = mrCancel;
    QString fileName;
    QString printerName;
    int copies = 1;
    bool collate = false;
    int fromPage = 0;
    int toPage = 0;
    QStringList values;
    bool confirmed() const { return result == mrOk; }
};

using DialogHook = std::function<DialogAnswer(const DialogRequest&)>;

// Installs a hook (an empty one: the Qt dialogs) and returns the one it replaces.
DialogHook SetDialogHook(DialogHook hook);
// Runs the dialog through the hook.
DialogAnswer ExecDialog(const DialogRequest& request);
// Runs a form modally through the hook (default: exec()); a rejected dialog gives mrCancel,
// any other exec() result is returned as it is (done(mrYes) gives mrYes).
TModalResult ShowModalDialog(QDialog& dialog);
// One-field input query: true and the value when confirmed.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

} // namespace zv
