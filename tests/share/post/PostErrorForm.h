#pragma once
// The post-error form as the reconcile tests meet it in the dialog hook.

#include "platform/dialogs/Dialogs.h"
#include "share/PostError.h"

#include <QLabel>
#include <QString>
#include <gtest/gtest.h>

// The form the request opened, shown, with its caption (naming the dataset) and update kind
// checked; null, as a test failure, when the request holds another dialog.
inline TPostErrorForm* shownPostErrorForm(const zv::DialogRequest& request, const QString& dataSetName,
                                          const QString& updateKind) {
    auto* form = qobject_cast<TPostErrorForm*>(request.dialog);
    EXPECT_NE(form, nullptr);
    if (!form)
        return nullptr;
    form->show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Update Error - ") + dataSetName);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("lbUpdateTypeText"))->text(), updateKind);
    return form;
}
