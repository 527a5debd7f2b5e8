#pragma once
// A send read aside once, as one plan. When a pick is made, ReadSendPlan reads from the file all
// that its send needs: whether the entry is still there, its text, the name of its picture or
// document, its web address; the picture or document itself into its cache file; and the row and
// file its use counter raises. Each read waits aside for another workstation's lock, up to
// SendReadWaitMs() while the window answers (busy cursor). EntrySender::Run then carries the plan
// out (entry_sender.h) without reading the file again.
//
// What a pick finds:
// - the entry gone from its file: nothing is pasted, opened or counted; the plan says
//   kEntryGoneMessage and takes the entry out of the program's lists and tree;
// - a read that fails (a lock past the wait, a file that cannot be read): nothing is pasted or
//   counted, the error is told once (a paste's read after kSendUnreachableMessage);
// - a Null or empty picture: nothing at all; a Null or empty document: kEmptyDocumentMessage, the
//   counter raised when the pick plan says so (countWhenEmpty);
// - a tool's file that is not there: "路径或文件名错误！", the pick still counted.
#include <QString>
#include <optional>

#include "chat/paste_sequence.h"
#include "chat/send_picks.h"

class Settings;
struct PickFields;

// What a send does once its entry has been read.
enum class SendStep {
    Nothing,      // nothing but the message and the counter
    Paste,        // `content` on the clipboard and the paste keys into the chat window
    OpenView,     // the pick plan's view window
    OpenAddress,  // `target` (a web address) in the browser
    Launch,       // the tool at `target` starts
};

struct SendPlan {
    SendStep step = SendStep::Nothing;
    ClipboardContent content{};  // Paste
    QString target{};            // OpenAddress, Launch
    // Told before the step (a paste's step has none): a read that failed, the entry gone, ...
    QString message{};
    // The entry is gone from its file: taken out of the program's lists and tree.
    bool gone = false;
    // Whether the use counter is raised: at once, or for a paste once it has typed.
    bool counts = false;
    // The row the counter raises, in the database file the entry was read from (as it was named
    // then): a counter never lands in a file chosen since.
    std::optional<CounterTarget> counter{};
    QString counterFile{};
};

// Reads the entry of a pick, aside while another workstation holds the file, and plans its send.
// A database's error becomes the plan's message.
SendPlan ReadSendPlan(const PickPlan& plan, const PickFields& fields, const Settings& settings);

// The file `name` in `folder` as a file copy takes it (blanks around both left out): its absolute
// path; "" when either is empty or there is no such file or folder.
QString FileCopyPath(const QString& folder, const QString& name);
// The same for a whole path (a tool's): a name without a folder is looked for in the working folder.
QString FileCopyPath(const QString& path);

// The busy cursor while a send waits for another workstation's lock (on: the wait begins).
void ShowSendWaiting(bool on);
