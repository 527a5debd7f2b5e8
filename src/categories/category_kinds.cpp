/*
 * Builds one constant row per panel category kind and hands it out by bar. Each row starts in a
 * base builder that fills in tables, key prefix, bar and window names, then passes through small
 * steps that each switch on one flag. Fields no step touches keep the defaults of CategoryKind,
 * such as the name limit of 20 and the standard texts.
 */
#include "categories/category_kinds.h"

namespace {

CategoryKind Kind(DbKind db, const char* categoryTable, const char* recordTable, const char* recordKeyPrefix,
                  BrowseList panelList, CategoryBar bar, const char* windowStem,
                  QString BrowseSelection::*categoryIdBox)
{
    CategoryKind k;
    k.tables = {db, QString::fromLatin1(categoryTable), QString::fromLatin1(recordTable)};
    k.recordKeyPrefix = QString::fromLatin1(recordKeyPrefix);
    k.panelList = panelList;
    k.bar = bar;
    // The three window names share one stem: "frmToolsType" also yields "frmToolsTypeNew" and
    // "frmToolsTypeEdit".
    const QString stem = QString::fromLatin1(windowStem);
    k.managerWindow = stem;
    k.newWindow = stem + QStringLiteral("New");
    k.editWindow = stem + QStringLiteral("Edit");
    k.categoryIdBox = categoryIdBox;
    return k;
}

CategoryKind Blank(CategoryKind k)
{
    k.refuseBlankName = true;
    return k;
}

CategoryKind RenamedByUser(CategoryKind k)
{
    k.renameWritesUser = true;
    return k;
}

}  // namespace

// The rows are function statics, all built on the first call that gets here, whichever bar it asks
// for. They last until the program ends, so a caller may keep the pointer and must not delete it.
const CategoryKind* PanelCategoryKind(CategoryBar bar)
{
    // The phrase and tool categories refuse a name of blanks ("请输入名称!") instead of storing an
    // empty name.
    static const CategoryKind simple = Blank(Kind(DbKind::Shared, "simpletype", "simple", "S", BrowseList::Simple,
                                                  CategoryBar::Simple, "frmSimpleType", &BrowseSelection::txtSimpleTypeId));
    // The stored-file and private categories refuse a name of blanks too; a private category keeps
    // the user who last renamed it.
    static const CategoryKind file = Blank(Kind(DbKind::Shared, "filetype", "file", "F", BrowseList::File, CategoryBar::File,
                                          "frmFileType", &BrowseSelection::txtFileTypeId));
    static const CategoryKind tools = Blank(Kind(DbKind::Personal, "toolstype", "tools", "L", BrowseList::Tools,
                                                 CategoryBar::Tools, "frmToolsType", &BrowseSelection::txtToolsTypeId));
    static const CategoryKind personal =
        RenamedByUser(Blank(Kind(DbKind::Personal, "personaltype", "personal", "P", BrowseList::Personal,
                                 CategoryBar::Personal, "frmPersonalType", &BrowseSelection::txtPersonalTypeid)));
    switch (bar) {
    case CategoryBar::Simple:
        return &simple;
    case CategoryBar::File:
        return &file;
    case CategoryBar::Tools:
        return &tools;
    case CategoryBar::Personal:
        return &personal;
    // Named without a default label, so a compiler that checks enum switches can point out a newly
    // added bar.
    case CategoryBar::Big:
    case CategoryBar::Little:
        break;
    }
    return nullptr;
}
