// The tool windows on a fixture private database, the test services and plain-list main views:
// the manager's row loading, its change and delete of the loaded row, the extension box written
// at each click, the file choice keeping a long path whole; the New window's preselection and
// ending; the Edit window from the bar and with a category that is gone; the View window's copies
// and folder opening on the recording desktop.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "app/globals.h"
#include "app/settings_file.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_tools.h"
#include "phrases_tools/frm_tools_edit.h"
#include "phrases_tools/frm_tools_new.h"
#include "phrases_tools/frm_tools_view.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/browse/list_access.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

using fakeviews::Row;

// Looks a row up by key and prints icon, title and description, for example "11 Editor
// /usr/bin/editor". A key that is not in the list gives "(none)", so deleted rows can be compared
// in the same way.
QString Line(const FakeList& list, const QString& key)
{
    for (const auto& r : list.rows)
        if (r.key == key)
            return QString("%1 %2 %3").arg(r.icon).arg(r.title, r.description);
    return "(none)";
}

// Fixture for the manager, New, Edit and View windows. The windows get the test services, whose
// views point at the plain lists and whose data host holds the selection, so a test steers a
// window by filling the selection and reads the outcome from the database, the lists and the
// recorded messages.
class ToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the settings file into the temporary program folder, because a click on the
        // extension box writes to it.
        g_IniPath = folder.file("config.ini");
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "0");
        // Here "0" keeps the New window open after an add. The test of the ending sets the other
        // value itself.
        ts.config.SetText(SettingKey::MainNewAfterFlag, "0");
        ts.config.SetText(SettingKey::ToolsTitleExtName, "0");
        ts.run.bottomEditForm = 0;
        ts.run.subWindowOpen = false;
        EnsureDatabases();
        office = InsertRowPersonal("toolstype", {{"name", "办公"}, {"serialnum", 1}});
        net = InsertRowPersonal("toolstype", {{"name", "网络"}, {"serialnum", 2}});
        editor = InsertRowPersonal("tools", {{"name", "Editor"}, {"path", "/usr/bin/editor"}, {"tooldesc", "edits"},
                                             {"type", 0}, {"typeid", office}});
        sheet = InsertRowPersonal("tools", {{"name", "Sheet"}, {"path", "/home/a/s.xlsx"}, {"type", 1},
                                            {"typeid", net}});
        ts.views.lvTools = &tools;
        ts.views.lvQuery = &query;
        ts.views.barList = &bar;
        // Editor is in all three lists and Sheet just in the tools view, so Editor is the tool to
        // change when a patch has to be seen everywhere.
        tools.rows = {Row(Key(editor), 11, "Editor", "/usr/bin/editor"), Row(Key(sheet), 12, "Sheet", "/home/a/s.xlsx"),
                      MakeCountRow(2)};
        query.rows = {Row(Key(editor), 11, "Editor", "/usr/bin/editor"), MakeCountRow(1)};
        bar.rows = {Row(Key(editor), 5, "Editor", "/usr/bin/editor")};
        main.setObjectName("frmMain");
        bar_.setObjectName("frmQuery");
        // Registered for the whole fixture, because a window opened from the bar disables these
        // two and enables them again when it closes.
        ts.dataHost.main = &main;
        ts.dataHost.bar = &bar_;
    }
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal)); }

    static QString Key(qint64 id) { return "L" + QString::number(id); }
    // "(gone)" stands for a row that no longer exists, which keeps a deleted tool apart from one
    // with an empty name.
    QString StoredName(qint64 id) const
    {
        const auto rows = QueryRowsPersonal("select name from tools where id=?", {id});
        return rows.isEmpty() ? "(gone)" : rows[0].value(0).toString();
    }
    // Creates a window of the given type and loads it. Selection and settings have to be in place
    // before the call.
    template <typename W>
    std::unique_ptr<W> Open()
    {
        auto w = std::make_unique<W>(ts.services);
        w->Load();
        return w;
    }

    qvtest::TempProgramFolder folder;
    // The scripted "yes" lets the delete go through when the manager asks for confirmation.
    qvtest::TestServices ts{{"yes"}};
    qint64 office = 0, net = 0, editor = 0, sheet = 0;
    FakeList tools{true}, query{true}, bar{false};
    QWidget main, bar_;
};

