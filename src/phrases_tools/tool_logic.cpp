/*
 * Holds the rules for saving, reading, listing and opening tools, apart from any widget. A save
 * goes through SaveTool: CheckTool judges the form by the rules of the writer, the row is inserted
 * or updated, and then PatchSavedItem brings the lists up to date through the callbacks in
 * ToolWrites. That order matters, because an exception from the database must leave the lists
 * unpatched. Reading goes through one shared select list, whose column order ReadToolItem relies
 * on. The file helpers turn a chosen path into form values and a stored path into a folder to
 * open.
 */
#include "phrases_tools/tool_logic.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "app/file_utils.h"
#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "chat/shell_open.h"
#include "data/database.h"
#include "data/pylib.h"
#include "platform/desktop.h"
#include "browse/entry_keys.h"
#include "browse/item_writes.h"
#include "browse/main_views.h"

namespace {

constexpr int kBarIconShift = 6;  // the bar's pictures are the main window's less six

QString ToolKey(qint64 id)
{
    return RowKey::Tool(id).text();
}

// The path is trimmed as in the database values, so that a patched row shows what was stored.
ToolItem ItemOf(const ToolForm& form, qint64 id)
{
    ToolItem item = CategorisedItemOf<ToolItem>(form, id);
    item.path = form.path.trimmed();
    item.type = form.isFile ? 1 : 0;
    return item;
}

ListRowData MainToolRow(const ToolItem& item)
{
    ListRowData row;
    row.key = ToolKey(item.id);
    row.icon = ToolMainIcon(item.type);
    row.title = item.name;
    row.description = item.path;
    return row;
}

// ReadToolItem reads these columns by position; a change in their order or number has to be made
// there as well.
const QString kSelectTools = QStringLiteral("select id,name,path,tooldesc,type,TypeName from v_tools");

// A new tool gets a row in the main tools list; the query list and the bar's list are not touched.
void ToolAdded(MainViewSet& views, const ToolItem& item)
{
    AddPanelRow(views, BrowseList::Tools, MainToolRow(item));
}

// The rows take the picture, the name and the path; their other cells stay.
void ToolChanged(MainViewSet& views, const ToolItem& item)
{
    UpdateToolRow(views.lvTools, item.id, ToolMainIcon(item.type), 0, item.name, item.path);
    UpdateToolRow(views.lvQuery, item.id, ToolMainIcon(item.type), 0, item.name, item.path);
    UpdateToolRow(views.barList, item.id, ToolBarIcon(item.type), 1, item.name, item.path);
}

void ToolRemoved(MainViewSet& views, qint64 id)
{
    RemoveItemFromMainViews(views, QStringLiteral("L"), QString::number(id), BrowseList::Tools);
}

}  // namespace

const ItemWrites<ToolItem>& ToolWrites()
{
    // Built at the first call and kept for the program's life, so callers may hold the reference.
    static const ItemWrites<ToolItem> writes{.db = DbKind::Personal,
                                             .deleteSql = QStringLiteral("delete from tools where id=?"),
                                             .added = ToolAdded,
                                             .changed = ToolChanged,
                                             .removed = ToolRemoved};
    return writes;
}

int ToolMainIcon(int type)
{
    return ToolIcon(type);
}

int ToolBarIcon(int type)
{
    // With the main picture at 11 + type, a file (type 1) has 12 in the main window and 12 - 6 = 6
    // in the bar.
    return ToolIcon(type) - kBarIconShift;
}

// The values stand in the order existing row, text for an empty name, patch of the manager's own
// list.
ToolWriterRules ToolWriterRulesOf(ToolWriter writer)
{
    switch (writer) {
    case ToolWriter::ManagerAdd: return {false, kToolEnterNameMessage, true};
    case ToolWriter::NewConfirm: return {false, kToolNameEmptyMessage, false};
    case ToolWriter::ManagerEdit: return {true, kToolEnterNameMessage, true};
    case ToolWriter::EditConfirm: return {true, kToolEnterNameMessage, false};
    }
    return {};
}

ToolCheck CheckTool(ToolWriter writer, const ToolForm& form, qint64 id)
{
    const ToolWriterRules rules = ToolWriterRulesOf(writer);
    if (rules.existing && id <= 0)
        return ToolCheck::Refused(kToolSelectEditMessage);
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        return ToolCheck::Refused(rules.emptyNameMessage, ToolField::Name);
    // A change excludes its own id, or saving tool 7 under its unchanged name would count tool 7
    // itself and be refused.
    const int taken = rules.existing
                          ? CountPersonal(QStringLiteral("select count(0) from tools where name=? and id<>?"), {name, id})
                          : CountPersonal(QStringLiteral("select count(0) from tools where name=?"), {name});
    if (taken >= 1)
        return ToolCheck::Refused(kToolNameExistsMessage);
    const QString path = form.path.trimmed();
    if (path.isEmpty())
        return ToolCheck::Refused(kToolEnterPathMessage, ToolField::Path);
    // Needed besides the box's typing limit, since text set from code, such as a chosen file's
    // path, is not cut. 250 characters pass, 251 are refused.
    if (path.size() > kToolPathMaxLength)
        return ToolCheck::Refused(kToolPathTooLongMessage);
    // Refuses the prompt at index 0 and also -1, Qt's index for no selection.
    if (form.categoryIndex <= 0)
        return ToolCheck::Refused(kToolChooseCategoryMessage, ToolField::Category);
    return {};
}

