#pragma once
// What the Excel benchmarks make: the shared database of four big categories of fifty small ones
// each and `items` knowledge items of 200 characters spread over them, named from number `first`
// on; and large workbooks written part by part.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "data/database.h"
#include "xlsx_deflate_writer.h"

namespace qvtest {

inline void AddExcelBenchKnowledge(int items, int first = 0)
{
    DbSession db(DbKind::Shared);
    db.beginTransaction();
    QList<qint64> smalls, bigs;
    for (int b = 0; b < 4; ++b) {
        const qint64 big = db.insertRow("type", {{"name", QStringLiteral("大类%1").arg(b)}, {"itemid", 2}});
        for (int s = 0; s < 50; ++s) {
            smalls << db.insertRow("goods", {{"name", QStringLiteral("小类%1-%2").arg(b).arg(s)}, {"typeid", big}});
            bigs << big;
        }
    }
    const QString description(200, QChar(0x77e5));
    for (int i = 0; i < items; ++i)
        db.insertRow("knowledge", {{"name", QStringLiteral("知识条目%1").arg(first + i)},
                                   {"description", description},
                                   {"typeid", bigs[i % bigs.size()]},
                                   {"goodsid", smalls[i % smalls.size()]}});
    db.commit();
}

// A cell of inline text, with its reference when `ref` is given ("A2"; without it the cell follows
// the one before, as some writers store them).
inline QByteArray InlineTextCell(const QString& text, const QByteArray& ref = {})
{
    return (ref.isEmpty() ? QByteArray("<c") : "<c r=\"" + ref + "\"") + " t=\"inlineStr\"><is><t>" + text.toUtf8() +
           "</t></is></c>";
}

// A workbook whose first worksheet holds the rows 1 (the header) to `lastRow` that `rowXml` gives,
// written 1,000 rows at a time, and the other five worksheets of the full workbook one valid row each.
inline void WriteLargeKnowledgeWorkbook(const QString& path, int lastRow, const std::function<QByteArray(int)>& rowXml)
{
    auto next = std::make_shared<int>(0);
    auto knowledge = [=]() -> QByteArray {
        const int at = (*next)++;
        if (at == 0)
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                   "spreadsheetml/2006/main\"><sheetData>" +
                   rowXml(1);
        const int first = (at - 1) * 1000 + 2;
        if (first > lastRow)
            return first - 1000 <= lastRow ? QByteArray("</sheetData></worksheet>") : QByteArray();
        QByteArray chunk;
        for (int r = first; r < first + 1000 && r <= lastRow; ++r)
            chunk += rowXml(r);
        return chunk;
    };
    const auto row = [](int r, const QStringList& cells) {
        QByteArray xml = "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < cells.size(); ++c)
            xml += InlineTextCell(cells[c], QByteArray(1, char('A' + c)) + QByteArray::number(r));
        return xml + "</row>";
    };
    QList<QByteArray> sheets{SheetXml("")};
    const QList<QStringList> others{{"事务", "说明", "http://a"},
                                    {"快递", "http://kd"},
                                    {"您好", "问候"},
                                    {"计算", "/bin/bc", "计算器", "工具类"},
                                    {"私事", "内容", "私类"}};
    for (const QStringList& cells : others)
        sheets << SheetXml(QString::fromUtf8(row(1, {"h"}) + row(2, cells)));
    WriteDeflatedWorkbook(path, MinimalWorkbook(sheets), {{"xl/worksheets/sheet1.xml", knowledge}});
}

}  // namespace qvtest
