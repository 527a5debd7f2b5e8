// The program's file choosers as the user meets them: Qt's own dialog, whose type box shows each
// filter by the program's label (never by the patterns behind it) and lists the matching files in
// any letter case; and, in a program started in an English environment, its detail view writes
// type names (a folder's too), sizes and dates in Chinese while the programs it starts keep that environment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/qt_texts.h"
#include "app/settings.h"
#include "maintenance/backup_commands.h"
#include "maintenance/excel_export.h"
#include "maintenance/excel_import_command.h"
#include "phrases_tools/tool_logic.h"
#include "private_files/file_logic.h"
#include "qstring_print.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/common/picture_area.h"
#include "ui/common/file_pickers.h"

namespace {

// What an open file chooser shows once it lists its folder.
struct ChooserSight {
    bool seen = false;
    QStringList types;  // the type box, top to bottom
    QString currentType;
    QStringList names;           // the files listed, in the list's order
    QList<QStringList> details;  // the detail view's rows: name, size, type, date
    QStringList headers;         // the detail view's column titles
    QStringList cut;             // the titles of the size, type and date columns narrower than a text they show
};

// The columns after the name whose width leaves some text of theirs cut.
QStringList CutColumns(const QTreeView* view)
{
    QStringList cut;
    const QHeaderView* header = view->header();
    for (int column = 1; column < header->count(); ++column)
        if (!header->isSectionHidden(column) && header->sectionSize(column) < static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column))
            cut << view->model()->headerData(column, Qt::Horizontal).toString();
    return cut;
}

// Runs `open` (one of the program's choosers, which waits in its dialog) and, once the dialog is
// up, turns it to `folder`, switches it to its detail view by the view's button (as the user does)
// and waits until it lists and describes `entries` files and shows their details whole. Then notes
// what it shows and cancels it.
ChooserSight LookIntoChooser(const std::function<void()>& open, const QString& folder, int entries)
{
    ChooserSight sight;
    QPointer<QFileDialog> dialog;
    QTimer poll;
    QDeadlineTimer deadline(qvtest::kWaitMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dialog) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog)
                return;
            dialog->setDirectory(folder);
            QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("detailModeButton")), Qt::LeftButton);
        }
        const QTreeView* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QModelIndex root = view->rootIndex();
        const QAbstractItemModel* model = view->model();
        // The file types are read in the background after the names.
        const bool described = view->isVisible() && model->rowCount(root) == entries &&
                               !model->index(entries - 1, 2, root).data().toString().isEmpty() &&
                               CutColumns(view).isEmpty();
        if (!described && !deadline.hasExpired())
            return;
        poll.stop();
        sight.seen = true;
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < combo->count(); ++i)
            sight.types << combo->itemText(i);
        sight.currentType = combo->currentText();
        for (int row = 0; row < model->rowCount(root); ++row) {
            sight.names << model->index(row, 0, root).data().toString();
            QStringList columns;
            for (int column = 0; column < 4; ++column)
                columns << model->index(row, column, root).data().toString();
            sight.details << columns;
        }
        for (int column = 0; column < 4; ++column)
            sight.headers << model->headerData(column, Qt::Horizontal).toString();
        sight.cut = CutColumns(view);
        dialog->reject();
    });
    poll.start(10);
    open();
    return sight;
}

class FileChoosers : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(Files());
        for (const char* name : {"a.JPG", "b.jpg", "c.Jpeg", "d.png", "e.GIF", "notes.txt", "run", "tool.EXE",
                                 "old.BAK", "new.bak", "list.xlsx", "list.XLS"})
            folder.write(QStringLiteral("files/") + name, "x");
        // The dialog keeps its column widths and modes among the user's settings: each test starts
        // from none, as a first start does.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    }
    void TearDown() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    QString Files() const { return folder.file(QStringLiteral("files")); }

    qvtest::TempProgramFolder folder;
    QTemporaryDir config;
    Settings settings;
    qvui::DialogFilePicker picker;
};