// Change and delete work on the row that was loaded into the edit area, not on the one selected at
// the moment. The test loads Editor, moves the selection to Sheet and checks that Sheet survives
// both actions.
TEST_F(ToolWindowsTest, ManagerChangesAndDeletesTheLoadedRowWhereverTheSelectionMoved)
{
    auto w = Open<frmTools>();
    ASSERT_EQ(w->RowCount(), 2);
    EXPECT_EQ(w->frameQuery()->property("caption").toString(), "查询-2");
    // A program (type 0) shows the program picture, any other file the file picture.
    EXPECT_TRUE(qvtest::RowShowsPicture(w->ListView1(), 0, "imgProgram"));
    EXPECT_TRUE(qvtest::RowShowsPicture(w->ListView1(), 1, "imgFile"));
    // The prompt entry and the two categories.
    EXPECT_EQ(w->fields().cbType()->count(), 3);

    // A left click loads the first row; then the selection moves to the second without loading it
    // (a right click or the keyboard).
    const QModelIndex first = w->ListView1()->model()->index(0, 0);
    w->ListView1()->setCurrentIndex(first);
    // Loading hangs on this signal and not on the selection. That is why the move to the second
    // row further down leaves Editor loaded.
    emit w->RowChosen(*w->CurrentRow());
    EXPECT_EQ(w->LoadedId(), editor);
    EXPECT_EQ(w->fields().txtPath()->toPlainText(), "/usr/bin/editor");
    EXPECT_EQ(w->fields().txtDesc()->toPlainText(), "edits");
    EXPECT_EQ(w->fields().cbType()->currentText(), "办公");
    EXPECT_EQ(w->fields().txtTypeId(), QString::number(office));
    w->ListView1()->setCurrentIndex(w->ListView1()->model()->index(1, 0));

    w->fields().txtName()->setText(" Editor2 ");
    w->EditClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(StoredName(editor), "Editor2");
    EXPECT_EQ(StoredName(sheet), "Sheet");
    EXPECT_EQ(w->RowById(QString::number(editor))->cell(2), "Editor2");
    EXPECT_EQ(Line(bar, Key(editor)), "5 Editor2 /usr/bin/editor");
    // A successful change releases the loaded row, so a second save or a delete needs a new click
    // first, although the texts are still there.
    EXPECT_EQ(w->LoadedId(), 0);
    EXPECT_EQ(w->fields().txtName()->text(), " Editor2 ") << "the edit area keeps its texts";

    // Loaded again, selection moved away, deleted: the loaded row goes.
    ts.messages.messages.clear();
    w->ListView1()->setCurrentIndex(first);
    emit w->RowChosen(*w->CurrentRow());
    w->ListView1()->setCurrentIndex(w->ListView1()->model()->index(1, 0));
    w->DelClick();
    EXPECT_EQ(ts.messages.questions, QStringList{"您确认要删除此条记录吗?"});
    // The database, the manager's own list and the main views all have to lose the row, and Sheet,
    // which was selected at the time, has to stay.
    EXPECT_EQ(StoredName(editor), "(gone)");
    EXPECT_EQ(StoredName(sheet), "Sheet");
    EXPECT_FALSE(w->RowById(QString::number(editor)));
    EXPECT_EQ(w->frameQuery()->property("caption").toString(), "查询-1");
    EXPECT_EQ(Line(tools, Key(editor)), "(none)");
    EXPECT_EQ(Line(bar, Key(editor)), "(none)");
    // A delete empties the edit area, unlike a change, which leaves the typed texts.
    EXPECT_TRUE(w->fields().txtName()->text().isEmpty());

    // Nothing loaded: the buttons say so.
    w->EditClick();
    w->DelClick();
    // Also shows that the delete before was silent, since the log was last emptied ahead of it.
    EXPECT_EQ(ts.messages.messages, (QStringList{"请选择要编辑的记录!", "请选择要删除的记录!"}));
    w->close();
}

