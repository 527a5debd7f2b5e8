// The tools' workflows on a fixture private database with plain-list main views and a plain own
// list: the four writers' checks, writes and patches, a row deleted behind the window's back, the
// delete, the file choice on real files and the folder opening on the recording desktop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "app/globals.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "data/pylib.h"
#include "phrases_tools/tool_logic.h"
#include "platform/recording_desktop.h"
#include "orphan_rows.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/common/plain_item_list.h"
#include "ui/common/recorded_message_boxes.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

// The manager's own list as plain rows. Names() prints id, name, type and category, for example "5
// Sheet 1 办公", and leaves out path and description, so changes in those two do not show in its
// comparisons.
class PlainToolList : public qvtest::PlainItemList<ToolItem> {
public:
    QStringList Names() const
    {
        QStringList n;
        for (const auto& r : rows)
            n << QString("%1 %2 %3 %4").arg(r.id).arg(r.name).arg(r.type).arg(r.categoryName);
        return n;
    }
};

using fakeviews::Lines;
using fakeviews::Row;

// Fixture with two categories, two tools and four lists: the tools view, the query view, the bar
// and the manager's own list. SaveTool and DeleteItem are called directly with the lists as
// pointers, so the rules are tested without a window.
class ToolLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        EnsureDatabases();
        office = InsertRowPersonal("toolstype", {{"name", "办公"}, {"serialnum", 1}});
        net = InsertRowPersonal("toolstype", {{"name", "网络"}, {"serialnum", 2}});
        // Both tools belong to user "first" while the current user is "tester", so a write that
        // touches the user column can be told from one that leaves it alone.
        editor = InsertRowPersonal("tools", {{"name", "Editor"}, {"path", "/usr/bin/editor"}, {"type", 0},
                                             {"typeid", office}, {"username", "first"}});
        sheet = InsertRowPersonal("tools", {{"name", "Sheet"}, {"path", "/home/a/s.xlsx"}, {"type", 1},
                                            {"typeid", office}, {"username", "first"}});
        views.settings = &qvtest::DbConfig();  // a new row goes where the test's Sort puts it
        views.lvTools = &tools;
        views.lvQuery = &query;
        views.barList = &bar;
        // The icon tells the type: 11 is a program and 12 a file in the tools and query views, 5
        // and 6 in the bar.
        tools.rows = {Row(Key(editor), 11, "Editor", "/usr/bin/editor"), Row(Key(sheet), 12, "Sheet", "/home/a/s.xlsx"),
                      MakeCountRow(2)};
        // Row W3 has another key prefix and is no tool. It must come through tool changes and
        // deletes untouched.
        query.rows = {Row("W3", 7, "knowledge", "d"), Row(Key(editor), 11, "Editor", "/usr/bin/editor"), MakeCountRow(2)};
        // The bar has the two tools in the opposite order and no count row, so a patch that went
        // by position instead of by key would hit the wrong row.
        bar.rows = {Row(Key(sheet), 6, "Sheet", "/home/a/s.xlsx"), Row(Key(editor), 5, "Editor", "/usr/bin/editor")};
    }
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal)); }

    static QString Key(qint64 id) { return "L" + QString::number(id); }
    // A form that passes the checks as long as the name is free. The description carries blanks to
    // show the trimming, and the category is net while both stored tools are in office, so a save
    // into either of them also moves the category.
    ToolForm Form(const QString& name, const QString& path = "/opt/x/run.sh") const
    {
        return {name, path, " about ", false, 2, QString::number(net), "网络"};
    }
    // value(0) gives an empty record when the id has no row, so a missing row shows as failed
    // comparisons and not as an access outside the list.
    QSqlRecord Stored(qint64 id) const
    {
        return QueryRowsPersonal("select * from tools where id=?", {id}).value(0);
    }
    // A text snapshot of the tools table ordered by id. Equal snapshots before and after a refused
    // save show that it neither added a row nor changed one of these columns.
    QString Table() const
    {
        QStringList t;
        for (const QSqlRecord& r : QueryRowsPersonal("select id,name,path,tooldesc,type,typeid,username from tools order by id"))
            for (int i = 0; i < r.count(); ++i)
                t << r.value(i).toString();
        return t.join('|');
    }

    qvtest::TempProgramFolder folder;
    qint64 office = 0, net = 0, editor = 0, sheet = 0;
    FakeList tools{true}, query{true}, bar{false};
    MainViewSet views;
    PlainToolList own;
    clsPYLib pinyin;
};

