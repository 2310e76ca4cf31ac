#pragma once
// Edit actions of the shared action list: retype the focused edit's text in the other keyboard
// layout, empty the clipboard, show the clipboard's text.

#include "platform/widgets/StdActns.h"

// Applies while the focused edit has a selection; replaces its whole text by the retyped text.
class TEditToggle : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

// Applies while the clipboard holds text; empties it.
class TEditClear : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

// Applies while the clipboard holds text; shows it in an information box.
class TEditView : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};
