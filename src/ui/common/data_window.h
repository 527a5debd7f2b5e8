#pragma once
// DataWindow: the one life cycle of the data windows (managers, New, Edit, View and category
// windows; their values are descriptors in data_window_rules.h). A member derives from it,
// builds its own controls in its constructor, and overrides the hooks below; it never repeats
// the life cycle.
//
//     class frmSimpleEdit : public DataWindow {
//     public:
//         explicit frmSimpleEdit(const Services& s) : DataWindow(s, QStringLiteral("frmSimpleEdit")) { ... }
//     protected:
//         void LoadOwn() override { /* combo boxes, record by Id() */ }
//         QWidget* MainTextBox() override { return txtName; }
//     };
//     frmSimpleEdit w(services);
//     w.Open();   // returns when the window has closed
//
// Load, by role:
// - Manager: imgLogo; wheel hook off; beside frmMain by its design width; SetupDialogWindow with
//   the manager height; frameQuery and ListView1 heights by the margins A and B; topmost step
//   when chkTop is ticked; header hook on ListView1; LoadOwn; the run's subWindowOpen on.
// - New, View, category windows: SetupDialogWindow; imgLogo; wheel hook off; beside frmMain;
//   topmost step when chkTop is ticked; LoadOwn; the run's subWindowOpen on.
// - Edit windows with a bar mode: SetupDialogWindow; imgLogo; wheel hook off; the key; in bar
//   mode the bar height and LayoutForBar; LoadOwn; the caret at the end of MainTextBox; then by
//   the mode: normal: the caption, beside frmMain, topmost step when chkTop is ticked,
//   the run's subWindowOpen on; bar: the bar caption, above frmQuery, topmost always, the run's bottomEditForm
//   (registered with the tracker), frmMain and frmQuery disabled where the descriptor says.
// The run's keepLittleSelection is set with the last step where the descriptor names a value. The
// family's steps run even when LoadOwn fails (its error is reported, the window stays open).
//
// A child button named "btnCancel" closes the window without writing anything (connected at
// Load); members write no cancel handler.
//
// Unload (close, or destruction of a loaded window, once): UnloadOwn; wheel hook on; header hook
// off (managers); then by the mode recorded at Load: bar: the run's bottomEditForm 0 (unregistered) and
// frmMain and frmQuery enabled again where Load disabled them; otherwise the run's subWindowOpen off.
//
// Showing: Open() is modal without an owner and returns when the window has closed. A bar-mode
// window is modeless (frmMain and the bar are disabled or left as its descriptor says); its
// Open() also returns only when it closes, never when the chat-window tracker hides it.
//
// One bar-mode window at a time: while one is open (the run's bottomEditForm not 0), a window that would
// load in bar mode raises and activates the open one instead and opens nothing: its Load changes
// no state and its Open() returns at once.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/common/services.h"
#include "window_rules/data_window_rules.h"

class QEventLoop;
class QLabel;
class XPCmdButton;

class DataWindow : public QWidget {
    Q_OBJECT
public:
    // `name` must be a window of DataWindowTable(); it becomes the objectName.
    DataWindow(const Services& services, const QString& name, QWidget* parent = nullptr);
    ~DataWindow() override;

    const qvdw::DataWindowDescriptor& Descriptor() const { return m_d; }
    const Services& services() const { return m_services; }
    // The pinyin table of the services (an empty one when there is none).
    const clsPYLib& Pinyin() const;

    // Runs Load and shows the window; returns at once (tests, and Open()).
    void Load();
    // Load, show, and return when the window has closed.
    void Open();
    bool IsLoaded() const { return m_loaded; }
    // The mode recorded at Load (Normal before Load).
    qvdw::Mode LoadMode() const { return m_mode; }
    // The open bar-mode window (null when none is open).
    static DataWindow* OpenBarWindow() { return s_barWindow; }

    // The key read at Load (trimmed; "" when the window reads none) and its id: the number in a
    // key of one of the kinds the descriptor names ("W15" 15, "C15" 5 for a company affair,
    // "T3015" 15, "E142" 42), nothing for an empty key or a key of another kind.
    const QString& Key() const { return m_key; }
    std::optional<qint64> ItemId() const { return qvdw::KeyItemId(m_d, m_key); }
    // The same rule for another text the window reads (a category id box).
    std::optional<qint64> ItemIdOf(const QString& key) const { return qvdw::KeyItemId(m_d, key); }