// Each case names the writer, the working id and the expected refusal. The refused cases come
// first and store nothing, so they meet the same two tools. The three accepted cases follow and do
// change the table.
TEST_F(ToolLogicTest, EachWriterChecksInOrderOnTheTrimmedTextsAndStoresNothingWhenRefused)
{
    // The slash, 248 letters and the final x make 250 characters, the longest path accepted. One
    // more letter makes the 251 that is refused.
    const QString path250 = "/" + QString(248, 'p') + "x";
    const QString path251 = path250 + "y";
    // Index 0 is the prompt entry. The form still carries the id and name of net, so the refusal
    // must come from the index.
    ToolForm noCategory = Form("NoCat");
    noCategory.categoryIndex = 0;
    struct Case {
        const char* what;
        ToolWriter writer;
        ToolForm form;
        qint64 id;
        QString message;  // "" when written
        ToolField focus;
    };
    const qint64 e = editor;
    // The cases fix which check speaks first and for whom. EditConfirm without a working id
    // reports the missing record even when the name is blank too. A blank name has one text for
    // the manager and another for New. Name comparison ignores case and outer blanks, so " sheet "
    // collides with Sheet, but an edit does not collide with its own row. The 250-character path
    // passes although blanks surround it, because the length counts after trimming.
    const QList<Case> cases = {
        {"manager add, blank name", ToolWriter::ManagerAdd, Form("   "), 0, kToolEnterNameMessage, ToolField::Name},
        {"New, blank name", ToolWriter::NewConfirm, Form(" \t "), 0, kToolNameEmptyMessage, ToolField::Name},
        {"manager edit, blank name", ToolWriter::ManagerEdit, Form("  "), e, kToolEnterNameMessage, ToolField::Name},
        {"Edit, no working id before the name", ToolWriter::EditConfirm, Form("  "), 0, kToolSelectEditMessage,
         ToolField::None},
        {"manager edit, no working id", ToolWriter::ManagerEdit, Form("X"), 0, kToolSelectEditMessage, ToolField::None},
        {"add, name of another tool in another case", ToolWriter::ManagerAdd, Form(" sheet "), 0,
         kToolNameExistsMessage, ToolField::None},
        {"edit, name of another tool", ToolWriter::EditConfirm, Form("Sheet"), e, kToolNameExistsMessage,
         ToolField::None},
        {"New, blank path", ToolWriter::NewConfirm, Form("T", "   "), 0, kToolEnterPathMessage, ToolField::Path},
        {"edit, blank path", ToolWriter::EditConfirm, Form("Editor", " "), e, kToolEnterPathMessage, ToolField::Path},
        {"add, 251 characters", ToolWriter::ManagerAdd, Form("T", path251), 0, kToolPathTooLongMessage,
         ToolField::None},
        {"edit, 251 characters", ToolWriter::ManagerEdit, Form("Editor", path251), e, kToolPathTooLongMessage,
         ToolField::None},
        {"New, no category", ToolWriter::NewConfirm, noCategory, 0, kToolChooseCategoryMessage, ToolField::Category},
        {"edit, no category", ToolWriter::EditConfirm, noCategory, e, kToolChooseCategoryMessage, ToolField::Category},
        {"add, 250 characters between blanks", ToolWriter::ManagerAdd, Form("Long", "  " + path250 + "  "), 0, "",
         ToolField::None},
        {"New, apostrophes and like characters", ToolWriter::NewConfirm, Form("O'Neil's 100%_"), 0, "",
         ToolField::None},
        {"edit keeps its own name", ToolWriter::EditConfirm, Form(" Editor "), e, "", ToolField::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew in each round, since the accepted cases change the table.
        const QString before = Table();
        const ToolSave saved = SaveTool(c.writer, c.form, c.id, pinyin, &own, &views);
        // An accepted save has no text to compare, so it is mapped to the empty string that the
        // case table uses for "written".
        EXPECT_EQ(saved.check.ok ? QString() : saved.check.message, c.message);
        EXPECT_EQ(saved.check.focus, c.focus);
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(saved.written());
            EXPECT_EQ(Table(), before);
            continue;
        }
        ASSERT_TRUE(saved.written());
        // The id comes from the save itself: the new row's for an add, the working row's for an
        // edit.
        const QSqlRecord r = Stored(saved.id);
        EXPECT_EQ(r.value("name").toString(), c.form.name.trimmed());
        EXPECT_EQ(r.value("path").toString(), c.form.path.trimmed());
        EXPECT_EQ(r.value("tooldesc").toString(), "about");
        EXPECT_EQ(r.value("typeid").toLongLong(), net);
    }
}

