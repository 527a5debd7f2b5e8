// The stored-file windows on a fixture shared database, a real config.ini, real files, the test
// services and plain-list main views: the chooser and the choice (names, sizes, a long name kept
// whole), "扩展名" written at once, the New window's save and what follows it, a file that cannot
// be read or grew since the choice with the buttons usable afterwards, the Edit window from the
// bar, the manager's selection, "清除", changes, a record gone meanwhile, the export, and the View
// window's copy on the recording desktop.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "app/globals.h"
#include "app/settings_file.h"
#include "app/twips.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "file_test_support.h"
#include "private_files/frm_file.h"
#include "private_files/frm_file_edit.h"
#include "private_files/frm_file_new.h"
#include "private_files/frm_file_view.h"
#include "test_services.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/browse/list_access.h"
#include "ui/common/limited_edit.h"
#include "ui/common/close_switch.h"

#include "qstring_print.h"
#include "db_settings.h"
#include "shared_text.h"

namespace {

constexpr qint64 kMb = 1024 * 1024;

using fakeviews::Row;

// Gives the first row with this key as "icon title description", for example "12 报价单 xlsx", or
// "(none)" when no row has it. An empty description leaves the space after the title in place.
// Title and description go in through one arg() call, so a percent sign in a title is not taken as
// a placeholder.
QString Line(const FakeList& list, const QString& key)
{
    for (const auto& r : list.rows)
        if (r.key == key)
            return QString("%1 %2 %3").arg(r.icon).arg(r.title, r.description);
    return "(none)";
}

// Each test starts with two categories, one document in each, and three lists already filled to
// match. The windows find these lists and the two host windows through the test services, so a
// test acts on a window and then looks at the table, the lists and the recorded messages.
class FileWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings path points into the temporary folder before a window opens, so the clicks
        // on "扩展名" write to this file and ReadIni reads the same one back.
        g_IniPath = folder.file("config.ini");
        folder.write("config.ini", "[Set]\r\nFileTitleExtName=0\r\n");
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        // A small limit lets the 2 MB file of the growth case exceed it; the test of the choice
        // raises it to 10 for itself.
        g_MaxFileMB = 1;
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "0");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "0");
        ts.config.SetText(SettingKey::FileTitleExtName, "0");
        ts.run.bottomEditForm = 0;
        ts.run.subWindowOpen = false;
        EnsureDatabases();
        contract = InsertRowShared("filetype", {{"name", "合同"}, {"serialnum", 1}});
        offer = InsertRowShared("filetype", {{"name", "报价"}, {"serialnum", 2}});
        // This record has no extension and a title longer than the name box takes, so it covers
        // both the "无" label and the uncut name.
        plain = InsertRowShared("file", {{"name", longName}, {"file", QByteArray("plain bytes")}, {"extname", ""},
                                         {"filedesc", "d1"}, {"typeid", contract}, {"username", "first"}});
        // The length 11 is given because the text has a zero byte in the middle: 5 + 1 + 5.
        // Without it the array would end after "sheet", and a document cut at a zero byte would go
        // unnoticed.
        sheet = InsertRowShared("file", {{"name", "报价.2019"}, {"file", QByteArray("sheet\0bytes", 11)},
                                         {"extname", "xlsx"}, {"filedesc", "d2"}, {"typeid", offer},
                                         {"username", "first"}});
        ts.views.lvFile = &file;
        ts.views.lvQuery = &query;
        ts.views.barList = &bar;
        // The main and query lists end in a count row, which is why their sizes are one more than
        // their documents; the bar has none. Document rows carry icon 12 here and icon 6 in the
        // bar, and an edit has to keep that difference.
        file.rows = {Row(Key(plain), 12, longName, ""), Row(Key(sheet), 12, "报价.2019", "xlsx"), MakeCountRow(2)};
        query.rows = {Row(Key(sheet), 12, "报价.2019", "xlsx"), MakeCountRow(1)};
        bar.rows = {Row(Key(sheet), 6, "报价.2019", "xlsx")};
        main.setObjectName("frmMain");
        bar_.setObjectName("frmQuery");
        ts.dataHost.main = &main;
        ts.dataHost.bar = &bar_;
    }
    // Runs after each test: no window or helper may leave the shared database open.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    static QString Key(qint64 id) { return "F" + QString::number(id); }
    // Builds the window on the test services and runs Load(), which reads the selection. A test
    // must therefore set the selection and settings before it calls this. The caller owns the
    // window.
    template <typename W>
    std::unique_ptr<W> Open()
    {
        auto w = std::make_unique<W>(ts.services);
        w->Load();
        return w;
    }
    // Joins the record's columns with "|" for one comparison, or gives "(gone)" when the id has no
    // row. SQLite's hex() writes capital digits, so the expected bytes are built with
    // toHex().toUpper().
    QString Stored(qint64 id) const
    {
        const auto rows = QueryRowsShared("select name,hex(file),extname,filedesc,typeid,username from file where id=?", {id});
        if (rows.isEmpty())
            return "(gone)";
        QStringList t;
        for (int i = 0; i < rows[0].count(); ++i)
            t << rows[0].value(i).toString();
        return t.join('|');
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        folder.write(name, bytes);
        return folder.file(name);
    }
    // Sets the answer of the file picker and then raises the button's Click signal directly, which
    // runs the window's handler without a mouse event. An empty path stands for a cancelled
    // picker.
    void Choose(FileFields& f, const QString& path)
    {
        ts.filePicker.chosen = path;
        emit f.btnSelect()->Click();
    }
    // Makes the row current first, because the signal passes on whatever CurrentRow() then
    // returns. The row must exist, as the result is dereferenced.
    void ChooseRow(frmFile& w, int row)
    {
        w.ListView1()->setCurrentIndex(w.ListView1()->model()->index(row, 0));
        emit w.RowChosen(*w.CurrentRow());
    }
    // True when the named buttons are enabled and the window's close menu is too. A name with no
    // button would dereference null, so the names must match the window's.
    static bool ButtonsUsable(DataWindow& w, const QStringList& names)
    {
        for (const QString& n : names)
            if (!w.findChild<XPCmdButton*>(n)->isEnabled())
                return false;
        return IsCloseMenuEnabled(&w);
    }

    // Declared first so that it is destroyed last: the services, lists and windows below it are
    // gone before the folder is.
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts{{"yes"}};
    const QString longName = QString(40, QChar(0x6587));  // longer than the name box's typing limit
    qint64 contract = 0, offer = 0, plain = 0, sheet = 0;
    FakeList file{true}, query{true}, bar{false};
    QWidget main, bar_;
};

