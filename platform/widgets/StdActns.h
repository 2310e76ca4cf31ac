#pragma once
// Standard actions of the class library: an action list with categories and image positions,
// edit actions that work on the focused edit control, and dataset actions that work on the
// dataset of a data source.

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <initializer_list>

namespace zv {
class TDataSource;
class TClientDataSet;
} // namespace zv

// Where an action list takes its icons from (the program's image list).
class TImageSource {
public:
    virtual ~TImageSource() = default;
    // The icon at the position; a null icon for a position the source does not hold.
    virtual QIcon GetIcon(int index) const = 0;
};

// Holds actions (as children) with their categories and image positions. The image list, when
// given, supplies each action's icon.
class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* owner = nullptr);
    ~TActionList() override;

    TImageSource* Images() const { return m_images; }
    void SetImages(TImageSource* images);

    // Takes the action as a child and sets its category and image (-1: none).
    void AddAction(QAction* action, const QString& category, int imageIndex);
    QList<QAction*> Actions() const { return m_actions; }
    int ActionCount() const { return static_cast<int>(m_actions.size()); }
    // The action of that objectName, else nullptr.
    QAction* FindAction(const QString& name) const;

private:
    QList<QAction*> m_actions;
    TImageSource* m_images = nullptr;
};

// One action of a list as a data module declares it: name, category, caption, hint (tool tip and
// status text), image position and shortcut.
struct TActionDef {
    QAction* action;
    const char* name;
    const char16_t* category;
    const char16_t* caption;
    const char16_t* hint;
    int image;
    QKeySequence shortcut;
};
// Names and labels each action and adds it to the list.
void AddActions(TActionList& list, std::initializer_list<TActionDef> defs);

// The category and image position stored on an action by TActionList ("" and -1 when unset).
QString ActionCategory(const QAction* action);
int ActionImageIndex(const QAction* action);

// An action whose target is the focused edit control (QLineEdit, QTextEdit, QPlainTextEdit, the
// line edit of an editable combo box). Triggering runs ExecuteTarget on it. The enabled state
// follows the focused edit and the clipboard.
class TEditAction : public QAction {
    Q_OBJECT
public:
    explicit TEditAction(QObject* parent = nullptr);
    ~TEditAction() override;

    // The focused edit control, else nullptr.
    static QWidget* FocusedEdit();
    // The action applies to the widget (an edit control by default).
    virtual bool HandlesTarget(QWidget* target) const;
    // Sets the enabled state for the target.
    virtual void UpdateTarget(QWidget* target);
    virtual void ExecuteTarget(QWidget* target);
    // Enables the action for the focused edit control (disabled without one).
    void UpdateAction();
    // Runs the action on the focused edit control; false when there is none it applies to.
    bool ExecuteAction();

private:
    // Follows the focused edit's text, selection and undo state, and the clipboard.
    void WatchFocusedEdit();
    QList<QMetaObject::Connection> m_watch;
};

class TEditCopy : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

class TEditCut : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

class TEditPaste : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

// Removes the selected text.
class TEditDelete : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

class TEditSelectAll : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

class TEditUndo : public TEditAction {
    Q_OBJECT
public:
    using TEditAction::TEditAction;
    void UpdateTarget(QWidget* target) override;
    void ExecuteTarget(QWidget* target) override;
};

// An action on the dataset of its data source.
class TDataSetAction : public QAction {
    Q_OBJECT
public:
    explicit TDataSetAction(QObject* parent = nullptr);
    ~TDataSetAction() override;

    zv::TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(zv::TDataSource* source);
    // The data source's dataset, else nullptr.
    zv::TClientDataSet* DataSet() const;
    virtual void UpdateTarget(zv::TClientDataSet* dataSet);
    virtual void ExecuteTarget(zv::TClientDataSet& dataSet) = 0;
    void UpdateAction() { UpdateTarget(DataSet()); }
    // False when there is no dataset.
    bool ExecuteAction();

private:
    zv::TDataSource* m_dataSource = nullptr;
};

class TDataSetDelete : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
};

class TDataSetEdit : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
};

class TDataSetInsert : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;
    void UpdateTarget(zv::TClientDataSet* dataSet) override;
    void ExecuteTarget(zv::TClientDataSet& dataSet) override;
};
