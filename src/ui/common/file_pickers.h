#pragma once
// The program's file and folder pickers: Qt's own file dialog set up the program's way, behind
// the interfaces that tests answer with fakes (Services::filePicker, Services::folderPicker).
#include <QHash>
#include <QString>

class QFileDialog;
class QWidget;

namespace qvui {
// "" on cancel; otherwise the folder with one trailing "/" ("/" stays "/").
QString FolderWithTrailingSlash(const QString& folder);

// Lets the user pick a folder (Services::folderPicker); tests answer with a fake.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder as the folder dialog gives it, "" for a cancel.
    virtual QString ChooseFolder(QWidget* owner, const QString& title) = 0;
};
// The program's picker: the folder dialog.
class DialogFolderPicker : public FolderPicker {
public:
    QString ChooseFolder(QWidget* owner, const QString& title) override;
};

// How a file chooser opens: to save or to open, its title and filter (Qt's form) with the group
// chosen when it opens ("" the first), the folder it starts in ("" its own default), the file name
// it proposes, the suffix a name typed without one gets (save only; "" none), and its kind.
//
// Choosers of one kind (kind not ""; the Excel import's and export's are one kind) share a folder
// while the program runs: each opens in the folder where the last of them chose a file, as long
// as that is still a folder; startFolder is where the first one opens.
struct FileDialogSetup {
    bool save = false;
    QString title;
    QString filter;
    QString selectedFilter;
    QString startFolder;
    QString fileName;
    QString defaultSuffix;
    QString kind;
};

// Sets up a file chooser of the program. It is always Qt's own dialog: it speaks the program's
// language (Qt's Chinese texts, the program's locale) and lists names the same way on every
// desktop, where a desktop's own dialog would show its own texts and compare with case.
// filter: Qt's form, groups joined by ";;". The type box shows each group by its label alone
// ("图片文件(*.jpg;*.jpeg)"), never by the patterns that match: a group "label (patterns)" shows
// its label; a group with one pair of parentheses ("备份文件(*.bak)") shows whole and matches the
// patterns inside them. selectedFilter (one group as written in filter) is chosen when it opens.
// The detail view shows sizes, types and dates whole; the names take the rest of its width. A name
// typed longer than the folder's file system takes (in bytes, as it stores them) greys the accept
// button and is explained under the name box; the dialogs of DialogFilePicker refuse it also when
// Return in the name box hands it over.
void SetUpFileDialog(QFileDialog& dialog, const QString& filter, const QString& selectedFilter = QString());

// Lets the user pick a file to open (Services::filePicker); tests answer with a fake.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file's full path, "" for a cancel. filter: Qt's form ("Name (*.a *.b);;...",
    // shown as SetUpFileDialog says).
    virtual QString ChooseFile(QWidget* owner, const QString& title, const QString& filter) = 0;
    // The same with one group of the filter chosen when the chooser opens.
    virtual QString ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                        const QString& selectedFilter)
    {
        (void)selectedFilter;
        return ChooseFile(owner, title, filter);
    }
    // The chosen file's full path, "" for a cancel, with the chooser opened as `setup` says.
    virtual QString ChooseFileAs(QWidget* owner, const FileDialogSetup& setup)
    {
        return ChooseFile(owner, setup.title, setup.filter);
    }
};
// The program's picker: the open-file dialog. It keeps each kind's folder for as long as it lives
// (the program makes one at its start). A chooser asked for by ChooseFile or ChooseFileSelecting
// is of the kind of its filter: the picture choosers of every window are one kind, the stored
// documents' another.
class DialogFilePicker : public FilePicker {
public:
    QString ChooseFile(QWidget* owner, const QString& title, const QString& filter) override;
    QString ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                const QString& selectedFilter) override;
    QString ChooseFileAs(QWidget* owner, const FileDialogSetup& setup) override;

private:
    QHash<QString, QString> m_kindFolders;  // kind -> the folder of the last file chosen
};
}  // namespace qvui

// Lets the user pick a folder with `picker`. Returns it with a trailing "/" ("/" for the root),
// or "" when the user cancels.
QString BrowseForFolder(qvui::FolderPicker& picker, QWidget* owner, const QString& title);