TEST_F(FileWindowsTest, TheChoiceFillsNameAndExtensionAndRefusesEmptyAndTooBigFiles)
{
    g_MaxFileMB = 10;
    auto w = Open<frmFileNew>();
    FileFields& f = w->fields();
    // 11010048 bytes is exactly 10.5 MB (10.5 * 1048576). The pair fixes the edge for a limit of
    // 10: this size is still accepted and one byte more is refused.
    ASSERT_TRUE(qvtest::MakeSparseFile(folder.file("big.2019.xlsx"), 11010048));
    ASSERT_TRUE(qvtest::MakeSparseFile(folder.file("bigger.xlsx"), 11010049));
    const QString longFile = folder.file(QString(45, QChar(0x62a5)) + ".docx");
    WriteFile(QFileInfo(longFile).fileName(), "long");
    WriteFile("empty.txt", "");

    // The name is cut at its dots and the first two pieces are used: "big.2019.xlsx" gives the
    // title "big" and the extension "2019", not "xlsx".
    Choose(f, folder.file("big.2019.xlsx"));
    EXPECT_EQ(ts.filePicker.titles, QStringList{"选择文件"});
    EXPECT_EQ(ts.filePicker.filters.value(0).split(";;").size(), 9);
    EXPECT_EQ(ts.filePicker.selectedFilters, QStringList{"所有文件(*.*) (*)"});
    EXPECT_EQ(f.txtName()->text(), "big");
    EXPECT_EQ(f.lblExtName()->text(), "2019");
    EXPECT_EQ(f.txtPath(), folder.file("big.2019.xlsx"));
    // After a choice the description is the next thing to type, so the focus has to land there.
    EXPECT_EQ(w->focusWidget(), f.txtDesc());

    // Refusals change nothing.
    Choose(f, folder.file("bigger.xlsx"));
    Choose(f, folder.file("empty.txt"));
    // The messages come in the order of the two choices, and the path checked next is still that
    // of the first file.
    EXPECT_EQ(ts.messages.messages, (QStringList{"文件不能大于10M！", "文件内容不能为空！"}));
    EXPECT_EQ(f.txtPath(), folder.file("big.2019.xlsx"));
    // A name longer than the box takes, kept whole; the box "扩展名" ticked.
    f.chkExtName()->setValue(1);
    // The title is 45 characters and ".docx", past what can be typed into the box. Setting it from
    // a choice must not cut it, or the document would be stored under a shortened name.
    Choose(f, longFile);
    EXPECT_EQ(f.txtName()->text(), QString(45, QChar(0x62a5)) + ".docx");
    // A cancel keeps the choice.
    Choose(f, "");
    EXPECT_EQ(f.txtPath(), longFile);
    w->close();
}

