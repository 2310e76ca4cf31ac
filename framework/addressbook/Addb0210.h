#pragma once
// TfmAddb0210: the address-book search over ADDRBOOK joined with its business type and contact
// state, searched by one of seven columns.

#include "framework/addressbook/LinkProg.h"
#include "framework/forms/FindKey.h"

class TfmAddb0210 : public TfmFindKey {
    Q_OBJECT
public:
    explicit TfmAddb0210(QWidget* owner = nullptr);
    ~TfmAddb0210() override;

    // The column of a choice of rgWhichField or rgOrderKey; ADDB_COMPANY for any other index.
    static QString SearchColumn(int index);

    // The list Params points at while the form runs modeless (the caller's is never kept).
    QStringList OwnParams;
    // Receives Found and the result line when the form closes.
    TLaunchResult OnClose;

    // The first show runs the first search (once; it returns no rows).
    void FormShow() override;
    void bbFindNowClick() override;
    // Params receives the ADDB_KEY of the current row; the close action becomes CloseMode.
    void FormClose() override;
    void done(int result) override;

private:
    // Shows only the result columns that have a caption.
    void showCaptionedColumns();
    bool m_inDone = false;
};
