/*
 * Holds the worksheets of both workbook layouts as constant tables and turns a layout's columns
 * into the SQL that fetches its cells. The full list is the shared sheets followed by the same
 * private sheets that make up the private workbook. OrderedSelect wraps a sheet's own statement as
 * a subquery, puts the expressions from Cells in front and leaves the ordering to AppendOrderBy.
 */
#include "maintenance/excel_layout.h"

namespace {

QList<ExcelSheetLayout> SharedSheets()
{
    return {
        {QStringLiteral("知识库"), DbKind::Shared, QStringLiteral("select * from v_knowledge"),
         QStringLiteral("select count(0) from v_knowledge"),
         {{QStringLiteral("标题"), QStringLiteral("name"), 30, false},
          {QStringLiteral("内容"), QStringLiteral("description"), 50, true},
          {QStringLiteral("小类"), QStringLiteral("goodsname"), 15, false},
          {QStringLiteral("大类"), QStringLiteral("TypeName"), 12, false}}},
        {QStringLiteral("公司事务"), DbKind::Shared, QStringLiteral("select * from type where itemid=3"),
         QStringLiteral("select count(0) from type where itemid=3"),
         {{QStringLiteral("标题"), QStringLiteral("name"), 30, false},
          {QStringLiteral("内容"), QStringLiteral("description"), 50, true},
          {QStringLiteral("网址"), QStringLiteral("url"), 30, true}}},
        {QStringLiteral("快递"), DbKind::Shared, QStringLiteral("select * from type where itemid=4"),
         QStringLiteral("select count(0) from type where itemid=4"),
         {{QStringLiteral("名称"), QStringLiteral("name"), 15, false},
          {QStringLiteral("网址"), QStringLiteral("url"), 50, false}}},
        {QStringLiteral("简洁"), DbKind::Shared, QStringLiteral("select * from v_simple"),
         QStringLiteral("select count(0) from simple"),
         {{QStringLiteral("名称"), QStringLiteral("name"), 30, false},
          {QStringLiteral("分类"), QStringLiteral("TypeName"), 15, false}}},
    };
}

QList<ExcelSheetLayout> PrivateSheets()
{
    return {
        {QStringLiteral("工具"), DbKind::Personal, QStringLiteral("select * from v_tools"),
         QStringLiteral("select count(0) from tools"),
         {{QStringLiteral("名称"), QStringLiteral("name"), 15, false},
          {QStringLiteral("路径"), QStringLiteral("path"), 30, false},
          {QStringLiteral("描述"), QStringLiteral("tooldesc"), 30, false},
          {QStringLiteral("分类"), QStringLiteral("TypeName"), 15, false}}},
        {QStringLiteral("私人知识库"), DbKind::Personal, QStringLiteral("select * from v_personal"),
         QStringLiteral("select count(0) from personal"),
         {{QStringLiteral("标题"), QStringLiteral("name"), 30, false},
          {QStringLiteral("内容"), QStringLiteral("description"), 50, true},
          {QStringLiteral("分类"), QStringLiteral("TypeName"), 15, false}}},
    };
}

}  // namespace

QString ExcelSheetLayout::OrderedSelect(ListOrder order, const QList<bool>& present) const
{
    // As a subquery the sheet's statement keeps its own where clause, and serialnum can be ordered
    // on although it is not among the cells selected.
    return AppendOrderBy(QStringLiteral("select ") + Cells(present) + QStringLiteral(" from (") + select +
                             QLatin1Char(')'),
                         QStringLiteral("serialnum"), order);
}

QString ExcelSheetLayout::Cells(const QList<bool>& present) const
{
    QStringList cells;
    // `present` is matched to `columns` by index; value() gives false past its end, so a short
    // list leaves out the trailing columns.
    for (int c = 0; c < columns.size(); ++c) {
        if (!present.value(c))
            continue;
        const QString name = QLatin1Char('"') + columns[c].field + QLatin1Char('"');
        // Only texts are cast to a blob; numbers and nulls keep their type. The one arg() fills
        // all three places with the quoted name.
        cells << QStringLiteral("case when typeof(%1)='text' then cast(%1 as blob) else %1 end").arg(name);
    }
    // With no column marked the statement stays valid and still yields one row for each record.
    if (cells.isEmpty())
        cells << QStringLiteral("null");
    return cells.join(QLatin1Char(','));
}

const QList<ExcelSheetLayout>& ExcelWorkbookLayout(ExcelWorkbookKind kind)
{
    // Built once, on first use; the reference handed out stays valid until the program ends.
    static const QList<ExcelSheetLayout> full = SharedSheets() + PrivateSheets();
    static const QList<ExcelSheetLayout> privateOnly = PrivateSheets();
    return kind == ExcelWorkbookKind::Full ? full : privateOnly;
}