TEST_F(FileWindowsTest, TheExtensionBoxIsWrittenToTheSettingsAtEachClickAndLeavesTheNameAlone)
{
    auto w = Open<frmFile>();
    FileFields& f = w->fields();
    EXPECT_EQ(f.chkExtName()->Value(), 0);
    Choose(f, WriteFile("report.final.docx", "x"));
    // Each click must reach both the settings in memory and the ini file. The round ends on 1, so
    // the choice made after it runs with the box ticked.
    for (int value : {1, 0, 1}) {
        f.chkExtName()->setValue(value);
        emit f.chkExtName()->Click();
        EXPECT_EQ(ts.config.Text(SettingKey::FileTitleExtName), QString::number(value));
        EXPECT_EQ(ReadIni("Set", "FileTitleExtName", "unset"), QString::number(value));
    }
    // The clicks changed only the setting. The box takes effect at the next choice, where
    // "report.final.docx" becomes "report.final": the first two pieces, with the third dropped.
    EXPECT_EQ(f.txtName()->text(), "report");
    Choose(f, folder.file("report.final.docx"));
    EXPECT_EQ(f.txtName()->text(), "report.final");
    w->close();
    // A setting that is no number still opens the window, unticked.
    ts.config.SetText(SettingKey::FileTitleExtName, "x");
    auto again = Open<frmFileNew>();
    EXPECT_EQ(again->fields().chkExtName()->Value(), 0);
    again->close();
}

TEST_F(FileWindowsTest, NewSavesTheDocumentAndStaysReadyForTheNextWithItsCategory)
{
    // With this origin the New window starts in the category of the selected document, here that
    // of sheet.
    ts.dataHost.selection.g_FileNewFrom = NewFrom::Entry;
    ts.dataHost.selection.txtLvFileid = Key(sheet);
    auto w = Open<frmFileNew>();
    FileFields& f = w->fields();
    EXPECT_EQ(f.cbType()->currentText(), "报价");
    // 16 bytes with a zero and a 0xff among them, so a save that treated the document as text
    // would store something else.
    const QByteArray bytes("bytes\0\xff of a doc", 16);
    Choose(f, WriteFile("it's.pdf", bytes));
    f.txtDesc()->setPlainText(" about ");
    emit f.btnConfirm()->Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"新增成功!"});
    // The window does not report the new id, so the highest one is taken; this works because the
    // test has just added the record.
    const qint64 id = qvtest::SharedText("select max(id) from file").toLongLong();
    // The quote in the title is stored as it is, the blanks around the description are gone, and
    // the user is the current one.
    EXPECT_EQ(Stored(id), "it's|" + bytes.toHex().toUpper() + "|pdf|about|" + QString::number(offer) + "|tester");
    EXPECT_EQ(GetStoredFileShared("file", id).value_or(""), bytes);
    // With Sort "1" the new row goes after the other documents but before the count row, whose
    // number rises from 2 to 3.
    EXPECT_EQ(file.texts(), (QStringList{Key(plain), Key(sheet), Key(id), "数量：3"}));
    // Saving leaves the window open with the title, path and extension emptied and the category
    // kept, so several documents can be added to one category in a row.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(f.txtName()->text(), "");
    EXPECT_EQ(f.txtPath(), "");
    EXPECT_EQ(f.lblExtName()->text(), "无");
    EXPECT_EQ(f.cbType()->currentText(), "报价");
    // The same name again is refused.
    Choose(f, folder.file("it's.pdf"));
    emit f.btnConfirm()->Click();
    EXPECT_EQ(ts.messages.messages.last(), "名称已经存在!");
    w->close();
}