TEST_F(FileChoosers, TheTypeBoxShowsTheProgramsLabelsAndTheListTakesAnyLetterCase)
{
    struct Case {
        const char* chooser;
        std::function<QString()> open;
        QStringList types;
        QString current;
        int entries;
        QStringList names;  // what the current type lists, in the list's order
    };
    const QStringList fileTypes = {
        "所有文件(*.*)",        "Word文件(*.docx;*.doc)", "Excel文件(*.xlsx;*.xls)",     "PPT文件(*.pptx;*.ppt)",
        "CAD文件(*.dwg;*.dxf)", "图片文件(*.jpg;*.jpeg)", "图片文件(*.gif;*.bmp;*.png)", "文本文件(*.txt)",
        "可执行文件(*.exe)"};
    const QStringList everything = {"a.JPG",     "b.jpg",   "c.Jpeg",    "d.png",   "e.GIF", "list.XLS",
                                    "list.xlsx", "new.bak", "notes.txt", "old.BAK", "run",   "tool.EXE"};
    const Case cases[] = {
        {"picture",
         [&] { return picker.ChooseFile(nullptr, kPictureChooserTitle, PictureChooserFilter()); },
         {"图片文件(*.jpg;*.jpeg)", "图片文件(*.gif;*.bmp;*.png)"},
         "图片文件(*.jpg;*.jpeg)",
         3,
         {"a.JPG", "b.jpg", "c.Jpeg"}},
        {"stored file",
         [&] {
             return picker.ChooseFileSelecting(nullptr, "选择文件", FileChooserFilter(), FileChooserFilters().first());
         },
         fileTypes, "所有文件(*.*)", 12, everything},
        {"tool",
         [&] {
             return picker.ChooseFileSelecting(nullptr, "选择工具", ToolChooserFilter(), ToolChooserSelectedFilter());
         },
         {"可执行文件(*.exe)", "VBS文件(*.vbs)", "bat文件(*.bat)", "reg文件(*.reg)", "所有文件(*.*)"},
         "所有文件(*.*)",
         12,
         everything},
        {"backup",
         [&] {
             qvui::FileDialogSetup setup = BackupFileSetup(DbKind::Shared, QDateTime::currentDateTime(), settings);
             return picker.ChooseFileAs(nullptr, setup);
         },
         {"备份文件(*.bak)"},
         "备份文件(*.bak)",
         2,
         {"new.bak", "old.BAK"}},
        {"restore",
         [&] { return picker.ChooseFileAs(nullptr, RestoreFileSetup(DbKind::Personal, settings)); },
         {"备份文件(*.bak)", "所有文件(*.*)"},
         "备份文件(*.bak)",
         2,
         {"new.bak", "old.BAK"}},
        {"import",
         [&] { return picker.ChooseFile(nullptr, ImportDialogTitle(), ImportDialogFilter()); },
         {"Excel文件(*.xlsx)", "Excel文件(*.xls)"},
         "Excel文件(*.xlsx)",
         1,
         {"list.xlsx"}},
        {"export",
         [&] { return picker.ChooseFileAs(nullptr, ExportFileSetup("导出", Files(), "导出.xlsx")); },
         {"Excel文件(*.xlsx)"},
         "Excel文件(*.xlsx)",
         1,
         {"list.xlsx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chooser);
        QString chosen = "not asked";
        const ChooserSight sight = LookIntoChooser([&] { chosen = c.open(); }, Files(), c.entries);
        ASSERT_TRUE(sight.seen);
        EXPECT_EQ(chosen, QString()) << "a cancel chooses nothing";
        EXPECT_EQ(sight.types, c.types);
        EXPECT_EQ(sight.currentType, c.current);
        QStringList names = sight.names;
        names.sort(Qt::CaseInsensitive);
        QStringList expected = c.names;
        expected.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, expected);
        EXPECT_EQ(sight.cut, QStringList()) << "the detail view's columns show their texts whole";
    }
}

// Runs `open` (a chooser of the program, waiting in its dialog) and, once the dialog is up, notes
// the folder it opened in and hands it to `answer`, which accepts or rejects it as the user does.
QString AnswerChooser(const std::function<void()>& open, const std::function<void(QFileDialog&)>& answer)
{
    QString opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            poll.stop();
            opened = dialog->directory().absolutePath();
            answer(*dialog);
            // An answer the dialog did not take ends in a cancel, which the test sees.
            QTimer::singleShot(qvtest::kWaitMs, dialog, [dialog] { dialog->reject(); });
            return;
        }
    });
    poll.start(10);
    open();
    return opened;
}

