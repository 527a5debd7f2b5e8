// The About and tray menus' own commands through the menu form: the small programs found on a
// PATH of stand-in scripts and started without a shell, the program folder, the web pages (http
// and https only), and the grade check of the manage menu's items.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "app/globals.h"
#include "app/paths.h"
#include "maintenance/about_commands.h"
#include "maintenance/frm_skin_menu.h"
#include "maintenance/menu_commands.h"
#include "menu_command_fakes.h"
#include "test_services.h"
#include "test_support.h"

namespace {

// PATH replaced by a folder of stand-in programs for the life of the object.
class StandInPath {
public:
    // The old PATH is read in the initialiser list, before the body replaces it. An empty
    // `programs` still gives a PATH, one that names an empty folder.
    explicit StandInPath(const QStringList& programs) : m_previous(qgetenv("PATH"))
    {
        for (const QString& name : programs) {
            QFile f(m_dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            // A search of PATH passes over files without the execute bit, so a script lacking it
            // would not count as a program.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The folder is the whole PATH, not a prefix to it, so editors and calculators installed
        // on the test machine can't change the result.
        qputenv("PATH", m_dir.path().toLocal8Bit());
    }
    // This body runs before `m_dir` is destroyed, so PATH no longer names the folder by the time
    // it is deleted.
    ~StandInPath() { qputenv("PATH", m_previous); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

class AboutCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests below overwrite these globals, so each one starts again from grade 1 and two
        // https addresses.
        g_UserGrade = 1;
        g_HomePageUrl = "https://www.example.com/";
        g_FeedbackUrl = "https://www.example.com/feedback";
    }
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    RecordingMenuHost host;
    // Declared after `ts` and `host` because it is built from both; members are destroyed in
    // reverse order, so the form goes first.
    frmSkinMenu form{ts.services, &host};

    // The item's state the About menu pops with (what the user sees).
    bool EnabledAtPopup(const QString& item)
    {
        bool enabled = false;
        // The runner stands in for showing the menu: it reads the item's state at that moment and
        // returns no chosen action. It writes to this call's local, so every call sets a new one.
        form.SetMenuRunner([&](QMenu&, const QPoint&) -> QAction* {
            enabled = form.Item(item)->isEnabled();
            return nullptr;
        });
        form.PopupMenu("mnuAbout", QPoint());
        return enabled;
    }
};

TEST_F(AboutCommands, EditorAndCalculatorFollowPathAndStartWithoutShell)
{
    struct Case {
        QStringList onPath;
        const char* item;
        const char* started;  // "" none
    };
    const Case cases[] = {
        {{"mousepad", "gedit"}, "mnuAboutNotepad", "gedit"},  // the table's order, not the folder's
        {{"mousepad"}, "mnuAboutNotepad", "mousepad"},
        {{"xcalc", "gnome-calculator"}, "mnuAboutCalc", "gnome-calculator"},
        {{"gedit"}, "mnuAboutCalc", ""},
        {{}, "mnuAboutNotepad", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item + (" " + c.onPath.join(',')).toStdString());
        StandInPath path(c.onPath);
        ts.desktop.log.clear();
        // An empty `started` begins with the terminating zero, so "" gives false and "gedit" gives
        // true.
        const bool found = *c.started != 0;
        EXPECT_EQ(EnabledAtPopup(c.item), found);
        // The item counts as handled even with no program found; only the launch log tells the two
        // cases apart.
        EXPECT_TRUE(form.RunItem(c.item));
        EXPECT_EQ(ts.desktop.Calls("LaunchProgram"),
                  found ? QStringList{"LaunchProgram " + path.file(c.started)} : QStringList{});
    }
}

TEST_F(AboutCommands, FolderAndWebPages)
{
    EXPECT_TRUE(form.RunItem("mnuAboutSoftDir"));
    EXPECT_TRUE(form.RunItem("mnuAboutFeedback"));
    EXPECT_TRUE(form.RunItem("mnuAboutPelqo"));
    EXPECT_EQ(ts.desktop.log, (QStringList{"OpenDocument " + ProgramFolder(), "OpenUrl https://www.example.com/feedback",
                                           "OpenUrl https://www.example.com/"}));
    // Only web addresses are handed on.
    ts.desktop.log.clear();
    // The form already exists here, so the new addresses take effect only if they are read when
    // the item runs.
    g_HomePageUrl = "file:///etc/passwd";
    g_FeedbackUrl = "javascript:alert(1)";
    EXPECT_TRUE(form.RunItem("mnuAboutPelqo"));
    EXPECT_TRUE(form.RunItem("mnuAboutFeedback"));
    EXPECT_TRUE(ts.desktop.Calls("OpenUrl").isEmpty());
    // One message for each refused address.
    EXPECT_EQ(ts.messages.messages.size(), 2);
}

TEST_F(AboutCommands, ManageItemsCheckTheGrade)
{
    g_UserGrade = 0;
    for (const char* item : {"mnuManageType", "mnuManageKnowledge", "mnuManageAffairs", "mnuManageFile",
                             "mnuManageSimpleType", "mnuManageCustomSort", "mnuManageExport"}) {
        host.log.clear();
        ts.messages.messages.clear();
        EXPECT_TRUE(form.RunItem(item)) << item;
        EXPECT_TRUE(host.log.isEmpty()) << item;
        EXPECT_EQ(ts.messages.messages, QStringList{NoRightText()}) << item;
    }
    // The last refused item left its message here; without this the check for no messages below
    // would fail.
    ts.messages.messages.clear();
    for (const char* item : {"mnuManageTools", "mnuManageToolsType", "mnuManagePersonal", "mnuManagePersonalType"})
        EXPECT_TRUE(form.RunItem(item)) << item;
    EXPECT_EQ(host.log, (QStringList{"open frmTools", "open frmToolsType", "open frmPersonal", "open frmPersonalType"}));
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    // The same form now opens an item it refused above, so the grade must be read at each run.
    g_UserGrade = 1;
    host.log.clear();
    EXPECT_TRUE(form.RunItem("mnuManageKnowledge"));
    EXPECT_EQ(host.log, QStringList{"open frmKnowledge"});
}

}  // namespace
