// Soak of the workbook reader: thousands of mutated workbooks (bit flips, truncations, bytes of
// markup, swapped, duplicated and dropped parts, huge declared sizes) read in this process, where
// the sanitizer build sees every read. Each must be read or refused with a message; the program
// prints how many of each and fails on anything else (a crash ends it under the sanitizers).
//
//     maintenance_bench_excel_soak [count=5000] [seed=1]
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "maintenance/excel_read.h"
#include "xlsx_deflate_writer.h"
#include "xlsx_fixture.h"

using namespace qvtest;

namespace {

XlsxParts BaseWorkbook()
{
    QString rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>标题</t></is></c></row>";
    for (int r = 2; r <= 40; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c><c r=\"B%1\"><v>%3.5</v></c>"
                               "<c r=\"C%1\" t=\"b\"><v>1</v></c><c r=\"D%1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r>"
                               "<rPh><t>x</t></rPh></is></c></row>")
                    .arg(r)
                    .arg(r % 3)
                    .arg(r);
    return MinimalWorkbook({SheetXml(rows, "<dimension ref=\"A1:D40\"/>"), SheetXml(rows)},
                           SharedStringsXml({"one", "二", "three &amp; four"}));
}

QByteArray Deflated(const XlsxParts& parts, const QString& path)
{
    WriteDeflatedWorkbook(path, parts, {});
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct Counting : WorkbookRowSink {
    void SheetStart(int, const QString&) override {}
    void Row(int, const QStringList& cells) override { cellsSeen += cells.size(); }
    void SheetEnd(int) override {}
    qint64 cellsSeen = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 5000;
    const quint32 seed = argc > 2 ? quint32(atoi(argv[2])) : 1u;
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath("soak.xlsx");
    const XlsxParts base = BaseWorkbook();
    const QList<QByteArray> bases{ZipBytes(base), Deflated(base, path)};
    int read = 0, refused = 0, odd = 0;
    QMap<QString, int> messages;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        const int kind = random.bounded(8);
        XlsxParts parts = base;
        switch (kind) {
        case 0:
        case 1: {  // bit flips in a stored or a deflated archive
            bytes = bases[random.bounded(2)];
            for (int n = 1 + random.bounded(8); n > 0; --n)
                bytes[random.bounded(bytes.size())] ^= char(1 << random.bounded(8));
            break;
        }
        case 2:  // truncation
            bytes = bases[random.bounded(2)];
            bytes.truncate(random.bounded(bytes.size()));
            break;
        case 3: {  // markup and forbidden bytes inside a part
            ZipPart& part = parts[random.bounded(parts.size())];
            static const QList<QByteArray> pieces{"<", ">", "&", "&#0;", QByteArray(1, '\0'), "\xff", "\xc3",
                                                  "<row r=\"0\">", "<c r=\"ZZZZ9\">", "<v>9999999</v>", "\"", "]]>"};
            for (int n = 1 + random.bounded(4); n > 0 && !part.bytes.isEmpty(); --n)
                part.bytes.insert(random.bounded(part.bytes.size()), pieces[random.bounded(pieces.size())]);
            bytes = ZipBytes(parts);
            break;
        }
        case 4: {  // two parts' contents swapped
            const int a = random.bounded(parts.size()), b = random.bounded(parts.size());
            std::swap(parts[a].bytes, parts[b].bytes);
            bytes = ZipBytes(parts);
            break;
        }
        case 5:  // a part duplicated or dropped
            if (random.bounded(2))
                parts.append(parts[random.bounded(parts.size())]);
            else
                parts.removeAt(random.bounded(parts.size()));
            bytes = ZipBytes(parts);
            break;
        case 6:  // a false declared size
            parts[random.bounded(parts.size())].declaredSize =
                random.bounded(2) ? qint64(random.bounded(1 << 20)) : qint64(random.generate());
            bytes = ZipBytes(parts);
            break;
        default: {  // a part cut short inside the archive
            ZipPart& part = parts[random.bounded(parts.size())];
            part.bytes.truncate(random.bounded(qMax<qsizetype>(part.bytes.size(), 1)));
            bytes = ZipBytes(parts);
            break;
        }
        }
        WriteFileBytes(path, bytes);
        Counting sink;
        const WorkbookReadError error = ParseWorkbookFile(path, WorkbookReadOptions{}, sink);
        if (error.ok()) {
            ++read;
        } else if (error.number != 0) {
            ++refused;
            // Grouped by the message's kind: digits and what follows a colon left out.
            QString kind = error.message.section(QStringLiteral("："), 0, 0);
            kind.replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("N"));
            ++messages[kind];
        } else {
            ++odd;
        }
    }
    std::printf("workbooks: %d (seed %u)\nread: %d\nrefused with a message: %d\nother: %d\n", count, seed, read, refused, odd);
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
    return odd == 0 ? 0 : 1;
}