// Both adds put the row into the tools view and leave the query view and the bar alone. The
// manager's add also extends its own list, while NewConfirm must not touch that list even though
// it is passed in.
TEST_F(ToolLogicTest, AddsWriteTheUserAndPatchTheListsTheirWriterPatches)
{
    struct Case {
        ToolWriter writer;
        const char* sort;
        bool file;
        bool ownRow;
    } cases[] = {
        {ToolWriter::ManagerAdd, "1", false, true},
        {ToolWriter::NewConfirm, "2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        own.rows.clear();
        // The lists start fresh in each round, because the first add has already changed them. The
        // database keeps the first round's tool, which is why the names differ by the sort value.
        tools.rows = {Row(Key(editor), 11, "Editor", "/usr/bin/editor"), Row(Key(sheet), 12, "Sheet", "/home/a/s.xlsx"),
                      MakeCountRow(2)};
        const QStringList queryBefore = Lines(query), barBefore = Lines(bar);
        // The first two lines without the count row, which is expected separately because its
        // number goes from 2 to 3.
        const QStringList toolsBefore = Lines(tools).mid(0, 2);
        ToolForm form = Form(QString(" 新工具%1 ").arg(c.sort));
        form.isFile = c.file;
        const ToolSave saved = SaveTool(c.writer, form, 0, pinyin, &own, &views);
        ASSERT_TRUE(saved.written());
        const QSqlRecord r = Stored(saved.id);
        EXPECT_EQ(r.value("username").toString(), "tester");
        EXPECT_EQ(r.value("type").toInt(), c.file ? 1 : 0);
        // The pinyin code is built from the trimmed name, so the blanks typed around it must not
        // reach the code either.
        EXPECT_EQ(r.value("pycode").toString(), pinyin.getPYEx(form.name.trimmed()));
        const QString line = QString("%1 %2 %3 /opt/x/run.sh").arg(Key(saved.id)).arg(c.file ? 12 : 11).arg(form.name.trimmed());
        // Sort "1" appends before the count row, any other value puts the row first.
        const QStringList expected = QString(c.sort) == "1" ? toolsBefore + QStringList{line} : QStringList{line} + toolsBefore;
        EXPECT_EQ(Lines(tools), expected + QStringList{"数量：3"});
        EXPECT_EQ(Lines(query), queryBefore);
        EXPECT_EQ(Lines(bar), barBefore);
        EXPECT_EQ(own.Names(), c.ownRow ? QStringList{QString("%1 %2 %3 网络").arg(saved.id).arg(form.name.trimmed()).arg(c.file ? 1 : 0)}
                                        : QStringList());
    }

    // A tools list that was never filled gets the row and a count row of 1.
    tools.rows.clear();
    // The own list may be null. With the tools view empty, the save has to create the count row as
    // well as the tool's row.
    const ToolSave saved = SaveTool(ToolWriter::NewConfirm, Form("Lonely"), 0, pinyin, nullptr, &views);
    ASSERT_TRUE(saved.written());
    EXPECT_EQ(Lines(tools), (QStringList{QString("%1 11 Lonely /opt/x/run.sh").arg(Key(saved.id)), "数量：1"}));
}

// Both edit writers patch the row in the tools view, the query view and the bar, without moving it
// or changing a count. The second round starts from the row and the lists as the first one left
// them, so finding the row must depend on the id and not on the old name.
TEST_F(ToolLogicTest, ChangesWriteTheWorkingRowOnlyAndPatchItInEveryList)
{
    for (ToolWriter writer : {ToolWriter::ManagerEdit, ToolWriter::EditConfirm}) {
        SCOPED_TRACE(int(writer));
        // Reset for both rounds, so the own list's expected lines do not depend on the writer that
        // ran before.
        own.rows = {{editor, "Editor", "/usr/bin/editor", "", 0, "办公"}, {sheet, "Sheet", "/home/a/s.xlsx", "", 1, "办公"}};
        ToolForm form = Form(writer == ToolWriter::ManagerEdit ? " Ed2 " : "Ed3", " /opt/ed/ed ");
        // The manager's edit writes a program and EditConfirm a file, so the second round also
        // changes the icon.
        form.isFile = writer == ToolWriter::EditConfirm;
        const QString sheetBefore = Stored(sheet).value("name").toString();
        const ToolSave saved = SaveTool(writer, form, editor, pinyin, &own, &views);
        ASSERT_TRUE(saved.written());
        EXPECT_EQ(saved.id, editor);
        const QSqlRecord r = Stored(editor);
        EXPECT_EQ(r.value("name").toString(), form.name.trimmed());
        EXPECT_EQ(r.value("username").toString(), "first") << "a change leaves the user alone";
        EXPECT_EQ(Stored(sheet).value("name").toString(), sheetBefore);
        const int type = form.isFile ? 1 : 0;
        const QString name = form.name.trimmed();
        // Type 0 or 1 is added to the view's program icon: 11 + 1 = 12 here and 5 + 1 = 6 in the
        // bar. The Sheet line and the count must stay as they were.
        EXPECT_EQ(Lines(tools), (QStringList{QString("%1 %2 %3 /opt/ed/ed").arg(Key(editor)).arg(11 + type).arg(name),
                                             Key(sheet) + " 12 Sheet /home/a/s.xlsx", "数量：2"}));
        EXPECT_EQ(Lines(query), (QStringList{"W3 7 knowledge d",
                                             QString("%1 %2 %3 /opt/ed/ed").arg(Key(editor)).arg(11 + type).arg(name),
                                             "数量：2"}));
        EXPECT_EQ(Lines(bar), (QStringList{Key(sheet) + " 6 Sheet /home/a/s.xlsx",
                                           QString("%1 %2 %3 /opt/ed/ed").arg(Key(editor)).arg(5 + type).arg(name)}));
        const QString ownEditor = QString("%1 %2 %3 网络").arg(editor).arg(name).arg(type);
        const QString ownSheet = QString("%1 Sheet 1 办公").arg(sheet);
        // EditConfirm leaves the own list as it was, with the old name and category, although the
        // list is passed in. Patching it belongs to the manager's writer.
        EXPECT_EQ(own.Names(), writer == ToolWriter::ManagerEdit ? (QStringList{ownEditor, ownSheet})
                                                                 : (QStringList{QString("%1 Editor 0 办公").arg(editor), ownSheet}));
    }
}

TEST_F(ToolLogicTest, AChangeOfARowDeletedMeanwhileIsAnErrorAndPatchesNothing)
{
    // Deletes the row directly, so the lists still show it and the working id points at nothing.
    ExecuteSql(DbKind::Personal, "delete from tools where id=?", {sheet});
    const QStringList toolsBefore = Lines(tools), barBefore = Lines(bar);
    own.rows = {{sheet, "Sheet", "/home/a/s.xlsx", "", 1, "办公"}};
    // Caught by hand and not with EXPECT_THROW, because the error number matters: it has to say
    // that no row was there.
    try {
        SaveTool(ToolWriter::EditConfirm, Form("Renamed"), sheet, pinyin, &own, &views);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), kDbErrorNoRow);
    }
    EXPECT_EQ(Lines(tools), toolsBefore);
    EXPECT_EQ(Lines(bar), barBefore);
    EXPECT_EQ(own.Names(), QStringList{QString("%1 Sheet 1 办公").arg(sheet)});
    // The failed change must not turn into an insert under the new name either.
    EXPECT_EQ(CountPersonal("select count(0) from tools where name='Renamed'"), 0);
}