// The user types a full path into the name box and presses Enter.
void ChooseByName(QFileDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// Choosers of one kind open where the last of them chose a file while the program runs: the Excel
// import's and export's are one kind; a chooser of another kind neither follows nor moves them.
TEST_F(FileChoosers, ChoosersOfOneKindOpenWhereTheLastOfThemChose)
{
    for (const char* sub : {"exports", "imports", "other"})
        QDir().mkpath(folder.file(sub));
    folder.write("imports/book.xlsx", "x");
    folder.write("other/old.bak", "x");
    const QString exports = folder.file("exports"), imports = folder.file("imports");
    const auto exportChooser = [&] { return picker.ChooseFileAs(nullptr, ExportFileSetup("导出", Files(), "导出.xlsx")); };
    const auto importChooser = [&] { return picker.ChooseFileAs(nullptr, ImportFileSetup()); };

    // The first export opens where it is told; the file is chosen in another folder.
    QString chosen;
    EXPECT_EQ(AnswerChooser([&] { chosen = exportChooser(); },
                            [&](QFileDialog& d) { ChooseByName(d, exports + "/out"); }),
              Files());
    EXPECT_EQ(chosen, exports + "/out.xlsx");
    // The import opens there; a workbook chosen elsewhere moves the next export.
    EXPECT_EQ(AnswerChooser([&] { chosen = importChooser(); },
                            [&](QFileDialog& d) { ChooseByName(d, imports + "/book.xlsx"); }),
              exports);
    EXPECT_EQ(chosen, imports + "/book.xlsx");
    // A restore chosen in a third folder is another kind.
    AnswerChooser([&] { chosen = picker.ChooseFileAs(nullptr, RestoreFileSetup(DbKind::Personal, settings)); },
                  [&](QFileDialog& d) { ChooseByName(d, folder.file("other/old.bak")); });
    EXPECT_EQ(chosen, folder.file("other/old.bak"));
    EXPECT_EQ(AnswerChooser(exportChooser, [](QFileDialog& d) { d.reject(); }), imports);
    // A cancel moves nothing.
    EXPECT_EQ(AnswerChooser(importChooser, [](QFileDialog& d) { d.reject(); }), imports);

    // The picture choosers of every window are one kind, the tools' another: a picture chosen,
    // then a tool in another folder, and the next picture chooser opens where the picture was.
    folder.write("exports/photo.jpg", "x");
    folder.write("other/run.exe", "x");
    const auto pictureChooser = [&] { return picker.ChooseFile(nullptr, kPictureChooserTitle, PictureChooserFilter()); };
    AnswerChooser([&] { chosen = pictureChooser(); },
                  [&](QFileDialog& d) { ChooseByName(d, exports + "/photo.jpg"); });
    EXPECT_EQ(chosen, exports + "/photo.jpg");
    AnswerChooser([&] { chosen = picker.ChooseFileSelecting(nullptr, "选择工具", ToolChooserFilter(), ToolChooserSelectedFilter()); },
                  [&](QFileDialog& d) { ChooseByName(d, folder.file("other/run.exe")); });
    EXPECT_EQ(chosen, folder.file("other/run.exe"));
    EXPECT_EQ(AnswerChooser(pictureChooser, [](QFileDialog& d) { d.reject(); }), exports);
}

// A name longer than the folder's file system takes (in bytes: a Chinese character takes 3) in a
// save chooser: its accept button is greyed, a line under the name box says why, and Return in the
// name box is refused the same way, the line staying; a name that fits takes the line away and
// Return chooses it.
TEST_F(FileChoosers, ANameTooLongForTheFileSystemIsExplainedAndRefused)
{
    struct Typed {
        const char* what;
        QString name;
        bool tooLong[2];  // in the backup's chooser, in the export's (which adds ".xlsx")
    };
    const Typed typed[] = {
        {"256 letters", QString(256, 'n'), {true, true}},
        {"86 Chinese characters (258 bytes)", QString(86, QChar(0x540D)), {true, true}},
        {"255 letters", QString(255, 'n'), {false, true}},
        {"250 letters", QString(250, 'n'), {false, false}},
        {"a short name", "备份", {false, false}},
    };
    struct Chooser {
        const char* what;
        std::function<QString()> open;
        QString suffix;  // what the chooser adds to a name without one
    };
    const Chooser choosers[] = {
        {"backup",
         [&] { return picker.ChooseFileAs(nullptr, BackupFileSetup(DbKind::Shared, QDateTime::currentDateTime(), settings)); },
         ""},
        {"export", [&] { return picker.ChooseFileAs(nullptr, ExportFileSetup("导出", Files(), "导出.xlsx")); }, ".xlsx"},
    };
    const QString why = QStringLiteral("文件名或路径过长：最多255个字节（一个汉字占3个字节）");
    for (int c = 0; c < 2; ++c) {
        const Chooser& chooser = choosers[c];
        for (const Typed& t : typed) {
            const bool tooLong = t.tooLong[c];
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(chooser.what, t.what).toStdString());
            QString chosen = "not answered";
            QString shown, shownAfterReturn;
            bool saves = false, stays = false;
            QString folder;
            AnswerChooser([&] { chosen = chooser.open(); },
                          [&](QFileDialog& d) {
                              auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                              auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                              ASSERT_TRUE(name && buttons);
                              folder = d.directory().absolutePath();
                              const auto notice = [&] {
                                  const auto* line = d.findChild<QLabel*>(QStringLiteral("qvNameTooLong"));
                                  return line && !line->isHidden() ? line->text() : QString();
                              };
                              name->setText(t.name);
                              shown = notice();
                              saves = buttons->button(QDialogButtonBox::Save)->isEnabled();
                              QTest::keyClick(name, Qt::Key_Return);
                              stays = d.isVisible();
                              shownAfterReturn = notice();
                              if (stays)
                                  d.reject();
                          });
            EXPECT_EQ(shown, tooLong ? why : QString());
            EXPECT_EQ(saves, !tooLong) << "保存 greyed while the name is too long";
            EXPECT_EQ(stays, tooLong) << "Return refused while the name is too long";
            EXPECT_EQ(shownAfterReturn, tooLong ? why : QString());
            EXPECT_EQ(chosen, tooLong ? QString() : folder + "/" + t.name + chooser.suffix);
        }
    }
}

