#pragma once
// What the knowledge tests share: a temporary program folder with empty databases and two small
// pictures to store (a red jpg, a blue png), and the lines that show plain-list views.
//
//     class MyTest : public KnowledgeDbTest {
//         void SetUp() override { g_MaxPicMB = 1; KnowledgeDbTest::SetUp(); /* rows */ }
//     };
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <ostream>

#include "app/globals.h"
#include "data/database.h"
#include "test_images.h"
#include "test_support.h"
#include "ui/browse/fake_views.h"

#include "qstring_print.h"

// An 8 x 6 picture of one colour in a file format ("JPG", "PNG", ...).
inline QByteArray ImageBytes(const char* format, QColor colour)
{
    return qvtest::ImageBytes(format, colour, {8, 6});
}

inline ListRowData Row(const QString& key, int icon, const QString& title, const QString& description = {})
{
    ListRowData r;
    r.key = key;
    r.icon = icon;
    r.title = title;
    r.description = description;
    return r;
}

// "parent/key text image tag" of every node, in the tree's order.
inline QStringList TreeLines(const FakeTree& t)
{
    QStringList l;
    for (const auto& n : t.nodes)
        l << QStringLiteral("%1/%2 %3 %4 %5").arg(n.parentKey, n.key, n.text).arg(n.image).arg(n.tag).trimmed();
    return l;
}

class KnowledgeDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
    }

    // Writes a picture file under the program folder, making its folder; its full path.
    QString WritePicture(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(folder.file(name)).path());
        folder.write(name, bytes);
        return folder.file(name);
    }
    // Where the program keeps its copy of an item's picture.
    QString CachePath(qint64 id, const QString& ext) const
    {
        return folder.file(QStringLiteral("pic/%1.%2").arg(id).arg(ext));
    }

    qvtest::TempProgramFolder folder;
    const QByteArray jpg = ImageBytes("JPG", Qt::red);
    const QByteArray png = ImageBytes("PNG", Qt::blue);
};