// The count rows of the tools view and the query view each drop by one. The bar has no count row
// and just loses the line. W3 and Sheet stay, and so does the Sheet row in the database.
TEST_F(ToolLogicTest, DeleteRemovesTheWorkingRowFromTheDatabaseAndEveryList)
{
    own.rows = {{editor, "Editor", "/usr/bin/editor", "", 0, "办公"}, {sheet, "Sheet", "/home/a/s.xlsx", "", 1, "办公"}};
    DeleteItem(ToolWrites(), editor, &own, &views);
    EXPECT_EQ(CountPersonal("select count(0) from tools where id=?", {editor}), 0);
    EXPECT_EQ(CountPersonal("select count(0) from tools where id=?", {sheet}), 1);
    EXPECT_EQ(Lines(tools), (QStringList{Key(sheet) + " 12 Sheet /home/a/s.xlsx", "数量：1"}));
    EXPECT_EQ(Lines(query), (QStringList{"W3 7 knowledge d", "数量：1"}));
    EXPECT_EQ(Lines(bar), QStringList{Key(sheet) + " 6 Sheet /home/a/s.xlsx"});
    EXPECT_EQ(own.Names(), QStringList{QString("%1 Sheet 1 办公").arg(sheet)});
}

TEST_F(ToolLogicTest, QueryFindsANamePartLiterallyAndReadToolGivesTheCategoryOrNothing)
{
    InsertRowPersonal("tools", {{"name", "100% O'Neil"}, {"path", "/p"}, {"typeid", net}});
    qvtest::InsertOrphanRow(DbKind::Personal, "tools", {{"name", "100x"}, {"path", "/p"}, {"typeid", 999}});
    // Runs a statement and collects the names. The session is declared before the query and so
    // outlives it, which the reading loop needs.
    const auto names = [](const ToolStatement& s) {
        QStringList n;
        DbSession session(DbKind::Personal);
        QSqlQuery q = session.exec(s.sql, s.params);
        while (q.next())
            n << ReadToolItem(q).name;
        return n;
    };
    // The outer blanks are trimmed, while the percent sign, the inner blank and the apostrophe are
    // searched for as typed.
    EXPECT_EQ(names(ToolQueryStatement(" 0% O'N ", qvtest::DbOrder())), QStringList{"100% O'Neil"});
    // A blank search gives back the whole table: the two tools of SetUp and the two added here.
    // The tool without a category is among them, so a missing category does not drop a tool from
    // the result.
    EXPECT_EQ(names(ToolQueryStatement("  ", qvtest::DbOrder())).size(), 4);
    // The highest id is the row inserted last, the one with typeid 999.
    const ToolItem orphan = ReadTool(CountPersonal("select max(id) from tools"));
    EXPECT_EQ(orphan.name, "100x");
    EXPECT_EQ(orphan.categoryName, "") << "a category row that is gone";
    // A missing category is tolerated, but a missing tool is an error.
    EXPECT_THROW(ReadTool(12345), DbError);
}

