// The stored documents' workflows on a fixture shared database with plain-list main views and a
// plain own list, with real files: the name and size rules of a chosen file, the names of the
// copies in the folder "file", the chooser's filters, the four writers' checks, writes and
// patches, a record deleted behind the window's back, a file that changed or cannot be read at the
// save, the delete, the statements and the export.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "app/chosen_file.h"
#include "app/chosen_file_rules.h"
#include "app/globals.h"
#include "app/numbered_error.h"
#include "chat/cache_files.h"
#include "data/database.h"
#include "data/pylib.h"
#include "file_test_support.h"
#include "private_files/file_logic.h"
#include "orphan_rows.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"
#include "ui/common/plain_item_list.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

// A qint64 factor, which the size cases below multiply by fractions and cast back: 10.4 * kMb is
// 10905190.4 and becomes 10905190 bytes.
constexpr qint64 kMb = 1024 * 1024;

using PlainFileList = qvtest::PlainItemList<FileItem>;

using fakeviews::Lines;
using fakeviews::Row;

// Every byte value, so that a copy that is not byte for byte shows.
QByteArray AllBytes(int repeat = 1)
{
    // The bytes 0 to 255 are laid down `repeat` times, so the length tells the copies apart: 256
    // bytes by default, 512 for 2, 768 for 3. The zero byte and the values above 127 show a store
    // that treats the document as text.
    QByteArray b;
    for (int r = 0; r < repeat; ++r)
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
    return b;
}

// The name is split at its dots. Unticked, the title is the part before the first dot; ticked, it
// is the first two parts, so "report.final.docx" gives "report" or "report.final". The extension
// is the second part in both cases, "final" here and not "docx". An empty extension is shown by
// the label "无".
TEST(StoredFileRules, TitleAndExtensionOfAChosenFile)
{
    struct Case {
        QString path;
        bool ticked;
        QString title, extension, label;
    };
    // Dots in a folder name must not count: "/my.docs/readme" has no extension. A leading dot
    // leaves an empty first part, so ".bashrc" unticked has an empty title and the extension
    // "bashrc".
    const QList<Case> cases = {
        {"/docs/report.docx", false, "report", "docx", "docx"},
        {"/docs/report.docx", true, "report.docx", "docx", "docx"},
        {"/docs/report.final.docx", false, "report", "final", "final"},
        {"/docs/report.final.docx", true, "report.final", "final", "final"},
        {"/docs/report.2019.xlsx", false, "report", "2019", "2019"},
        {"/docs/report.2019.xlsx", true, "report.2019", "2019", "2019"},
        {"/my.docs/readme", false, "readme", "", "无"},
        {"/my.docs/readme", true, "readme", "", "无"},
        {"/home/u/.bashrc", false, "", "bashrc", "bashrc"},
        {"/home/u/.bashrc", true, ".bashrc", "bashrc", "bashrc"},
        {"/tmp/name.", false, "name", "", "无"},
        {"/tmp/name.", true, "name.", "", "无"},
        {"/tmp/a\\b.c.txt", false, "a\\b", "c", "c"},  // "\" is part of the name here
        {"/tmp/ two words .pdf", false, " two words ", "pdf", "pdf"},
    };
    for (const Case& c : cases) {
        const FileTitle t = FileTitleFromPath(c.path, c.ticked);
        EXPECT_EQ(t.title, c.title) << c.path << " ticked " << c.ticked;
        EXPECT_EQ(t.extension, c.extension) << c.path;
        EXPECT_EQ(t.label(), c.label) << c.path;
    }
}