TEST_F(FileWindowsTest, AFileThatCannotBeReadOrGrewSinceTheChoiceIsRefusedWithTheButtonsUsable)
{
    // The step in "meanwhile" runs between the choice and the confirmation. The choice has already
    // accepted the file by then, so the refusal must come from the check made when the file is
    // read.
    struct Case {
        const char* what;
        std::function<void(const QString& path)> meanwhile;
        QString message;
    };
    const QList<Case> cases = {
        {"no read permission",
         [](const QString& path) { QFile::setPermissions(path, QFileDevice::WriteOwner); }, "请先关闭此文件后再新增！"},
        {"grown past the limit", [](const QString& path) { qvtest::MakeSparseFile(path, 2 * kMb); },
         "文件不能大于1M！"},
        {"gone", [](const QString& path) { QFile::remove(path); }, "错误号为：53\r\n错误描述为：找不到文件或文件夹："},
    };
    for (const Case& c : cases) {
        ts.messages.messages.clear();
        auto w = Open<frmFileNew>();
        FileFields& f = w->fields();
        // The category is selected in code, so its handler is called by hand. Without a category
        // the save could be refused for that reason and never reach the file.
        f.cbType()->setCurrentIndex(1);
        f.CategoryChosen();
        const QString path = folder.file("doc.txt");
        // The first round leaves doc.txt without read permission, so it is given back before the
        // file is written and chosen again. In the first round there is no file yet and the call
        // just returns false.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        WriteFile("doc.txt", "doc");
        Choose(f, path);
        c.meanwhile(path);
        // On Unix, permission bits do not stop root from reading. The click therefore goes through
        // AsOrdinaryUser, or the first case could succeed on a machine that runs tests as root.
        qvtest::AsOrdinaryUser(folder.path(), [&] { emit f.btnConfirm()->Click(); });
        ASSERT_EQ(ts.messages.messages.size(), 1) << c.what;
        // Only the start is compared, since the text for the missing file continues after the part
        // listed in the case.
        EXPECT_TRUE(ts.messages.messages[0].startsWith(c.message)) << c.what << ": " << ts.messages.messages[0];
        // A save that fails halfway must enable the buttons and the close menu again, or the user
        // could neither retry nor leave.
        EXPECT_TRUE(ButtonsUsable(*w, {"btnConfirm", "btnCancel"})) << c.what;
        EXPECT_EQ(CountShared("select count(0) from file"), 2) << c.what;
        EXPECT_EQ(file.rows.size(), 3) << c.what;
        w->close();
    }
}