TEST_F(ToolWindowsTest, ManagerAddsQueriesAndKeepsAChosenLongPathWholeUntilTheSaveRefusesIt)
{
    auto w = Open<frmTools>();
    // The extension box is written at each click.
    for (int value : {1, 0, 1}) {
        w->fields().chkExtName()->setValue(value);
        emit w->fields().chkExtName()->Click();
        // The value has to reach both the settings in memory and the ini file at once. The loop
        // goes 1, 0, 1 to see both directions, and it ends with the box on, which the file choice
        // below relies on.
        EXPECT_EQ(ts.config.Text(SettingKey::ToolsTitleExtName), QString::number(value));
        EXPECT_EQ(ReadIni("Set", "ToolsTitleExtName", "unset"), QString::number(value));
    }
    const QString dir = folder.file("tools/");
    QDir().mkpath(dir);
    // The folder with its slash, the x letters and the four characters of ".exe" add up to 251,
    // one over the limit. The path has to arrive uncut, because a shortened one would pass the
    // check and store a wrong file.
    const QString chosen = dir + QString(251 - dir.size() - 4, 'x') + ".exe";
    ASSERT_EQ(chosen.size(), 251);
    QFile(chosen).open(QIODevice::WriteOnly);
    ts.filePicker.chosen = chosen;
    emit w->fields().btnSelect()->Click();
    EXPECT_EQ(ts.filePicker.titles, QStringList{"选择工具"});
    EXPECT_EQ(ts.filePicker.selectedFilters, QStringList{"所有文件(*.*) (*)"});
    EXPECT_EQ(w->fields().txtPath()->toPlainText(), chosen) << "kept whole";
    // The extension is part of the name because the box was left on.
    EXPECT_EQ(w->fields().txtName()->text(), QString(251 - dir.size() - 4, 'x') + ".exe");
    // The .exe ending makes the chosen file a program, so the type box is off.
    EXPECT_EQ(w->fields().chkType()->Value(), 0);
    w->fields().cbType()->setCurrentIndex(2);
    w->AddClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"路径不能超过250个字符!"});
    // The refused add leaves the list as it was.
    EXPECT_EQ(w->RowCount(), 2);

    // A cancel only moves the focus; then a fitting path is added at the end (Sort "1").
    ts.filePicker.chosen.clear();
    // An empty result from the picker means the choice was cancelled, and the earlier path must
    // still be in the box.
    emit w->fields().btnSelect()->Click();
    EXPECT_EQ(w->fields().txtPath()->toPlainText(), chosen);
    w->fields().txtPath()->setPlainText("/opt/new/run");
    w->fields().txtName()->setText("New");
    // The category chosen before the refused save is still set, so this add lands in 网络 without
    // choosing it again.
    w->AddClick();
    ASSERT_EQ(w->RowCount(), 3);
    const qint64 added = CountPersonal("select max(id) from tools");
    // Row 2 is the third row and column 1 holds the id.
    EXPECT_EQ(w->ListView1()->model()->index(2, 1).data().toString(), QString::number(added)) << "at the end";
    EXPECT_EQ(w->RowById(QString::number(added))->cell(6), "网络");
    EXPECT_EQ(Line(tools, Key(added)), "11 New /opt/new/run");
    EXPECT_EQ(tools.rows.last().title, "数量：3");
    EXPECT_TRUE(w->fields().txtName()->text().isEmpty());
    EXPECT_EQ(ts.messages.messages.size(), 1) << "the manager adds silently";

    // Editor and Sheet contain a t and New does not, so the tool just added drops out and the
    // caption goes back to 2.
    w->fields().txtName()->setText("t");
    w->QueryClick();
    EXPECT_EQ(w->RowCount(), 2);  // Editor, Sheet
    EXPECT_EQ(w->frameQuery()->property("caption").toString(), "查询-2");
    w->close();
}

