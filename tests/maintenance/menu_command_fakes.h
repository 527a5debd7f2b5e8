#pragma once
// What the menu-command tests share: a host that records what the commands asked of the program
// (windows opened, lists reselected, bars rebuilt, clipboard copies) and a context over it.
//
//     RecordingMenuHost host;
//     qvui::RecordedMessageBoxes boxes;      // answers and records the boxes
//     BrowseSelection sel;
//     MenuContextFixture f(sel, boxes, host);
//     RunMenuCommand("mnuRightDel", f.ctx);
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/messages.h"
#include "app/run_state.h"
#include "bar/query_bar_logic.h"
#include "maintenance/menu_commands.h"
#include "browse/main_views.h"

class RecordingMenuHost : public MenuCommandHost {
public:
    // Names OpenWindow answers true for (the windows the program "has"); empty: every name.
    QSet<QString> windowsBuilt;
    QSet<QString> windowsOpen;  // what WindowOpen answers
    // A log line per call, in order: "open frmKnowledgeEdit", "reselect Query", "bar Little 3",
    // "picture W5 file", "stored 7 doc", "shell C:/x", "text hello".
    QStringList log;

    bool OpenWindow(const QString& name) override
    {
        log << QStringLiteral("open ") + name;
        return windowsBuilt.isEmpty() || windowsBuilt.contains(name);
    }
    bool WindowOpen(const QString& name) const override { return windowsOpen.contains(name); }
    void Reselect(BrowseList list) override { log << QStringLiteral("reselect ") + ListName(list); }
    void RebuildCategoryBar(CategoryBar bar, qint64 bigId = 0) override
    {
        static const char* names[] = {"Big", "Little", "Simple", "File", "Tools", "Personal"};
        QString line = QStringLiteral("bar ") + QString::fromLatin1(names[int(bar)]);
        if (bar == CategoryBar::Little)
            line += QLatin1Char(' ') + QString::number(bigId);
        log << line;
    }
    void CopyItemPicture(const QString& key, bool asFile) override
    {
        log << QStringLiteral("picture %1 %2").arg(key, asFile ? QStringLiteral("file") : QStringLiteral("picture"));
    }
    void CopyStoredFile(const QString& id, const QString& ext) override
    {
        log << QStringLiteral("stored %1 %2").arg(id, ext);
    }
    void CopyFileViaShell(const QString& path) override { log << QStringLiteral("shell ") + path; }
    void SetClipboardText(const QString& text) override { log << QStringLiteral("text ") + text; }

    static QString ListName(BrowseList list)
    {
        switch (list) {
        case BrowseList::Query:
            return QStringLiteral("Query");
        case BrowseList::Simple:
            return QStringLiteral("Simple");
        case BrowseList::File:
            return QStringLiteral("File");
        case BrowseList::Tools:
            return QStringLiteral("Tools");
        case BrowseList::Personal:
            return QStringLiteral("Personal");
        }
        return {};
    }
};

// TypeDelMode as config.ini gives it, read as the program reads it.
inline Settings::CategoryDelete CategoryDeleteFor(const QString& typeDelMode)
{
    Settings settings;
    settings.SetText(SettingKey::TypeDelMode, typeDelMode);
    return settings.CategoryDeleteMode();
}

// A context over one selection, bar fields, views, boxes and host; grade 1 and TypeDelMode "0"
// unless the test changes them.
struct MenuContextFixture {
    BarSelection barFields;
    QString txtKey;
    RunState run;
    MenuCommandContext ctx;
    MenuContextFixture(BrowseSelection& sel, MessageBoxes& boxes, MenuCommandHost& host, MainViewSet* views = nullptr)
        : ctx{sel, &barFields, views, boxes, host, txtKey, 1, Settings::CategoryDelete::RefuseWhileFilled, &run}
    {}
    MenuContextFixture(const MenuContextFixture&) = delete;
};