// A size is rounded to whole megabytes before it is compared with the limit, a tie going to the
// even number. 11010048 bytes are exactly 10.5 MB, round to 10 and pass a limit of 10; one byte
// more rounds to 11 and fails. 11.5 MB rounds up to 12 and fails a limit of 11.
TEST(StoredFileRules, SizeRuleEmptyFirstThenWholeMegabytesHalfToEven)
{
    struct Case {
        qint64 bytes;
        int limit;
        FileSize size;
    };
    // Emptiness is decided before the limit is looked at, so 0 bytes are Empty even with a limit
    // of -1. A single byte rounds to 0 MB and so passes a limit of 0.
    const QList<Case> cases = {
        {0, 10, FileSize::Empty},
        {0, -1, FileSize::Empty},
        {1, 0, FileSize::Ok},
        {11010048, 10, FileSize::Ok},  // 10.5 MB: rounds to 10
        {11010049, 10, FileSize::TooBig},
        {qint64(10.4 * kMb), 10, FileSize::Ok},
        {qint64(10.6 * kMb), 10, FileSize::TooBig},
        {qint64(11.5 * kMb), 11, FileSize::TooBig},  // rounds to 12
        {qint64(20 * kMb), 20, FileSize::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFileSize(c.bytes, c.limit), c.size) << c.bytes << " / " << c.limit;
    EXPECT_EQ(FileSizeMessage(FileSize::Empty, 10), "文件内容不能为空！");
    EXPECT_EQ(FileSizeMessage(FileSize::TooBig, 10), "文件不能大于10M！");
    EXPECT_EQ(FileSizeMessage(FileSize::Ok, 10), "");
}

// A copy's name is the trimmed title cut at its first dot, plus the extension, with each "/"
// turned into "_". The extension "../../y" becomes ".._.._y", which after "x" and the joining dot
// gives "x..._.._y". "无" counts as no extension. An empty stem is refused only when the extension
// is empty too: ".hidden" with "cfg" still gives ".cfg".
TEST(StoredFileRules, CopyNamesAreOneNameDirectlyInTheFileFolder)
{
    qvtest::TempProgramFolder folder;
    struct Case {
        QString title, extension, name;  // "" name: refused
    };
    const QList<Case> cases = {
        {" report.final ", "docx", "report.docx"},
        {"report", "无", "report"},
        {"report", "", "report"},
        {"report.2019", "xlsx", "report.xlsx"},
        {"a/b", "txt", "a_b.txt"},
        {"../../etc/passwd", "", ""},  // the stem before the first "." is empty
        {"../x", "sh", ".sh"},
        {"..", "", ""},
        {".", "", ""},
        {".hidden", "", ""},
        {".hidden", "cfg", ".cfg"},
        {"x", "../../y", "x..._.._y"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString path = StoredFileCopyPath(c.title, c.extension);
        EXPECT_EQ(path, c.name.isEmpty() ? QString() : folder.file("file/" + c.name)) << c.title << " / " << c.extension;
        // A separator that survived in the name would move the copy's parent away from "file",
        // which this check catches apart from the spelling of the name.
        if (!path.isEmpty()) {
            EXPECT_EQ(QFileInfo(path).absolutePath(), folder.file("file"));
        }
    }
}

TEST(StoredFileRules, TheChooserListsNineFiltersAndTheFirstMatchesEveryFile)
{
    const QStringList filters = FileChooserFilters();
    ASSERT_EQ(filters.size(), 9);
    const QStringList labels = {"所有文件(*.*)",         "Word文件(*.docx;*.doc)",      "Excel文件(*.xlsx;*.xls)",
                                "PPT文件(*.pptx;*.ppt)", "CAD文件(*.dwg;*.dxf)",        "图片文件(*.jpg;*.jpeg)",
                                "图片文件(*.gif;*.bmp;*.png)", "文本文件(*.txt)", "可执行文件(*.exe)"};
    // The labels are compared as beginnings, so a filter may carry more text after its label.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(filters[i].startsWith(labels[i])) << filters[i];
    // ";;" is the separator Qt's file dialog expects between filters in one string.
    EXPECT_EQ(FileChooserFilter(), filters.join(";;"));
    struct Match {
        int filter;
        QString name;
        bool matches;
    };
    // Matching ignores case and covers the whole name: "REPORT.DOCX" passes the Word filter,
    // "report.docx.bak" does not. The first filter must also take "readme", which has no dot
    // although the label reads *.*.
    for (const Match& m : {Match{0, "readme", true}, Match{0, "a.b.c", true}, Match{1, "REPORT.DOCX", true},
                           Match{1, "report.docx.bak", false}, Match{2, "sheet.xls", true}, Match{5, "p.JPEG", true},
                           Match{6, "p.jpg", false}, Match{8, "setup.exe", true}})
        EXPECT_EQ(FilterMatches(filters[m.filter], m.name), m.matches) << m.filter << " " << m.name;
}

// The size has to come from the file on disk. The two sparse files lie one byte apart on either
// side of the rounding tie at 10.5 MB, so with a limit of 10 the first is accepted and the second
// refused.
TEST(StoredFileRules, AChoiceMeasuresTheRealFile)
{
    qvtest::TempProgramFolder folder;
    ASSERT_TRUE(qvtest::MakeSparseFile(folder.file("half.docx"), 11010048));
    ASSERT_TRUE(qvtest::MakeSparseFile(folder.file("more.docx"), 11010049));
    folder.write("empty.txt", "");
    QDir().mkpath(folder.file("folder.d"));

    const FileChoice half = ChooseDocument(folder.file("half.docx"), false, 10);
    EXPECT_TRUE(half.chosen);
    EXPECT_EQ(half.size, FileSize::Ok);
    EXPECT_EQ(half.path, folder.file("half.docx"));
    EXPECT_EQ(half.title.title, "half");
    EXPECT_EQ(half.title.label(), "docx");
    struct Refused {
        QString name;
        FileSize size;
    };
    // A refused file still counts as chosen, but its path comes back empty and the size says why.
    // A caller that looks at `chosen` alone would go on with no file.
    for (const Refused& r : {Refused{"more.docx", FileSize::TooBig}, Refused{"empty.txt", FileSize::Empty}}) {
        const FileChoice c = ChooseDocument(folder.file(r.name), true, 10);
        EXPECT_TRUE(c.chosen) << r.name;
        EXPECT_EQ(c.size, r.size) << r.name;
        EXPECT_EQ(c.path, "") << r.name;
    }
    // An empty path means that nothing was picked; it is reported through `chosen` and raises no
    // error.
    EXPECT_FALSE(ChooseDocument("", false, 10).chosen);
    struct Error {
        QString name;
        int number;
    };
    for (const Error& e : {Error{"missing.docx", kChosenFileNotFound}, Error{"folder.d", kChosenFileAccess}}) {
        try {
            ChooseDocument(folder.file(e.name), false, 10);
            // Without this line a call that returns normally would skip the catch block and the
            // case would pass unnoticed.
            ADD_FAILURE() << "no error for " << e.name;
        } catch (const NumberedError& error) {
            EXPECT_EQ(error.number(), e.number) << e.name;
        }
    }
}

// Gives each test two categories, two documents and three fake main lists that already show those
// documents. SaveFile and DeleteItem work on the real shared database and patch these lists, so a
// test can compare the tables, the lists and the folder "file" after one call.
class FileLogicTest : public ::testing::Test {
protected:
    // Some tests call this again inside their loops, so it has to rebuild the tables, the copies
    // and the main lists from whatever the last case left. It does not touch `own`; those tests
    // set that list themselves.
    void SetUp() override
    {
        // Added records must carry this name, while the two documents below carry "first"; an edit
        // that replaced the user name would show.
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        // With a limit of 1 a file of 1.6 MB is already too big, since it rounds to 2.
        g_MaxFileMB = 1;
        EnsureDatabases();
        // A case run again starts from empty tables and no copies.
        ExecuteSharedSql("delete from file");
        // Categories go after the documents, whose typeid points at them.
        ExecuteSharedSql("delete from filetype");
        QDir(folder.file("file")).removeRecursively();
        // removeRecursively takes away a folder; this takes away a plain file or a link standing
        // at the same name.
        QFile::remove(folder.file("file"));
        work = InsertRowShared("filetype", {{"name", "合同"}, {"serialnum", 1}});
        home = InsertRowShared("filetype", {{"name", "报价"}, {"serialnum", 2}});
        plain = InsertRowShared("file", {{"name", "Plain"}, {"file", QByteArray("plain bytes")}, {"extname", "txt"},
                                         {"filedesc", "d1"}, {"typeid", work}, {"username", "first"}});
        // The name is picked for two rules at once: its quote breaks SQL that is pasted together
        // instead of bound, and its dot makes the copy's stem "it's" instead of the full name.
        quoted = InsertRowShared("file", {{"name", "it's.v2"}, {"file", AllBytes()}, {"extname", "docx"},
                                          {"filedesc", "d2"}, {"typeid", home}, {"username", "first"}});
        views.settings = &qvtest::DbConfig();  // a new row goes where the test's Sort puts it
        views.lvFile = &file;
        views.lvQuery = &query;
        views.barList = &bar;
        // The count row comes last and counts the rows above it. The query list also holds "W3", a
        // row that is no document, which has to survive the changes and deletes of documents. The
        // bar has no count row and shows the documents in the opposite order.
        file.rows = {Row(Key(plain), 12, "Plain", "txt"), Row(Key(quoted), 12, "it's.v2", "docx"), MakeCountRow(2)};
        query.rows = {Row("W3", 7, "knowledge", "d"), Row(Key(quoted), 12, "it's.v2", "docx"), MakeCountRow(2)};
        bar.rows = {Row(Key(quoted), 6, "it's.v2", "docx"), Row(Key(plain), 6, "Plain", "txt")};
    }
    // Each test must leave the shared database closed, so a session that outlives its call fails
    // the test here.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    // Document rows are found in the lists by "F" and the record's id, for example F7 for id 7,
    // which keeps them apart from rows such as "W3".
    static QString Key(qint64 id) { return "F" + QString::number(id); }
    // A form that passes the category check. The blanks around the description have to be trimmed,
    // so that "about" is stored. An empty path in an edit keeps the stored document, and the
    // label, not the path, supplies the extension.
    FileForm Form(const QString& name, const QString& path, const QString& label = "docx") const
    {
        FileForm f;
        f.name = name;
        f.path = path;
        f.extensionLabel = label;
        f.description = " about ";
        f.categoryIndex = 2;
        f.categoryId = QString::number(home);
        f.categoryName = "报价";
        return f;
    }
    // The whole table as one string, taken before and after a step to show that nothing was
    // written. hex() keeps zero bytes and other binary content comparable as text; a null and an
    // empty text look the same here.
    QString Table() const
    {
        QStringList t;
        for (const QSqlRecord& r : QueryRowsShared("select id,name,hex(file),extname,filedesc,typeid,username,pycode "
                                                   "from file order by id"))
            for (int i = 0; i < r.count(); ++i)
                t << r.value(i).toString();
        return t.join('|');
    }
    // A record without a value reads as the text "null", so it cannot pass for an empty document.
    QByteArray Stored(qint64 id) const { return GetStoredFileShared("file", id).value_or(QByteArray("null")); }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        folder.write(name, bytes);
        return folder.file(name);
    }
    // Runs the real save against the test's own list and main views. The id is 0 for an add;
    // `loaded` is the name and extension the record had when it was loaded, by which an edit finds
    // the old copy.
    FileSave Save(FileWriter writer, const FileForm& form, qint64 id = 0, const FileCopyName& loaded = {})
    {
        return SaveFile(writer, form, id, loaded, pinyin, &own, &views);
    }

    // Declared first, so the folder is made before the other members and destroyed after them.
    qvtest::TempProgramFolder folder;
    qint64 work = 0, home = 0, plain = 0, quoted = 0;
    FakeList file{true}, query{true}, bar{false};
    // Holds pointers to the three lists above, set in SetUp, so a patch made through it is seen
    // directly in `file`, `query` and `bar`.
    MainViewSet views;
    PlainFileList own;
    clsPYLib pinyin;
};

// Several forms break more than one rule, and the expected message shows which check comes first.
// A manager edit with id 0, a blank name and no file must complain about the missing record; an
// add with a blank name and no file must ask for the file, with the focus on the name.
TEST_F(FileLogicTest, EachWriterChecksInOrderAndStoresNothingWhenRefused)
{
    const QString doc = WriteFile("doc.docx", "x");
    // Just the index is set to 0 while the category id stays valid, so the refusal has to come
    // from the index.
    FileForm noCategory = Form("NoCat", doc);
    noCategory.categoryIndex = 0;
    // With this flag an edit may no longer fall back on the stored document, so the empty path is
    // refused.
    FileForm mustChoose = Form("Plain", "");
    mustChoose.needsNewDocument = true;
    struct Case {
        const char* what;
        FileWriter writer;
        FileForm form;
        qint64 id;
        QString message;
        FileField focus;
    };
    // Names are trimmed before the search for duplicates, so " it's.v2 " is taken. The last case
    // saves the record under its own name, which must pass the duplicate check for the category
    // check to be reached.
    const QList<Case> cases = {
        {"add without a file, blank name", FileWriter::ManagerAdd, Form(" ", ""), 0, "请选择文件!", FileField::Name},
        {"New, blank name", FileWriter::NewConfirm, Form("  \t", doc), 0, "请输入名称!", FileField::Name},
        {"New, a name with a quote taken", FileWriter::NewConfirm, Form(" it's.v2 ", doc), 0, "名称已经存在!",
         FileField::None},
        {"add, no category", FileWriter::ManagerAdd, noCategory, 0, "请选择分类!", FileField::Category},
        {"manager edit, nothing loaded", FileWriter::ManagerEdit, Form(" ", ""), 0, "请选择要编辑的记录!",
         FileField::None},
        {"edit after 清除 without a file", FileWriter::ManagerEdit, mustChoose, plain, "请选择文件!", FileField::Name},
        {"Edit, another record's name", FileWriter::EditConfirm, Form("it's.v2", ""), plain, "名称已经存在!",
         FileField::None},
        {"Edit, no category", FileWriter::EditConfirm, [&] { FileForm f = noCategory; f.name = "Plain"; return f; }(),
         plain, "请选择分类!", FileField::Category},
    };
    // One snapshot serves the whole loop, because no case may write.
    const QString before = Table();
    for (const Case& c : cases) {
        const FileSave saved = Save(c.writer, c.form, c.id);
        EXPECT_FALSE(saved.written()) << c.what;
        EXPECT_EQ(saved.check.message, c.message) << c.what;
        EXPECT_EQ(saved.check.focus, c.focus) << c.what;
    }
    EXPECT_EQ(Table(), before);
    EXPECT_TRUE(own.rows.isEmpty());
    EXPECT_EQ(Lines(file).size(), 3);
}

// Follows an add through the table, the stored bytes and the lists. ManagerAdd also puts a row in
// the window's own list; NewConfirm leaves that list alone although it receives the same pointer.
TEST_F(FileLogicTest, AnAddStoresTheDocumentWholeAndPlacesItsRowBySort)
{
    struct Case {
        const char* sort;
        FileWriter writer;
        QString label;
        int at;  // index of the new row in lvFile
    };
    // Sort 1 puts the new row at index 2, behind the two documents but before the count row; Sort
    // 2 and 4 put it at index 0.
    for (const Case& c : {Case{"1", FileWriter::ManagerAdd, "xlsx", 2}, Case{"2", FileWriter::NewConfirm, "无", 0},
                          Case{"4", FileWriter::ManagerAdd, "2019", 0}}) {
        // Starts each case again from two documents. The test's Sort has to be set after this
        // call, which resets it to 1.
        SetUp();
        own.rows.clear();
        qvtest::DbConfig().SetText(SettingKey::Sort, c.sort);
        const QByteArray bytes = AllBytes(3);
        // The label differs from the file's real extension in two cases, so that the stored
        // extension is seen to come from the form: "2019" is stored for a file ending in ".xlsx".
        // The path itself holds a blank and Chinese characters.
        const FileSave saved = Save(c.writer, Form(" O'Brien 's ", WriteFile("報 價.xlsx", bytes), c.label));
        ASSERT_TRUE(saved.written()) << c.sort;
        EXPECT_EQ(saved.read, FileRead::Read);
        // value(0) gives an empty record if the row is missing, so the comparisons below fail
        // instead of reading past the end.
        const QSqlRecord r = QueryRowsShared("select name,extname,filedesc,typeid,username from file where id=?",
                                             {saved.id})
                                 .value(0);
        EXPECT_EQ(r.value(0).toString(), "O'Brien 's");
        EXPECT_EQ(r.value(1).toString(), c.label == "无" ? "" : c.label);
        EXPECT_EQ(r.value(2).toString(), "about");
        EXPECT_EQ(r.value(3).toLongLong(), home);
        EXPECT_EQ(r.value(4).toString(), "tester");
        EXPECT_EQ(Stored(saved.id), bytes);
        EXPECT_EQ(Lines(file).at(c.at),
                  QString("%1 12 O'Brien 's %2").arg(Key(saved.id), c.label == "无" ? "" : c.label))
            << c.sort;
        EXPECT_EQ(file.rows.last().title, "数量：3");
        EXPECT_EQ(query.rows.size(), 3);  // an add leaves the query list and the bar alone
        EXPECT_EQ(bar.rows.size(), 2);
        EXPECT_EQ(own.rows.size(), c.writer == FileWriter::ManagerAdd ? 1 : 0);
    }
    // A file list that was never filled gets the row and a count row reading 1.
    SetUp();
    // Clearing removes the count row as well, so the add has to create it: one document and one
    // count row make the two rows expected below.
    file.rows.clear();
    ASSERT_TRUE(Save(FileWriter::NewConfirm, Form("First", WriteFile("a.txt", "a"), "txt")).written());
    EXPECT_EQ(file.texts().last(), "数量：1");
    EXPECT_EQ(file.rows.size(), 2);
}

// An edit must rewrite the record's row in each list that shows it and remove the outdated copy,
// while other documents' copies stay. The first case changes the description and keeps the
// document; the second replaces the document and drops its extension.
TEST_F(FileLogicTest, AChangeRewritesTheRecordsRowsAndDropsItsCopy)
{
    struct Case {
        const char* what;
        FileWriter writer;
        bool newDocument;
        QString label;
    };
    for (const Case& c : {Case{"manager, description only", FileWriter::ManagerEdit, false, "docx"},
                          Case{"Edit, a new document without extension", FileWriter::EditConfirm, true, "无"}}) {
        SetUp();
        own.rows = {FileItem{quoted, "it's.v2", "d2", "报价", "docx"}};
        // The record's copy under its id (another document's bytes hold its first name), and
        // another document's copy.
        QDir().mkpath(folder.file("file"));
        folder.write("file/it's.docx", "another document of this name");
        // With "it's.docx" held by other content, the record's copy carries the id in brackets,
        // for example "it's(7).docx" for id 7. Its bytes equal the stored document.
        folder.write(QString("file/it's(%1).docx").arg(quoted), AllBytes());
        folder.write("file/Plain.txt", "plain bytes");
        // 512 bytes against the 256 stored before, so old and new content cannot be confused.
        const QByteArray replacement = AllBytes(2);
        FileForm form = Form(" it's.v2 ", c.newDocument ? WriteFile("new", replacement) : QString(), c.label);
        // The name and extension from before the change are passed along. In the second case the
        // new extension is empty, so the old copy's name could not be worked out from the form.
        const FileSave saved = Save(c.writer, form, quoted, {"it's.v2", "docx"});
        ASSERT_TRUE(saved.written()) << c.what;  // its own name is no duplicate
        const QSqlRecord r =
            QueryRowsShared("select username,extname,filedesc from file where id=?", {quoted}).value(0);
        EXPECT_EQ(r.value(0).toString(), "first") << c.what;
        EXPECT_EQ(r.value(1).toString(), c.label == "无" ? "" : c.label) << c.what;
        EXPECT_EQ(r.value(2).toString(), "about") << c.what;
        EXPECT_EQ(Stored(quoted), c.newDocument ? replacement : AllBytes()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(folder.file(QString("file/it's(%1).docx").arg(quoted)))) << c.what;
        // This file has the record's plain copy name but other bytes, so the edit must not delete
        // it.
        EXPECT_EQ(folder.read("file/it's.docx"), "another document of this name") << c.what;
        EXPECT_EQ(folder.read("file/Plain.txt"), "plain bytes") << c.what;
        const QString ext = c.label == "无" ? "" : c.label;
        EXPECT_EQ(Lines(file).at(1), QString("%1 12 it's.v2 %2").arg(Key(quoted), ext)) << c.what;
        EXPECT_EQ(Lines(query).at(1), QString("%1 12 it's.v2 %2").arg(Key(quoted), ext)) << c.what;
        EXPECT_EQ(Lines(bar).at(0), QString("%1 6 it's.v2 %2").arg(Key(quoted), ext)) << c.what;
        // ManagerEdit alone patches the window's own list; after EditConfirm the old description
        // is still there.
        EXPECT_EQ(own.rows.at(0).description, c.writer == FileWriter::ManagerEdit ? "about" : "d2") << c.what;
    }
}

// The file is checked again at the save, not just when it was chosen. A size problem is returned
// in `read`, while a vanished file or a deleted record is thrown as a numbered error; either way
// the table, the lists and the copy stay as they were.
TEST_F(FileLogicTest, AFileThatChangedOrVanishedOrARecordDeletedMeanwhileWritesAndPatchesNothing)
{
    QDir().mkpath(folder.file("file"));
    folder.write("file/it's.docx", "cached");
    const QString doc = WriteFile("doc.docx", "small");
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        FileRead read;    // when the save returns
        int errorNumber;  // when it throws
    };
    // The order matters: the loop does not restore the database, so the case that deletes the
    // record has to be last. 1.6 MB rounds to 2 and exceeds the limit of 1.
    const QList<Case> cases = {
        {"grown past the limit since the choice",
         [&] { ASSERT_TRUE(qvtest::MakeSparseFile(doc, qint64(1.6 * kMb))); }, FileRead::TooBig, 0},
        {"emptied since the choice", [&] { folder.write("doc.docx", ""); }, FileRead::Empty, 0},
        {"gone since the choice", [&] { QFile::remove(doc); }, FileRead::None, kChosenFileNotFound},
        {"record deleted meanwhile", [&] { ExecuteSharedSql("delete from file where id=?", {quoted}); },
         FileRead::None, kDbErrorNoRow},
    };
    for (const Case& c : cases) {
        // Puts the file back, since the case before may have enlarged, emptied or removed it.
        folder.write("doc.docx", "small");
        c.meanwhile();
        // Taken after `meanwhile`, so that the deletion made by the last case itself does not
        // count as a change.
        const QString before = Table();
        const QStringList lists = Lines(file) + Lines(query) + Lines(bar);
        FileSave saved;
        int number = 0;
        try {
            saved = Save(FileWriter::EditConfirm, Form("Renamed", doc), quoted, {"it's.v2", "docx"});
        } catch (const NumberedError& e) {
            number = e.number();
        }
        EXPECT_EQ(number, c.errorNumber) << c.what;
        EXPECT_FALSE(saved.written()) << c.what;
        // After a throw `saved` still has its initial value, so `read` says something only when
        // the save returned.
        if (!number) {
            EXPECT_EQ(saved.read, c.read) << c.what;
        }
        EXPECT_EQ(Table(), before) << c.what;
        EXPECT_EQ(Lines(file) + Lines(query) + Lines(bar), lists) << c.what;
        EXPECT_EQ(folder.read("file/it's.docx"), "cached") << c.what;
    }
    EXPECT_EQ(FileReadMessage(FileWriter::EditConfirm, FileRead::TooBig, 1), "文件不能大于1M！");
    EXPECT_EQ(FileReadMessage(FileWriter::NewConfirm, FileRead::Empty, 1), "文件内容不能为空！");
}