// ---- the file choice on real files ----

TEST_F(ToolLogicTest, AChosenFileFillsNameExtensionAndTypeByTheExtensionBoxAndItsPermissions)
{
    QTemporaryDir dir;
    // Creates a real file, since the choice depends on the permissions on disk. They are set in
    // full, so the executable bit is there just when the case asks for it.
    const auto make = [&](const QString& name, bool executable) {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        f.setPermissions(p);
        return path;
    };
    // The parts come from the first two dots: plan.final.docx gives the name plan and the
    // extension final, and with the box on the name plan.final. The extension exe in small letters
    // or an executable bit makes a program. SETUP.EXE without that bit counts as a file, and a
    // name that starts with a dot is kept whole.
    struct Case {
        const char* file;
        bool executable;
        bool withExtension;
        const char* name;
        const char* extension;
        bool isFile;
    } cases[] = {
        {"setup.exe", false, false, "setup", "exe", false},
        {"setup.exe", false, true, "setup.exe", "exe", false},
        {"plan.final.docx", false, false, "plan", "final", true},
        {"plan.final.docx", false, true, "plan.final", "final", true},
        {"SETUP.EXE", false, false, "SETUP", "EXE", true},
        {"README", false, false, "README", "", true},
        {"README", false, true, "README", "", true},
        {"backup", true, true, "backup", "", false},
        {"run.sh", true, false, "run", "sh", false},
        {".hidden", false, true, ".hidden", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.file).arg(c.withExtension).toStdString());
        const QString path = make(QString::fromUtf8(c.file), c.executable);
        const ToolFileChoice choice = ToolFileFromPath(path, c.withExtension);
        EXPECT_TRUE(choice.chosen);
        EXPECT_EQ(choice.path, path);
        EXPECT_EQ(choice.name, QString::fromUtf8(c.name));
        EXPECT_EQ(choice.extension, QString::fromUtf8(c.extension));
        EXPECT_EQ(choice.isFile, c.isFile);
        // Removed so that a later case with the same name starts from a new file with its own
        // permissions.
        QFile::remove(path);
    }
    // A long chosen path comes back whole: the save refuses it, nothing cuts it.
    const QString deep = dir.path() + "/" + QString(251 - dir.path().size() - 1 - 4, 'd') + ".exe";
    // Guards the arithmetic above. With a folder path of 20 characters, the slash, 226 letters and
    // ".exe" bring the total to 251, one more than a save accepts.
    ASSERT_EQ(deep.size(), 251);
    const ToolFileChoice longChoice = ToolFileFromPath(deep, false);
    EXPECT_EQ(longChoice.path, deep);
    EXPECT_FALSE(ToolFileFromPath("", true).chosen);
    // The double semicolon separates the filter entries, five in all, and the preselected one must
    // match the last of them.
    EXPECT_EQ(ToolChooserFilter().split(";;").size(), 5);
    EXPECT_TRUE(ToolChooserFilter().endsWith(ToolChooserSelectedFilter()));
}

