#pragma once
// Carries out a pick (send_picks.h) and the clipboard copies of the cache folders: puts the text,
// picture or file on the clipboard, runs the paste sequence, opens the view window, the web
// address or the tool, and raises the use counter once the paste has ended: after a paste it
// waits PasteTimings::counterDelayMs more, so that the database never delays the chat window's
// reading of the clipboard. The paste queue keeps such a counter until then, and writes it at once
// when the program quits sooner. Every counter is written on the paste queue's writer thread, on a
// database connection of its own (PasteQueue::writer): an update rewrites the whole row, stored
// picture included, and may wait for another workstation's lock; the window waits for neither.
//
// Every failure on these roads (a database, a cache file, a picture that cannot be loaded) is
// shown in the sending window's message box; nothing is then pasted. A counter that cannot be
// written is shown through the program's message seam (the sender may be gone by then). A Null or
// empty picture or document puts nothing on the clipboard and presses no key.
//
// A stored picture or document reaches its cache file chunk by chunk (cache_files.h), never whole
// in memory.
//
// A send reads everything it needs from the file once, when the pick is made (send_plan.h: the
// entry gone, a lock past the wait, a Null picture or document), and then carries that plan out:
// it puts its content on the clipboard only inside its paste run, right before its keys
// (paste_sequence.h). A pick whose chat window has closed meanwhile types nothing, is not counted,
// and says so (kChatWindowClosedMessage); so does one whose chat window could not be made the
// active window (kChatWindowNotActivatedMessage). Hot keys are read the same way: while another
// workstation holds the file, aside up to SendReadWaitMs(), and a lock past it is reported once
// (kSendUnreachableMessage).
#include <QString>
#include <functional>

#include "data/database.h"
#include "platform/desktop.h"

class MessageBoxes;
struct MainViewSet;
class Settings;
class PasteQueue;
struct PickPlan;
struct ClipboardContent;

// The view windows a pick opens when DbClickChat is "0" (and company affairs and courier links
// with flag 0): "frmKnowledgeView", "frmSimpleView", "frmFileView", "frmPersonalView",
// "frmAffairsView", "frmExpressView". Each opens modally, shows the entry the main window's
// selection names, and returns when it has closed.
class EntryViewWindows {
public:
    virtual ~EntryViewWindows() = default;
    virtual void OpenView(const QString& window) = 0;
};

// The selection fields a pick reads.
struct PickFields {
    QString key{};          // the key field
    QString title{};        // title field (a phrase; a stored file's name)
    QString description{};  // description field (a tool's path; a stored file's extension)
    QString webAddress{};   // a company affair or courier link: its address
};

// What a clipboard step achieved.
enum class CopyOutcome {
    Ready,     // on the clipboard
    Empty,     // the column is Null or empty: nothing on the clipboard
    NotFound,  // the file is not there ("路径或文件名错误！" shown)
    Failed,    // an error was shown
};

inline const QString kEmptyDocumentMessage = QStringLiteral("该文件没有内容，未发送！");
inline const QString kPictureUnreadableMessage = QStringLiteral("图片无法读取，未发送！");
inline const QString kChatWindowClosedMessage = QStringLiteral("聊天窗口已关闭，未发送！");
// The chat window did not become the active window within the paste's wait (the window manager
// did not answer, or another window kept the activation): nothing typed.
inline const QString kChatWindowNotActivatedMessage = QStringLiteral("无法切换到聊天窗口，未发送！");
inline const QString kEntryGoneMessage = QStringLiteral("该记录已不存在（可能已被删除）");
inline const QString kSendUnreachableMessage = QStringLiteral("无法读取数据库文件，未发送！");
// A node's use the click that selected it could not count (another workstation held the file past
// the wait): said before the database's own words.
inline const QString kUseNotCountedMessage = QStringLiteral("无法写入数据库文件，本次使用未计入！");

// Adds 1 to the usetime of the row of `table` (a table of db's file) with this id on the paste
// queue's writer, as a send's counter is written: neither the window nor a send waits for it or
// for another workstation's lock (the click on a tree node that selects it for a send). A write
// that fails is reported once, as a use not counted.
void RaiseUseCounterAside(PasteQueue& paste, DbKind db, const QString& table, qint64 id);

// How long a send waits for another workstation's lock on the file it reads its entry from: twice
// DbBusyTimeouts::atStartMs (10 s by default), so that a teammate's import of tens of thousands of rows
// does not stop a reply.
int SendReadWaitMs();

// The picture file of an item on the clipboard, the one choice every picture copy makes: as a
// file copy when asFile or the extension is exactly "png", otherwise as the picture loaded from
// the file. NotFound: no file there (nothing on the clipboard); Failed: the file cannot be loaded
// as a picture (nothing on the clipboard, nothing shown: the caller says why in its own words).
CopyOutcome PutPictureFile(qv::Desktop& desktop, const QString& path, const QString& extname, bool asFile);
// The same choice, the content left in out instead of on the clipboard.
CopyOutcome PictureFileContent(const QString& path, const QString& extname, bool asFile, ClipboardContent& out);

class EntrySender {
public:
    // views may be null: view windows are then not opened (the counter still runs).
    // settings: what a sent text ends with and what each hot key sends.
    EntrySender(qv::Desktop& desktop, PasteQueue& paste, MessageBoxes& messages, EntryViewWindows* views,
                const Settings& settings)
        : m_desktop(desktop), m_paste(paste), m_messages(messages), m_views(views), m_settings(settings)
    {}

    // The program's lists and tree, from which an entry found gone is taken out (null: none).
    void SetViews(MainViewSet* views) { m_lists = views; }

    // Carries out the plan on the fields; done (optional) runs when the pick has ended: after the
    // paste (the counter follows counterDelayMs later) or, without a paste, once the counter has
    // been handed to the writer (it lands in the background).
    // chatWindow: the chat window the quick-search bar stands under (its picks paste there).
    void Run(const PickPlan& plan, const PickFields& fields, std::function<void()> done = {},
             const qv::WindowIdentity& chatWindow = {});

    // Hot key index (0..11): its text on the clipboard and the paste keys into the focused window;
    // nothing at all when the text is empty. No counter.
    void SendHotKey(int index, std::function<void()> done = {});

    // ---- clipboard copies (never paste) ----
    // The picture of a "P" key (private item) or a knowledge key: as a file copy when asFile or its
    // extension is exactly "png", otherwise as a picture.
    CopyOutcome CopyItemPicture(const QString& key, bool asFile);
    // The stored document with this id as a file copy; ext "无" counts as none.
    CopyOutcome CopyStoredFile(const QString& id, const QString& ext);
    // The file at path as a file copy; pastes it (after waitMs) when paste. A missing file shows
    // "路径或文件名错误！" and pastes nothing.
    CopyOutcome CopyFileViaShell(const QString& path, bool paste, int waitMs = 0, std::function<void()> pasted = {});

private:
    // The content of a picture or a stored document for a copy, read and prepared; put on the
    // clipboard by the caller.
    CopyOutcome PictureContent(const QString& key, bool asFile, ClipboardContent& out);
    CopyOutcome StoredFileContent(qint64 id, const QString& ext, ClipboardContent& out);
    CopyOutcome Put(CopyOutcome outcome, const ClipboardContent& content);
    void Error(int number, const QString& description);

    qv::Desktop& m_desktop;
    PasteQueue& m_paste;
    MessageBoxes& m_messages;
    EntryViewWindows* m_views;
    const Settings& m_settings;
    MainViewSet* m_lists = nullptr;
};
