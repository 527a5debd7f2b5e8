#include "program/start_databases.h"

#include <QLabel>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/wait_aside.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/twips_controls.h"

namespace {

constexpr int kWidthTwips = 4800;
constexpr int kHeightTwips = 1800;
// One look at the file waits this long for the lock; the window's loop asks every kPollMs whether
// the look has ended.
constexpr int kLookMs = 200;
constexpr int kPollMs = 20;

}  // namespace

frmStartWait::frmStartWait()
{
    setObjectName(QStringLiteral("frmStartWait"));
    setWindowTitle(ProgramCaption());
    qvui::NewLabel(this, "lblWait", QString(), {300, 600, 4200, 330});
    auto* quit = qvui::NewButton(this, "btnQuit", QStringLiteral("退出"), {1900, 1170, 1000, 375});
    connect(quit, &XPCmdButton::Click, this, Guarded([this] { reject(); }));
    SetupDialogWindow(this, kWidthTwips, kHeightTwips);
    if (QLabel* title = DialogTitleLabel(this))
        title->setText(windowTitle());
}

void frmStartWait::ShowWaitingFor(DbKind kind)
{
    findChild<QLabel*>(QStringLiteral("lblWait"))
        ->setText(kind == DbKind::Shared ? kSharedDbBusyText : kPersonalDbBusyText);
}

void frmStartWait::reject()
try {
    m_quit = true;
    QDialog::reject();
} catch (...) {
    ReportAtEdge();
}

bool OpenDatabasesAtStart(FolderStart start)
{
    std::unique_ptr<frmStartWait> window;
    while (const std::optional<DbKind> held = EnsureDatabases(start)) {
        if (!window) {
            window = std::make_unique<frmStartWait>();
            window->show();
        }
        window->ShowWaitingFor(*held);
        // The file is looked at on a thread of its own, again and again, while the window answers.
        std::future<bool> look;
        bool free = false;
        WaitAsideUntil(
            [&] {
                if (window->QuitAsked())
                    return true;
                if (!look.valid())
                    look = std::async(std::launch::async, [kind = *held] { return DbFileFreeNow(kind, kLookMs); });
                if (look.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    return false;
                free = look.get();
                return free;
            },
            kPollMs, AsideWait().LettingInput());
        // Otherwise the user asked to end the program (or it was told to quit): a look under way
        // ends within kLookMs.
        if (!free)
            return false;
    }
    return true;
}