// A save into a category another workstation deleted after the boxes were filled: refused with
// the category's sentence alone, nothing stored, and the category box read again without it.
TEST_F(ToolWindowsTest, ASaveIntoACategoryDeletedMeanwhileStoresNothingAndReadsTheBoxAgain)
{
    auto w = Open<frmTools>();
    w->fields().txtName()->setText("New");
    w->fields().txtPath()->setPlainText("/opt/new/run");
    w->fields().cbType()->setCurrentIndex(2);
    ASSERT_EQ(w->fields().cbType()->currentText(), "网络");
    // The box was filled when the window loaded, so it still offers 网络 after the row is gone. The
    // save is what has to notice.
    ExecuteSql(DbKind::Personal, "delete from toolstype where id=?", {net});
    // Goes through the real button, so the whole path from the click to the message and the
    // refilled box is covered.
    emit w->findChild<XPCmdButton*>("btnToolsAdd")->Click();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    // The sentence alone: no error number, no label.
    EXPECT_EQ(ts.messages.messages[0], "所选分类已不存在（可能已被删除）");
    EXPECT_EQ(CountPersonal("select count(0) from tools"), 2);
    EXPECT_EQ(w->RowCount(), 2);
    QStringList offered;
    for (int i = 0; i < w->fields().cbType()->count(); ++i)
        offered << w->fields().cbType()->itemText(i);
    EXPECT_EQ(offered, (QStringList{"请选择分类", "办公"}));
    // The selected entry no longer exists after the refill, so the box falls back to the prompt
    // and the user has to choose again. The next save cannot reuse the old id.
    EXPECT_EQ(w->fields().cbType()->currentIndex(), 0);
    EXPECT_EQ(w->fields().txtName()->text(), "New") << "the typing stays";
    w->close();
}