TEST_F(FileWindowsTest, EditFromTheBarKeepsTheDocumentRewritesTheRowsDropsTheCopyAndGivesTheWindowsBack)
{
    main.show();
    bar_.show();
    QDir().mkpath(folder.file("file"));
    // The copy's name is the title up to its first dot plus the stored extension: "报价.2019" with
    // "xlsx" gives "报价.xlsx".
    folder.write("file/报价.xlsx", QByteArray("sheet\0bytes", 11));  // the record's copy
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;
    // Opened from the bar, the window takes its record from the bar's own field and not from the
    // selection that the other origins use.
    ts.dataHost.barFields.txtLvid = Key(sheet);
    auto w = Open<frmFileEdit>();
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
    EXPECT_EQ(w->windowTitle(), "文件-底部查询-编辑");
    EXPECT_EQ(w->height(), TwipsToPixels(4560));
    // The value is 5 while this window is open and must be back at 0 after it closes. Both host
    // windows are disabled for the same span.
    EXPECT_EQ(ts.run.bottomEditForm, 5);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar_.isEnabled());
    FileFields& f = w->fields();
    EXPECT_EQ(f.txtName()->text(), "报价.2019");
    EXPECT_EQ(f.lblExtName()->text(), "xlsx");
    EXPECT_EQ(f.cbType()->currentText(), "报价");
    f.txtName()->setText(" 报价单 ");
    f.txtDesc()->setPlainText("new");
    emit f.btnConfirm()->Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    // No file was chosen, so bytes and extension stay as they were. The user also stays "first"
    // although "tester" is editing, and the title loses its outer blanks.
    EXPECT_EQ(Stored(sheet), QString("报价单|") + QByteArray("sheet\0bytes", 11).toHex().toUpper() + "|xlsx|new|" +
                                 QString::number(offer) + "|first");
    // The copy was made under the old title; left in place, it would be a file that no longer
    // belongs to the record.
    EXPECT_FALSE(QFile::exists(folder.file("file/报价.xlsx")));
    EXPECT_EQ(Line(file, Key(sheet)), "12 报价单 xlsx");
    EXPECT_EQ(Line(query, Key(sheet)), "12 报价单 xlsx");
    EXPECT_EQ(Line(bar, Key(sheet)), "6 报价单 xlsx");
    // Unlike the New window, a successful edit closes the window by itself, and that is what
    // restores the host windows.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar_.isEnabled());
}

TEST_F(FileWindowsTest, EditOfARecordDeletedMeanwhileReportsTheErrorAndChangesNothing)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLvFileid = Key(plain);
    auto w = Open<frmFileEdit>();
    EXPECT_EQ(w->windowTitle(), "文件-编辑");
    EXPECT_EQ(w->fields().txtName()->text(), longName) << "never cut";
    // The Edit window shows "无" for a record without an extension, while the manager and the View
    // window show an empty label for the same record.
    EXPECT_EQ(w->fields().lblExtName()->text(), "无");
    QDir().mkpath(folder.file("file"));
    // Without an extension the copy's name is the bare title, with no dot added.
    folder.write("file/" + longName, "copy");
    // The window has already loaded the record, so only the write itself can find out that the row
    // is gone.
    ExecuteSharedSql("delete from file where id=?", {plain});
    emit w->fields().btnConfirm()->Click();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：")) << ts.messages.messages[0];
    // The failed write must leave the list row and the copy untouched. The space at the end comes
    // from the row's empty description.
    EXPECT_EQ(Line(file, Key(plain)), "12 " + longName + " ");
    EXPECT_EQ(folder.read("file/" + longName), "copy");
    EXPECT_TRUE(w->isVisible());
    w->close();
}

