// The floors of the start benchmark (bench_start.cpp), as small as a Qt Widgets program gets:
//   --bare                 maps one empty window;
//   --text                 maps one window with a line of Chinese text (the first text a window
//                          shows loads the fonts: what any window with a caption pays);
//   --list SHARED PERSONAL reads the titles of every kind from the two databases (the knowledge
//                          items, phrases, categories, files, tools and private entries) and maps a
//                          window listing them.
//   --listwidget SHARED PERSONAL the same titles in a QListWidget, one item each; prints "READY" once
//                          the window is shown (the memory yardstick of bench_responsive.cpp).
//   --listwidget-later MS SHARED PERSONAL the same, but the window shown empty and the titles read
//                          and added MS ms later (a fill known to come late, for bench_start_rows.cpp
//                          to check that it sees rows only once they are there).
// It links Qt Widgets and Qt Sql only, so its start loads what any such program loads.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <cstdio>
#include <QListView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringListModel>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace {

void ReadTitles(const QString& file, const QStringList& tables, QStringList* titles)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), file);
        db.setDatabaseName(file);
        if (db.open()) {
            for (const QString& table : tables) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (q.exec(QStringLiteral("select name from ") + table))
                    while (q.next())
                        titles->append(q.value(0).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase(file);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 4 && std::strcmp(argv[1], "--listwidget-later") == 0) {
        QListWidget widget;
        widget.setUniformItemSizes(true);
        widget.resize(300, 560);
        widget.show();
        const QString shared = QString::fromLocal8Bit(argv[3]), personal = QString::fromLocal8Bit(argv[4]);
        QTimer::singleShot(std::atoi(argv[2]), [&widget, shared, personal] {
            QStringList titles;
            ReadTitles(shared, {"knowledge", "simple", "type", "file"}, &titles);
            ReadTitles(personal, {"tools", "personal"}, &titles);
            widget.addItems(titles);
        });
        return app.exec();
    }
    if (argc > 3 && std::strcmp(argv[1], "--listwidget") == 0) {
        QStringList titles;
        ReadTitles(QString::fromLocal8Bit(argv[2]), {"knowledge", "simple", "type", "file"}, &titles);
        ReadTitles(QString::fromLocal8Bit(argv[3]), {"tools", "personal"}, &titles);
        QListWidget widget;
        widget.setUniformItemSizes(true);
        widget.addItems(titles);
        titles.clear();
        widget.resize(300, 560);
        widget.show();
        QTimer::singleShot(0, [] {
            std::puts("READY");
            std::fflush(stdout);
        });
        return app.exec();
    }
    const bool list = argc > 3 && std::strcmp(argv[1], "--list") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(300, 560);
    QStringListModel model;
    QListView view(&window);
    QLabel text(&window);
    text.hide();
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        text.setText(QStringLiteral("知识库 常用语 文件 工具 个人"));
        text.show();
    }
    if (list) {
        QStringList titles;
        ReadTitles(QString::fromLocal8Bit(argv[2]), {"knowledge", "simple", "type", "file"}, &titles);
        ReadTitles(QString::fromLocal8Bit(argv[3]), {"tools", "personal"}, &titles);
        model.setStringList(titles);
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(window.size());
    } else {
        view.hide();
    }
    window.show();
    return app.exec();
}