TEST_F(ToolWindowsTest, NewPreselectsFromThePanelAndEndsByTheSettings)
{
    // The category button wins when the window was opened from it. By Entry the selected tool
    // decides, and the last category button counts when no tool is selected. Editor is in 办公 while
    // the button says 网络, so the first two cases tell the two rules apart.
    struct Case {
        NewFrom from;
        QString categoryId;
        QString toolKey;
        const char* shown;
    } cases[] = {
        {NewFrom::CategoryBar, QString::number(net), Key(editor), "网络"},
        {NewFrom::Entry, QString::number(net), Key(editor), "办公"},
        {NewFrom::Entry, QString::number(net), "", "网络"},
        {NewFrom::Entry, "", "", "请选择分类"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ts.dataHost.selection.g_ToolsNewFrom = c.from;
        ts.dataHost.selection.txtToolsTypeId = c.categoryId;
        ts.dataHost.selection.txtLvToolid = c.toolKey;
        auto w = Open<frmToolsNew>();
        EXPECT_EQ(w->fields().cbType()->currentText(), QString::fromUtf8(c.shown));
        w->close();
    }

    ts.config.SetText(SettingKey::ToolsTitleExtName, "1");
    for (const char* after : {"0", "1"}) {
        SCOPED_TRACE(after);
        ts.config.SetText(SettingKey::MainNewAfterFlag, after);
        ts.messages.messages.clear();
        auto w = Open<frmToolsNew>();
        EXPECT_EQ(w->fields().chkExtName()->Value(), 1);
        // Confirms the empty form first: the refusal must leave the window open and usable for the
        // add that follows.
        w->ConfirmClick();
        EXPECT_EQ(ts.messages.messages, QStringList{"名称不能为空!"});
        w->fields().txtName()->setText(QString("T%1").arg(after));
        w->fields().txtPath()->setPlainText("/bin/t");
        w->fields().chkType()->setValue(1);
        w->fields().cbType()->setCurrentIndex(1);
        w->ConfirmClick();
        // The log still holds the refusal from the first confirm, so the success message comes
        // second.
        EXPECT_EQ(ts.messages.messages, (QStringList{"名称不能为空!", "新增成功!"}));
        EXPECT_EQ(w->isVisible(), QString(after) == "0");
        // With "0" the window stays and just the name is emptied, while category and type are kept
        // for a series of similar tools. With "1" it is already closed.
        if (QString(after) == "0") {
            EXPECT_TRUE(w->fields().txtName()->text().isEmpty());
            EXPECT_EQ(w->fields().cbType()->currentText(), "办公") << "kept for the next tool";
            EXPECT_EQ(w->fields().chkType()->Value(), 1);
            w->close();
        }
    }
    // One tool from each of the two rounds, stored as a file in 办公 under the current user.
    EXPECT_EQ(CountPersonal("select count(0) from tools where username='tester' and typeid=? and type=1", {office}), 2);
}

TEST_F(ToolWindowsTest, EditFromTheBarIsItsBarWindowAndSavesIntoEveryList)
{
    main.show();
    bar_.show();
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;
    // The blanks around the key must not keep the window from finding the tool.
    ts.dataHost.barFields.txtLvid = " " + Key(editor) + " ";
    auto w = Open<frmToolsEdit>();
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
    EXPECT_EQ(w->windowTitle(), "工具-底部查询-编辑");
    EXPECT_EQ(w->lblTitle()->text(), "工具-编辑");
    // The tool editor records 6 for the bar and sets it back to 0 when it closes. While it is
    // open, the main window and the bar are disabled.
    EXPECT_EQ(ts.run.bottomEditForm, 6);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar_.isEnabled());
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_EQ(w->fields().txtName()->text(), "Editor");
    EXPECT_EQ(w->fields().txtDesc()->toPlainText(), "edits");
    EXPECT_EQ(w->fields().cbType()->currentText(), "办公");

    // Just the type is changed, which shows as the next icon number: 11 becomes 12 in the two
    // views and 5 becomes 6 in the bar.
    w->fields().chkType()->setValue(1);
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Line(tools, Key(editor)), "12 Editor /usr/bin/editor");
    EXPECT_EQ(Line(query, Key(editor)), "12 Editor /usr/bin/editor");
    EXPECT_EQ(Line(bar, Key(editor)), "6 Editor /usr/bin/editor");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar_.isEnabled());

    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLvToolid = Key(sheet);
    auto normal = Open<frmToolsEdit>();
    EXPECT_EQ(normal->windowTitle(), "工具-编辑");
    // Opened from the tools list, the window uses subWindowOpen, which the bar opening above left
    // false.
    EXPECT_TRUE(ts.run.subWindowOpen);
    normal->close();
}

TEST_F(ToolWindowsTest, EditOfAToolWhoseCategoryIsGoneAsksForOneWithoutAnError)
{
    // Removes the category of Sheet after the tool was stored, so the tool's typeid points at
    // nothing.
    ExecuteSql(DbKind::Personal, "delete from toolstype where id=?", {net});
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Query;
    ts.dataHost.selection.txtLvid = Key(sheet);
    auto w = Open<frmToolsEdit>();
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join('|').toStdString();
    EXPECT_EQ(w->fields().txtName()->text(), "Sheet");
    EXPECT_EQ(w->fields().chkType()->Value(), 1);
    EXPECT_EQ(w->fields().cbType()->currentText(), "请选择分类");
    // The tool itself loads normally, but a save needs an existing category, so it is refused and
    // the window stays open for the choice.
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择分类!"});
    EXPECT_TRUE(w->isVisible());

    // No key: the save says so.
    w->close();
    ts.dataHost.selection.txtLvid.clear();
    ts.messages.messages.clear();
    w = Open<frmToolsEdit>();
    w->ConfirmClick();
    // The missing record is reported ahead of the fields, which are empty here as well.
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择要编辑的记录!"});
    w->close();
}