TEST_F(FileLogicTest, AFileThatCannotBeReadAsksToCloseItAndWritesNothing)
{
    const QString doc = WriteFile("locked.docx", "secret");
    // The owner keeps just the right to write, so opening the file for reading fails for an
    // ordinary user.
    QFile::setPermissions(doc, QFileDevice::WriteOwner);
    const QString before = Table();
    struct Case {
        FileWriter writer;
        qint64 id;
        QString message;
    };
    for (const Case& c : {Case{FileWriter::NewConfirm, 0, "请先关闭此文件后再新增！"},
                          Case{FileWriter::ManagerEdit, quoted, "请先关闭此文件后再编辑！"}}) {
        FileSave saved;
        // The save still has to reach the database under the changed identity, which is why the
        // program folder is handed over.
        qvtest::AsOrdinaryUser(folder.path(), [&] { saved = Save(c.writer, Form("Locked", doc), c.id); });
        EXPECT_FALSE(saved.written()) << c.message;
        EXPECT_EQ(saved.read, FileRead::Unreadable) << c.message;
        EXPECT_EQ(FileReadMessage(c.writer, saved.read, 1), c.message);
    }
    EXPECT_EQ(Table(), before);
}

// The count rows must follow the delete: both lists go from 2 to 1, and in the query list the
// remaining one is "W3", so the count covers rows of other kinds too. The bar simply loses its
// row.
TEST_F(FileLogicTest, ADeleteTakesTheRowOutOfEveryListThatShowsIt)
{
    own.rows = {FileItem{plain, "Plain", "d1", "合同", "txt"}, FileItem{quoted, "it's.v2", "d2", "报价", "docx"}};
    DeleteItem(FileWrites(), quoted, &own, &views);
    EXPECT_EQ(CountShared("select count(0) from file where id=?", {quoted}), 0);
    EXPECT_EQ(own.rows.size(), 1);
    EXPECT_EQ(file.texts(), (QStringList{Key(plain), "数量：1"}));
    EXPECT_EQ(query.texts(), (QStringList{"W3", "数量：1"}));
    EXPECT_EQ(bar.texts(), (QStringList{Key(plain)}));
}