ToolSave SaveTool(ToolWriter writer, const ToolForm& form, qint64 id, const clsPYLib& pinyin, ToolManagerList* own,
                  MainViewSet* views)
{
    const ToolWriterRules rules = ToolWriterRulesOf(writer);
    ToolSave result;
    result.check = CheckTool(writer, form, id);
    if (!result.check.ok)
        return result;

    const QString name = form.name.trimmed();
    DbValues values{{QStringLiteral("name"), name},
                    {QStringLiteral("path"), form.path.trimmed()},
                    {QStringLiteral("tooldesc"), form.description.trimmed()},
                    {QStringLiteral("pycode"), pinyin.getPYEx(name)},
                    {QStringLiteral("type"), form.isFile ? 1 : 0},
                    {QStringLiteral("typeid"), form.categoryId.trimmed().toLongLong()}};
    if (rules.existing) {
        // A count other than one throws before the patch below, so the lists don't show a change
        // the database didn't take.
        if (UpdateRowPersonal(QStringLiteral("tools"), id, values) != 1)
            throw DbError(kDbErrorNoRow, kToolGoneMessage);
        result.id = id;
    } else {
        // The user name is set on insert alone; an update leaves the stored one as it was.
        values.append({QStringLiteral("username"), g_UserName});
        result.id = InsertRowPersonal(QStringLiteral("tools"), values);
    }

    // The item carries the id of the written row, for an insert the new one. A list passed as
    // `own` is ignored unless the writer's rules allow patching it.
    PatchSavedItem(ToolWrites(), ItemOf(form, result.id), rules.existing, rules.patchesOwnList ? own : nullptr, views);
    return result;
}

bool UpdateToolRow(ListViewPatch* list, qint64 id, int picture, int16_t mode, const QString& name, const QString& path)
{
    if (!list || list->rowCount() == 0)
        return false;
    // The search returns 0 for no match, so 0 is never used as a row here.
    const int index = FindListItemIndex(ToolKey(id), list, mode);
    if (index == 0)
        return false;
    // The row is copied, changed in three places and put back whole, which keeps its remaining
    // cells.
    ListRowData row = list->row(index);
    row.icon = picture;
    row.title = name.trimmed();
    row.description = path.trimmed();
    list->setRow(index, row);
    return true;
}

ToolItem ReadToolItem(const QSqlQuery& q)
{
    ToolItem item;
    item.id = q.value(0).toLongLong();
    item.name = q.value(1).toString().trimmed();
    item.path = q.value(2).toString().trimmed();
    item.description = q.value(3).toString().trimmed();
    item.type = q.value(4).toInt();
    item.categoryName = q.value(5).toString().trimmed();
    return item;
}

ToolItem ReadTool(qint64 id)
{
    return ReadItemRow(DbKind::Personal, kSelectTools + QStringLiteral(" where id=?"), id, kToolGoneMessage,
                       ReadToolItem);
}

ToolStatement ToolListStatement(ListOrder order)
{
    return NameSearchStatement(kSelectTools, QString(), order);
}

ToolStatement ToolQueryStatement(const QString& name, ListOrder order)
{
    return NameSearchStatement(kSelectTools, name, order);
}

QString ToolChooserFilter()
{
    // Ends with the preselected filter's own text, so that the preselection matches an entry
    // exactly.
    return QStringLiteral("可执行文件(*.exe);;VBS文件(*.vbs);;bat文件(*.bat);;reg文件(*.reg);;") +
           ToolChooserSelectedFilter();
}

QString ToolChooserSelectedFilter()
{
    return QStringLiteral("所有文件(*.*) (*)");
}

ToolFileChoice ToolFileFromPath(const QString& chosenPath, bool withExtension)
{
    ToolFileChoice c;
    if (chosenPath.isEmpty())
        return c;
    c.chosen = true;
    c.path = chosenPath;
    // Without a "/" lastIndexOf gives -1, and -1 + 1 = 0 takes the whole text as the name.
    const QString file = chosenPath.mid(chosenPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!file.contains(QLatin1Char('.')) || file.startsWith(QLatin1Char('.'))) {
        c.name = file;
    } else {
        // The test above guarantees a dot, hence at least two pieces. "setup.tar.gz" gives "setup"
        // and the extension "tar", so the name is "setup" or, with the extension wanted,
        // "setup.tar".
        const QStringList pieces = file.split(QLatin1Char('.'));
        const QString first = pieces.at(0);
        c.extension = pieces.at(1);
        c.name = withExtension ? first + QLatin1Char('.') + c.extension : first;
    }
    const QFileInfo info(chosenPath);
    // The second test finds programs without a known extension. It asks for a regular file first,
    // because folders commonly carry execute permission too.
    const bool program = IsExecutableExt(c.extension) || (info.isFile() && info.isExecutable());
    c.isFile = !program;
    return c;
}

QString ToolFolderOf(const QString& path)
{
    // The slash is kept, so "/tool" gives the root "/" and not an empty text, which would mean no
    // folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

bool OpenToolFolder(qv::Desktop& desktop, MessageBoxes& messages, const QString& pathBox)
{
    const QString path = pathBox.trimmed();
    if (path.isEmpty()) {
        messages.Message(kToolOpenPathEmptyMessage);
        return false;
    }
    QString folder = ToolFolderOf(path);
    // "tools/a.sh" gives "tools/", which is then joined to the program folder. A bare "a.sh" has
    // no folder part, skips this step and ends in the not-found message.
    if (!folder.isEmpty() && QDir::isRelativePath(folder))
        folder = JoinProgramPath(ProgramFolder(), folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        messages.Message(kPathNotFoundMessage);
        return false;
    }
    return desktop.OpenDocument(folder);
}