TEST_F(ToolWindowsTest, ViewCopiesTheTextOrTheFileAndOpensTheFolderWithoutStartingAnything)
{
    QDir().mkpath(folder.file("soft"));
    const QString file = folder.file("soft/setup.sh");
    QFile(file).open(QIODevice::WriteOnly);
    // The path is stored with blanks around it to show that the copies and the folder opening use
    // the trimmed text. The empty description lets the copied text end after the path.
    ExecuteSql(DbKind::Personal, "update tools set path=?, tooldesc='' where id=?", {" " + file + " ", editor});
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLvToolid = Key(editor);
    auto w = Open<frmToolsView>();
    EXPECT_EQ(w->windowTitle(), "工具-查看");
    EXPECT_EQ(w->ShownType(), 0);
    // The picture box shows the program picture at its own size.
    auto shownPicture = [&w] { return w->findChild<QLabel*>("img")->pixmap().toImage(); };
    EXPECT_EQ(shownPicture(), qvskin::KindPicture("imgProgram", 22).toImage());
    EXPECT_TRUE(w->fields().txtName()->isReadOnly());
    EXPECT_EQ(w->fields().txtName()->typingLimit(), 40);
    EXPECT_EQ(w->fields().cbType()->currentText(), "办公");

    emit w->btnCopyFile()->Click();
    EXPECT_EQ(ts.desktop.clipboardKind, "files");
    // The clipboard gets the file itself and not its path as text. The window stays open and sends
    // no keys, so pasting is left to the user.
    EXPECT_EQ(ts.desktop.clipboardFiles, QStringList{file});
    EXPECT_TRUE(ts.desktop.Calls("KeyDown").isEmpty()) << "nothing pasted";
    EXPECT_TRUE(w->isVisible());

    emit w->btnOpenPath()->Click();
    EXPECT_EQ(ts.desktop.Calls("OpenDocument"), QStringList{"OpenDocument " + folder.file("soft/")});
    // Opening the folder must not start the tool.
    EXPECT_TRUE(ts.desktop.Calls("LaunchProgram").isEmpty());
    EXPECT_TRUE(ts.messages.messages.isEmpty());

    emit w->btnCopy()->Click();
    // Name and path each end with a carriage return and a line feed. Copying the text closes the
    // window with a message, while copying the file does neither.
    EXPECT_EQ(ts.desktop.clipboardText, "Editor\r\n" + file + "\r\n");
    EXPECT_EQ(ts.messages.messages, QStringList{"复制成功!"});
    EXPECT_FALSE(w->isVisible());

    // A file that is not there: the message, the clipboard as it was.
    QFile::remove(file);
    ts.messages.messages.clear();
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Query;
    ts.dataHost.selection.txtLvid = Key(sheet);
    // Emptied so that the check at the end can tell whether the failed copy touched the clipboard.
    ts.desktop.clipboardKind.clear();
    w = Open<frmToolsView>();
    EXPECT_EQ(w->ShownType(), 1);
    EXPECT_EQ(shownPicture(), qvskin::KindPicture("imgFileView", 22).toImage());
    emit w->btnCopyFile()->Click();
    emit w->btnOpenPath()->Click();
    // One message from each button: neither the file copy nor the folder opening goes ahead with a
    // path that is not there.
    EXPECT_EQ(ts.messages.messages, (QStringList{"路径或文件名错误！", "路径或文件名错误！"}));
    EXPECT_EQ(ts.desktop.clipboardKind, "");
    w->close();
}

}  // namespace