TEST_F(FileLogicTest, StatementsMatchNamesLiterally)
{
    // No category has the id 999. The document must still be listed, with an empty category name,
    // which an inner join would lose.
    qvtest::InsertOrphanRow(DbKind::Shared, "file", {{"name", "100% sure"}, {"typeid", 999}});
    // The query and the session are local, so both are closed when the names are returned, as
    // TearDown demands.
    auto names = [](const FileStatement& s) {
        QStringList t;
        DbSession session = OpenSharedDb();
        QSqlQuery q = session.exec(s.sql, s.params);
        while (q.next()) {
            const FileItem item = ReadFileItem(q);
            t << item.name + "/" + item.categoryName + "/" + item.extension;
        }
        return t;
    };
    qvtest::DbConfig().SetText(SettingKey::Sort, "2");
    EXPECT_EQ(names(FileListStatement(qvtest::DbOrder())),
              (QStringList{"100% sure//", "it's.v2/报价/docx", "Plain/合同/txt"}));
    // The search text is trimmed to "%" and must match that character itself; as a wildcard it
    // would bring back all three documents. In the same way "_" must find none, while a blank
    // search lists all three.
    EXPECT_EQ(names(FileQueryStatement(" % ", qvtest::DbOrder())), QStringList{"100% sure//"});
    EXPECT_EQ(names(FileQueryStatement("'", qvtest::DbOrder())), QStringList{"it's.v2/报价/docx"});
    EXPECT_EQ(names(FileQueryStatement("   ", qvtest::DbOrder())).size(), 3);
    EXPECT_EQ(names(FileQueryStatement("_", qvtest::DbOrder())), QStringList{});
    const FileItem row = ReadFileRow(quoted);
    EXPECT_EQ(row.name + "|" + row.extension + "|" + row.description + "|" + row.categoryName, "it's.v2|docx|d2|报价");
    // An id without a record is an error, not an empty item.
    EXPECT_THROW(ReadFileRow(quoted + 100), DbError);
}