// ---- the program's locale, in a program of its own -------------------------------------------------

// The program's start in a child of the test program: an English environment, the locale made
// Chinese before the application object as the program's start does, Qt's Chinese texts, and the
// restore chooser in the detail view over the folder QV_CHOOSER_LOCALE_FOLDER. It prints the
// column titles, each row and the environment it would hand to a program it starts.
int ChooserLocaleChildIfAsked()
{
    const QString folder = qEnvironmentVariable("QV_CHOOSER_LOCALE_FOLDER");
    if (folder.isEmpty())
        return 0;
    UseChineseLocale();
    static int argc = 1;
    static char name[] = "chooser-locale";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const QtChineseTexts texts;
    QStringList lines;
    Settings settings;
    qvui::DialogFilePicker picker;
    const ChooserSight sight =
        LookIntoChooser([&] { picker.ChooseFileAs(nullptr, RestoreFileSetup(DbKind::Shared, settings)); }, folder, 3);
    lines << "headers " + sight.headers.join('|');
    // The rows in name order: the folder's model may hand them over before it has sorted them.
    QStringList rows;
    for (const QStringList& row : sight.details)
        rows << "row " + row.join('|');
    rows.sort();
    lines << rows;
    lines << "cut " + sight.cut.join('|');
    lines << "children LC_ALL=" + qEnvironmentVariable("LC_ALL") + " LANGUAGE=" + qEnvironmentVariable("LANGUAGE");
    std::fputs(qPrintable(lines.join('\n') + '\n'), stdout);
    std::fflush(stdout);
    _exit(0);
}

const int kChooserLocaleChild = ChooserLocaleChildIfAsked();

TEST(FileChooserLocale, AProgramStartedInEnglishShowsChineseTypesSizesAndDates)
{
    qvtest::TempProgramFolder folder;
    // Sizes, types and dates as wide as users meet them, in a dialog's first size.
    folder.write("corvix20261215.bak", QByteArray(100, '\0'));
    folder.write("corvix20261216.bak", QByteArray(34000, '\0'));
    const QDateTime modified(QDate(2026, 12, 15), QTime(9, 5));
    for (const char* name : {"corvix20261215.bak", "corvix20261216.bak"}) {
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    // A folder beside them: its type is a text of Qt's own too.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("旧备份")));
    const timespec times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder.file("旧备份")).constData(), times, 0), 0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LANG", "en_US.UTF-8");
    env.insert("LC_ALL", "en_US.UTF-8");
    env.insert("LANGUAGE", "en_US");
    env.insert("QV_CHOOSER_LOCALE_FOLDER", folder.path());
    const QTemporaryDir config;
    env.insert("XDG_CONFIG_HOME", config.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/proc/self/exe"), {});
    ASSERT_TRUE(child.waitForFinished(qvtest::kProgramMs));
    ASSERT_EQ(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"headers 名称|体积|类型|修改日期",
                                  "row corvix20261215.bak|100 字节|备份文件|2026/12/15 09:05",
                                  "row corvix20261216.bak|33.20 KiB|备份文件|2026/12/15 09:05",
                                  "row 旧备份||文件夹|2026/12/15 09:05",
                                  "cut ",
                                  "children LC_ALL=en_US.UTF-8 LANGUAGE=en_US"}));
}

}  // namespace
