// Opening web addresses on a real desktop: a stub browser opener, placed first on PATH where the
// desktop looks for its opener, records what arrives. Web pages arrive as one encoded argument;
// a file, a script or a command never does.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/x11_desktop.h"
#include "test_wait.h"

#include "qstring_print.h"

namespace {

QStringList Arrived(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(X11OpenUrl, OnlyWebPagesReachTheBrowser)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the xcb platform";
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = bin.filePath("arrived.txt");
    {
        QFile stub(bin.filePath("xdg-open"));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // Each run writes one line: every argument it got, bracketed.
        stub.write(QStringLiteral("#!/bin/sh\nline=\nfor a in \"$@\"; do line=\"$line[$a]\"; done\n"
                                  "printf '%s\\n' \"$line\" >> '%1'\n")
                       .arg(record)
                       .toUtf8());
        stub.close();
        ASSERT_TRUE(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);

    qv::X11Desktop desktop;
    ASSERT_TRUE(desktop.IsConnected());
    EXPECT_FALSE(desktop.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(desktop.OpenUrl("javascript:alert(1)"));
    EXPECT_FALSE(desktop.OpenUrl("data:text/html,<b>x</b>"));
    EXPECT_TRUE(desktop.OpenUrl("www.example.com/track?no=1 2"));
    QV_EXPECT_WAIT_FOR(Arrived(record).size() == 1, "the http address at the browser");
    EXPECT_TRUE(desktop.OpenUrl("https://example.com/a;touch x"));
    QV_EXPECT_WAIT_FOR(Arrived(record).size() == 2, "the https address at the browser");
    EXPECT_EQ(Arrived(record),
              (QStringList{"[http://www.example.com/track?no=1%202]", "[https://example.com/a;touch%20x]"}));
    qputenv("PATH", oldPath);
}

}  // namespace