TEST_F(ToolLogicTest, TheFolderOpensInTheFileManagerAndAWrongPathIsReported)
{
    // The folder is everything up to and including the last slash. The function works on the text
    // alone, so "/opt/soft" gives "/opt/" even when soft is itself a folder, and a bare file name
    // gives nothing.
    EXPECT_EQ(ToolFolderOf("/opt/soft/setup.sh"), "/opt/soft/");
    EXPECT_EQ(ToolFolderOf("/opt/soft"), "/opt/");
    EXPECT_EQ(ToolFolderOf("/opt/soft/"), "/opt/soft/");
    EXPECT_EQ(ToolFolderOf("setup.sh"), "");

    // Creates the folder but no setup.sh in it: opening needs the folder to exist, not the tool's
    // file.
    QDir(folder.path()).mkpath("soft");
    // The box is trimmed before use, and a relative path counts from the program folder. A bare
    // "setup.exe" has no folder part and is reported as not found, not as empty.
    struct Case {
        QString box;
        QString opened;   // "" none
        QString message;  // "" none
    } cases[] = {
        {"  " + folder.file("soft/setup.sh") + " ", folder.file("soft/"), ""},
        {folder.file("soft"), folder.path() + "/", ""},
        {"soft/setup.sh", folder.file("soft/"), ""},  // from the program folder
        {"", "", kToolOpenPathEmptyMessage},
        {"   ", "", kToolOpenPathEmptyMessage},
        {"setup.exe", "", kPathNotFoundMessage},
        {folder.file("gone/setup.sh"), "", kPathNotFoundMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        // New recorders in each round, so the log and the messages hold this case's calls alone.
        qv::RecordingDesktop desktop;
        qvui::RecordedMessageBoxes messages;
        // The return value, the desktop log and the message must agree: either one folder is
        // opened silently, or nothing is opened and one message appears.
        EXPECT_EQ(OpenToolFolder(desktop, messages, c.box), !c.opened.isEmpty());
        EXPECT_EQ(desktop.log, c.opened.isEmpty() ? QStringList() : QStringList{"OpenDocument " + c.opened});
        EXPECT_EQ(messages.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

}  // namespace