    // The error boundary of a handler: runs fn; a DbError or any other exception shows the error
    // text with the descriptor's label for that handler in the message box (another exception
    // with the number 0 and its what() as description). The window stays open; nothing ends the
    // program. True when fn finished.
    bool RunGuarded(const std::function<void()>& fn, qvdw::Handler handler = qvdw::Handler::Action);
    // What the window reads again after the error boundary reported a write refused because a
    // category its boxes offered is gone (DbError kDbErrorCategoryGone): its category boxes. The
    // window's fields set it once.
    void SetCategoryRefill(std::function<void()> refill) { m_categoryRefill = std::move(refill); }
    // Tells the window, while its Load runs, that part of what it shows could not be read (a
    // manager's list): a manager then stays closed after the error was reported.
    void LoadFailed();
    // The busy state: false disables the descriptor's busy buttons and the close; true enables
    // them again.
    void EnableButtons(bool enabled);
    // A long operation: EnableButtons(false), a repaint (no input is handled meanwhile), fn under
    // RunGuarded, EnableButtons(true) after success or error; a button that had the keyboard has it
    // again. True when fn finished.
    bool RunBusy(const std::function<void()>& fn, qvdw::Handler handler = qvdw::Handler::Action);

    // ---- shared endings ----
    // Connects a skinned command button's Click to a handler under the error boundary.
    void OnClick(XPCmdButton* button, std::function<void()> handler, qvdw::Handler kind = qvdw::Handler::Action);
    // After a successful add: "新增成功!" where the family says so (New dialogs with
    // CloseMainNewEditPrompt "0", never a manager); then a New dialog closes when
    // MainNewAfterFlag is "1", else (and a manager always) ClearForNext().
    void FinishAdd();
    // After a successful change: "编辑成功!" where the family says so (a manager always, a dialog
    // with CloseMainNewEditPrompt "0"); then a dialog closes, a manager stays open.
    void FinishEdit();
    // The view windows' copy: the text replaces the clipboard's content, the message is shown and
    // the window closes.
    void CopyTextAndClose(const QString& text, const QString& message);

    // The topmost state through the desktop (Load's topmost step sets it; the picture viewer
    // link drops it). Dropping it neither hides nor moves the window; a window shown again after
    // the tracker hid it keeps the state.
    void SetTopmost(bool above);
    bool IsTopmost() const { return m_above; }

    // Shows text in the program's message box (Services::messages).
    void Message(const QString& text);
    // Asks in the program's confirmation box; true when the answer is "yes".
    bool Confirm(const QString& question);
    // The main window's selection (null without a host).
    BrowseSelection* MainSelection() const;

    QLabel* imgLogo() const;
    QLabel* lblTitle() const;

    // The header-lock contract of a manager's ListView1 (the header hook calls it by name).
    Q_INVOKABLE bool ListView1_HeaderEvent(int code, int column) const
    {
        return qvdw::ListView1_HeaderEvent(m_d, code, column);
    }

protected:
    // The window's own Load steps (combo boxes, record, list, preselection). Runs under
    // RunGuarded with Handler::Other.
    virtual void LoadOwn() {}
    // The window's main text box (QLineEdit, QTextEdit or QPlainTextEdit): the caret goes to its
    // end at Load. Null: none.
    virtual QWidget* MainTextBox() { return nullptr; }
    // In bar mode, after the window took its bar height and its skin was repainted: move the
    // controls for that height.
    virtual void LayoutForBar() {}
    // What a New dialog or a manager empties for the next entry after a successful add.
    virtual void ClearForNext() {}
    // The window's own steps at Unload, before the family's (on a close; a window destroyed
    // without closing runs only the family's steps).
    virtual void UnloadOwn() {}
    // The main window and the bar as the services give them (null in a program without them).
    ProgramWindowHost* Host() const { return m_services.dataHost; }

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadManager();
    void LoadDialog();
    void LoadBarEdit();
    void FinishNormalLoad();
    void Unload();
    void ShowLogo();
    void TopmostStep(bool always);
    void ReadKey(OpenFrom source);
    OpenFrom SourceValue() const;
    bool GiveWayToOpenBarWindow();

    // The one open bar-mode window: set by its Load, cleared by its Unload.
    static QPointer<DataWindow> s_barWindow;

    const Services& m_services;
    const qvdw::DataWindowDescriptor& m_d;
    qvdw::Mode m_mode = qvdw::Mode::Normal;
    QString m_key;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_above = false;
    bool m_shownOnce = false;
    bool m_closeRequested = false;  // a close asked for while Load ran
    bool m_loadFailed = false;      // LoadFailed called while Load ran
    QPointer<QWidget> m_disabledMain, m_disabledBar;
    QEventLoop* m_loop = nullptr;
    std::function<void()> m_categoryRefill;
};
