#include "ui/common/file_pickers.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <unistd.h>

#include "app/chosen_file_rules.h"
#include "app/qt_edge.h"

namespace qvui {

QString FolderWithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace qvui

namespace {

// A group as the dialog takes it when it shows only labels: "label (patterns)". A group whose only
// parentheses hold its patterns ("备份文件(*.bak)") keeps its whole text as the label.
QString GroupWithSeparatePatterns(const QString& group)
{
    static const QRegularExpression lastParentheses(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = lastParentheses.match(group);
    if (!m.hasMatch() || m.captured(1).trimmed().endsWith(QLatin1Char(')')))
        return group;
    QString patterns = m.captured(2);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return group + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// The detail view shows its size, type and date columns whole, sized to what they show as the
// folder's rows and their types arrive, and the name column takes the rest of the width (Qt sizes
// them for short English texts and stretches the date).
void FitDetailColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The longest file name, in bytes, the file system of `folder` takes (0 when it does not say).
long NameLimitOf(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(),
                                  _PC_NAME_MAX);
    return limit > 0 ? limit : 0;
}

// The button that takes the name: 保存 in a save chooser, 打开 in an open one.
QPushButton* AcceptButton(const QFileDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons)
        return nullptr;
    return buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                          : QDialogButtonBox::Open);
}

// Watches the name typed into a chooser against the longest name the file system of the folder
// shown takes. The dialog itself counts a name's characters, not the bytes the file system
// stores (a Chinese character takes 3): it greys its accept button for 256 letters but not for
// 86 Chinese characters, and takes whatever Return hands it. While the name is too long, the
// button is greyed and a line under the name box says why (objectName "qvNameTooLong").
class NameLengthCheck : public QObject {
public:
    NameLengthCheck(QFileDialog& dialog, QLineEdit* edit, QLabel* notice)
        : QObject(&dialog), m_dialog(dialog), m_edit(edit), m_notice(notice)
    {
        setObjectName(QStringLiteral("qvNameLengthCheck"));
    }
    static NameLengthCheck* Of(const QFileDialog& dialog)
    {
        return dialog.findChild<NameLengthCheck*>(QStringLiteral("qvNameLengthCheck"), Qt::FindDirectChildrenOnly);
    }
    // Brings the line and the button up to date with the name now; true while it is too long. Runs
    // after the dialog's own check of the name (connected after it), which sets the button anew.
    bool Update()
    {
        // The name as the dialog hands it over (with its default suffix), in the folder it names.
        const QString name = m_edit->text().isEmpty() ? QString() : m_dialog.selectedFiles().value(0);
        long limit = NameLimitOf(QFileInfo(name).absolutePath());
        if (limit == 0)
            limit = NameLimitOf(m_dialog.directory().absolutePath());
        const bool tooLong = FileNameTooLong(name, limit);
        if (tooLong)
            m_notice->setText(FileNameTooLongText(limit));
        m_notice->setVisible(tooLong);
        if (tooLong)
            if (QPushButton* button = AcceptButton(m_dialog))
                button->setEnabled(false);
        return tooLong;
    }

private:
    QFileDialog& m_dialog;
    QLineEdit* m_edit;
    QLabel* m_notice;
};

void ExplainTooLongNames(QFileDialog& dialog)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* grid = dialog.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    if (!edit || !grid)
        return;
    auto* notice = new QLabel(&dialog);
    notice->setObjectName(QStringLiteral("qvNameTooLong"));
    notice->setStyleSheet(QStringLiteral("color: #c00000"));
    notice->hide();
    grid->addWidget(notice, grid->rowCount(), 1, 1, grid->columnCount() - 1);
    auto* check = new NameLengthCheck(dialog, edit, notice);
    QObject::connect(edit, &QLineEdit::textChanged, check, Guarded([check] { check->Update(); }));
    QObject::connect(&dialog, &QFileDialog::directoryEntered, check, Guarded([check] { check->Update(); }));
}

// The program's file chooser: Qt's dialog, which takes no name the file system cannot store, by
// Return in the name box no more than by its greyed button; the line under the name box stays.
class ProgramFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override
    try {
        if (NameLengthCheck* check = NameLengthCheck::Of(*this); check && check->Update())
            return;
        QFileDialog::accept();
    } catch (...) {
        ReportAtEdge();
    }
};

// Runs an open dialog; the chosen file's path, "" for a cancel.
QString ChosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void qvui::SetUpFileDialog(QFileDialog& dialog, const QString& filter, const QString& selectedFilter)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    FitDetailColumns(dialog);
    ExplainTooLongNames(dialog);
    QStringList groups = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    for (QString& group : groups)
        group = GroupWithSeparatePatterns(group);
    dialog.setNameFilters(groups);
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(GroupWithSeparatePatterns(selectedFilter));
}

QString qvui::DialogFolderPicker::ChooseFolder(QWidget* owner, const QString& title)
{
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    FitDetailColumns(dialog);
    return ChosenFile(dialog);
}

QString qvui::DialogFilePicker::ChooseFile(QWidget* owner, const QString& title, const QString& filter)
{
    return ChooseFileSelecting(owner, title, filter, QString());
}

QString qvui::DialogFilePicker::ChooseFileSelecting(QWidget* owner, const QString& title, const QString& filter,
                                                    const QString& selectedFilter)
{
    FileDialogSetup setup;
    setup.title = title;
    setup.filter = filter;
    setup.selectedFilter = selectedFilter;
    setup.kind = filter;
    return ChooseFileAs(owner, setup);
}

QString qvui::DialogFilePicker::ChooseFileAs(QWidget* owner, const FileDialogSetup& setup)
{
    QString start = setup.startFolder;
    if (!setup.kind.isEmpty()) {
        const QString last = m_kindFolders.value(setup.kind);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            start = last;
    }
    ProgramFileDialog dialog(owner, setup.title, start);
    SetUpFileDialog(dialog, setup.filter, setup.selectedFilter);
    dialog.setAcceptMode(setup.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(setup.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (setup.save && !setup.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    const QString chosen = ChosenFile(dialog);
    if (!chosen.isEmpty() && !setup.kind.isEmpty())
        m_kindFolders.insert(setup.kind, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString BrowseForFolder(qvui::FolderPicker& picker, QWidget* owner, const QString& title)
{
    return qvui::FolderWithTrailingSlash(picker.ChooseFolder(owner, title));
}