TEST_F(FileWindowsTest, TheManagerLoadsARowAndAfterClearEveryEditNeedsAChosenFile)
{
    auto w = Open<frmFile>();
    FileFields& f = w->fields();
    ASSERT_EQ(w->RowCount(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(qvtest::RowShowsPicture(w->ListView1(), row, "imgFile")) << "every document row: " << row;
    EXPECT_EQ(f.lblExtName()->text(), "无");
    ChooseRow(*w, 1);
    EXPECT_EQ(w->LoadedId(), sheet);
    EXPECT_EQ(f.txtName()->text(), "报价.2019");
    EXPECT_EQ(f.lblExtName()->text(), "xlsx");
    EXPECT_EQ(f.cbType()->currentText(), "报价");
    EXPECT_EQ(f.txtFlag(), "0");
    // A file chosen for this record is forgotten when another row is loaded.
    Choose(f, WriteFile("other.doc", "other"));
    // A path kept from the earlier row would put that file's content into the record loaded now.
    ChooseRow(*w, 0);
    EXPECT_EQ(f.txtPath(), "");
    EXPECT_EQ(f.lblExtName()->text(), "");
    emit f.btnClear()->Click();
    // The flag turns from "0" to "1" on a clear. As the next steps show, loading another row does
    // not lift the demand for a file, so the edit of row 1 is refused although that record has a
    // stored document.
    EXPECT_EQ(f.txtFlag(), "1");
    EXPECT_EQ(f.lblExtName()->text(), "无");
    ChooseRow(*w, 1);
    emit w->findChild<XPCmdButton*>("btnFileEdit")->Click();
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择文件!"});
    // With a chosen file the change goes through and keeps the record's user.
    Choose(f, WriteFile("sheet.xls", "new sheet"));
    // Choosing sheet.xls put "sheet" into the name box, so the old title is set back. It also
    // shows that a record's own title does not count as taken.
    f.txtName()->setText("报价.2019");
    emit w->findChild<XPCmdButton*>("btnFileEdit")->Click();
    EXPECT_EQ(ts.messages.messages.last(), "编辑成功!");
    EXPECT_EQ(Stored(sheet), "报价.2019|" + QByteArray("new sheet").toHex().toUpper() + "|xls|d2|" + QString::number(offer) + "|first");
    EXPECT_EQ(w->RowById(QString::number(sheet))->cell(5), "xls");
    // After a successful edit nothing is loaded, and the edit button stays disabled until a row is
    // chosen again.
    EXPECT_EQ(w->LoadedId(), 0);
    EXPECT_FALSE(w->findChild<XPCmdButton*>("btnFileEdit")->isEnabled());
    w->close();
}

TEST_F(FileWindowsTest, TheManagerAddsDeletesAndExports)
{
    auto w = Open<frmFile>();
    FileFields& f = w->fields();
    f.cbType()->setCurrentIndex(2);
    f.CategoryChosen();
    // With the box ticked the title itself becomes "报价.xlsx", so its copy name is the same as that
    // of the fixture's "报价.2019" with extension xlsx.
    f.chkExtName()->setValue(1);
    Choose(f, WriteFile("报价.xlsx", "2020"));
    EXPECT_EQ(f.txtName()->text(), "报价.xlsx");
    emit w->findChild<XPCmdButton*>("btnFileNew")->Click();
    // The manager's add is silent on success, where the New window reports it.
    EXPECT_EQ(ts.messages.messages, QStringList{});
    ASSERT_EQ(w->RowCount(), 3);
    EXPECT_EQ(file.rows.size(), 4);
    EXPECT_EQ(f.txtName()->text(), "");
    EXPECT_EQ(f.cbType()->currentText(), "报价");

    // Two of the three documents share the copy name 报价.xlsx: one is exported, and a second
    // export writes nothing and reports the same.
    emit w->findChild<XPCmdButton*>("btnExportFle")->Click();
    emit w->findChild<XPCmdButton*>("btnExportFle")->Click();
    // Of three documents, the long title and one of the two sharing a name count as exported,
    // hence 2 and 1. The second run gives the same numbers because a file that already holds the
    // document's own bytes still counts.
    const QString expected = "已导出2个文件!\r\n(目录" + folder.file("file") +
                             "/)\r\n另有1个文件未导出（目录中已有同名的其他文件或文件名无效）!";
    EXPECT_EQ(ts.messages.messages, (QStringList{expected, expected}));
    // The fixture's sheet comes first and gets the shared name; the newer document is the one left
    // out.
    EXPECT_EQ(folder.read("file/报价.xlsx"), QByteArray("sheet\0bytes", 11));
    EXPECT_TRUE(ButtonsUsable(*w, {"btnFileNew", "btnExportFle"}));

    ChooseRow(*w, 0);
    emit w->findChild<XPCmdButton*>("btnFileDel")->Click();
    EXPECT_EQ(ts.messages.questions, QStringList{"您确认要删除此条记录吗?"});
    EXPECT_EQ(Stored(plain), "(gone)");
    EXPECT_EQ(w->RowCount(), 2);
    // The added record's id is not known here, so its key is read from the list. The check is
    // about the deleted row being gone and the count falling to 2.
    EXPECT_EQ(file.texts(), (QStringList{Key(sheet), file.rows[1].key, "数量：2"}));

    // After a search that matches nothing there is nothing to export.
    f.txtName()->setText("'nothing'");
    emit w->findChild<XPCmdButton*>("btnFileQuery")->Click();
    EXPECT_EQ(w->RowCount(), 0);
    emit w->findChild<XPCmdButton*>("btnExportFle")->Click();
    EXPECT_EQ(ts.messages.messages.last(), "没有要导出的文件！");
    w->close();
}

// Two documents of one copy name: "report.docx" (its title with the extension) and "report"
// (extension docx). The export writes the first as file/report.docx; the second's copy from its
// View window goes beside it under a name with its id and never over it, is reused by the next
// copy, and is the one file a change of the second removes.
TEST_F(FileWindowsTest, ACopyNeverReplacesAnotherDocumentOfTheSameName)
{
    // The pattern repeats only every 251 bytes, a prime, so blocks lost or swapped at the usual
    // buffer sizes would change the content.
    QByteArray first(30000, Qt::Uninitialized);
    for (int i = 0; i < first.size(); ++i)
        first[i] = char(i * 13 % 251);
    const QByteArray second(777, 'b');
    const qint64 withExtension = InsertRowShared(
        "file", {{"name", "report.docx"}, {"file", first}, {"extname", "docx"}, {"typeid", offer}});
    const qint64 without =
        InsertRowShared("file", {{"name", "report"}, {"file", second}, {"extname", "docx"}, {"typeid", offer}});
    {
        // The manager writes its export before a View window makes a copy, so file/report.docx
        // already belongs to the first document when the second one needs that name.
        auto manager = Open<frmFile>();
        emit manager->findChild<XPCmdButton*>("btnExportFle")->Click();
        manager->close();
    }
    ASSERT_TRUE(folder.read("file/report.docx") == first);

    // Opens the View window on the given record, copies, closes, and returns the files now on the
    // recorded clipboard.
    auto copy = [&](qint64 id) {
        ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Query;
        ts.dataHost.selection.txtLvid = Key(id);
        auto w = Open<frmFileView>();
        emit w->btnCopyFile()->Click();
        w->close();
        return ts.desktop.clipboardFiles;
    };
    // An id of 4, for example, gives file/report(4).docx.
    const QString own = QString("file/report(%1).docx").arg(without);
    for (int i = 0; i < 2; ++i) {  // the second copy reuses its file
        EXPECT_EQ(copy(without), QStringList{folder.file(own)});
        EXPECT_TRUE(folder.read(own) == second);
        EXPECT_TRUE(folder.read("file/report.docx") == first) << "the exported document stays";
    }
    EXPECT_EQ(copy(withExtension), QStringList{folder.file("file/report.docx")}) << "its own export is reused";
    EXPECT_TRUE(folder.read("file/report.docx") == first);

    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLvFileid = Key(without);
    auto edit = Open<frmFileEdit>();
    edit->fields().txtDesc()->setPlainText("changed");
    // The edit has to work out which file is the copy of this record. Removing by the plain name
    // would delete the other document's export.
    emit edit->fields().btnConfirm()->Click();
    EXPECT_EQ(ts.messages.messages.last(), "编辑成功!");
    EXPECT_FALSE(QFile::exists(folder.file(own))) << "the changed document's copy goes";
    EXPECT_TRUE(folder.read("file/report.docx") == first) << "another document's file stays";
}

TEST_F(FileWindowsTest, TheViewCopiesTheDocumentAsAFileWithTheExtensionItShows)
{
    struct Case {
        qint64 id;
        QString label, copy;
        QByteArray bytes;
    };
    // One document has an extension and a zero byte in its content, the other has neither; the
    // copy's name and bytes must be right for both.
    for (const Case& c : {Case{sheet, "xlsx", "file/报价.xlsx", QByteArray("sheet\0bytes", 11)},
                          Case{plain, "", "file/" + longName, QByteArray("plain bytes")}}) {
        ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Query;
        ts.dataHost.selection.txtLvid = Key(c.id);
        auto w = Open<frmFileView>();
        EXPECT_EQ(w->fields().lblExtName()->text(), c.label);
        // The View window shows the category but must not let it be changed.
        EXPECT_FALSE(w->fields().cbType()->isEnabled());
        for (int i = 0; i < 2; ++i) {  // the second copy reuses the file
            emit w->btnCopyFile()->Click();
            EXPECT_EQ(ts.desktop.clipboardFiles, QStringList{folder.file(c.copy)});
            EXPECT_EQ(folder.read(c.copy), c.bytes);
        }
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
    // Copying gives no message, neither the first time nor when the file is reused.
    EXPECT_EQ(ts.messages.messages, QStringList{});
}

}  // namespace