// The six documents end in three ways: two are exported, three are counted as not exported, and
// the one without content appears in neither number.
TEST_F(FileLogicTest, TheExportWritesEachDocumentOnceAndNeverOverAnotherFile)
{
    // Two documents sharing stem and extension, one without content, one whose name makes no
    // file name, and a file of other content standing at a document's name.
    const qint64 q2019 = InsertRowShared("file", {{"name", "报价.2019"}, {"file", QByteArray("2019")}, {"extname", "xlsx"}});
    // Both names are cut to the stem "报价" and want "报价.xlsx". The first one gets the file, and the
    // second is counted as not exported instead of overwriting it.
    InsertRowShared("file", {{"name", "报价.2020"}, {"file", QByteArray("2020")}, {"extname", "xlsx"}});
    InsertRowShared("file", {{"name", "Null"}, {"extname", "txt"}});
    InsertRowShared("file", {{"name", ".."}, {"file", QByteArray("dots")}, {"extname", ""}});
    QDir().mkpath(folder.file("file"));
    folder.write("file/Plain.txt", "someone else's");

    const FileExport first = ExportStoredFiles();
    EXPECT_EQ(first.exported, 2);     // it's.docx, 报价.xlsx (the 2019 one)
    EXPECT_EQ(first.notExported, 3);  // Plain.txt held, the 2020 one, ".."
    EXPECT_EQ(folder.read("file/it's.docx"), AllBytes());
    EXPECT_EQ(folder.read("file/报价.xlsx"), Stored(q2019));
    EXPECT_EQ(folder.read("file/Plain.txt"), "someone else's");
    // The full listing also proves that the export left no temporary or extra file behind.
    EXPECT_EQ(qvtest::FilesUnder(folder.path()),
              (QStringList{"corvix.dll", "file/Plain.txt", "file/it's.docx", "file/报价.xlsx", "personal.dll"}));

    // A second run finds its own files with the right content: they count as exported again, but
    // the unchanged modification time shows that they were not rewritten.
    const QDateTime written = QFileInfo(folder.file("file/it's.docx")).lastModified();
    const FileExport again = ExportStoredFiles();
    EXPECT_EQ(again.exported, first.exported);
    EXPECT_EQ(again.notExported, first.notExported);
    EXPECT_EQ(QFileInfo(folder.file("file/it's.docx")).lastModified(), written);
    EXPECT_EQ(qvtest::FilesUnder(folder.path()).size(), 5);

    // The second sentence appears when something was left out; with {2, 0} it is missing, and with
    // nothing in either number the message says that there is nothing to export.
    EXPECT_EQ(FileExportMessage(again), "已导出2个文件!\r\n(目录" + folder.file("file") +
                                            "/)\r\n另有3个文件未导出（目录中已有同名的其他文件或文件名无效）!");
    EXPECT_EQ(FileExportMessage({2, 0}), "已导出2个文件!\r\n(目录" + folder.file("file") + "/)");
    EXPECT_EQ(FileExportMessage({}), "没有要导出的文件！");
}

// Writing through the link would replace "outside.txt", which lies outside the folder "file". The
// linked name counts as held by another file, so "Plain" is not exported, the link stays in place,
// and just "it's.docx" is written.
TEST_F(FileLogicTest, TheExportNeverFollowsALinkAtADocumentsName)
{
    QDir().mkpath(folder.file("file"));
    folder.write("outside.txt", "keep me");
    ASSERT_TRUE(QFile::link(folder.file("outside.txt"), folder.file("file/Plain.txt")));
    const FileExport result = ExportStoredFiles();
    EXPECT_EQ(result.exported, 1);
    EXPECT_EQ(result.notExported, 1);
    EXPECT_EQ(folder.read("outside.txt"), "keep me");
    EXPECT_TRUE(QFileInfo(folder.file("file/Plain.txt")).isSymLink());
}

}  // namespace
