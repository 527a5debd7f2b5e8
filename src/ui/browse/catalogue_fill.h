#pragma once
// A list's fill from the catalogue that never reads a table on the window's thread. When the
// catalogue does not hold a table the statements need (during the start, or after another
// workstation committed), the table is read on a thread and a connection of its own
// (Catalogue::ReadyOrReadAhead) and the fill runs from the event loop once the rows are there:
// the window answers meanwhile and the list shows the busy cursor. The search itself, over rows
// held in memory, runs on the window's thread, unless the fill searches aside (SetSearchAside):
// then a search that tests more than kSearchHereRows rows runs on a thread of its own over the
// catalogue's snapshot, and its rows are applied from the event loop once they are there. A later
// fill replaces one still waiting, a search aside included (it is told to stop, and its rows are
// never applied). While a large table is read, a list that shows no rows yet shows those of its
// first part that are certain to come first (CatalogueFirstRows), and the whole answer replaces
// them once the table is there. Every list filled from the catalogue has one, made on its first
// fill (Of).
#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "browse/query_list.h"

class BrowseListView;
class QTimer;
class QWidget;

class CatalogueFill : public QObject {
    Q_OBJECT
public:
    // What is done with the rows (the list's setResult, and what follows it).
    using Apply = std::function<void(CatalogueResult)>;
    // Whether the rows can be applied now; false holds them back, to be asked again a little later.
    using Ready = std::function<bool(const CatalogueResult&)>;
    // busy: the widget that shows the busy cursor while a fill waits (may be null).
    explicit CatalogueFill(QWidget* busy, QObject* parent = nullptr);
    // Stops a search aside and waits for its thread (a stopped search ends within a few thousand rows).
    ~CatalogueFill() override;
    // The list's fill: a child of the list, made on first use, its viewport showing the busy cursor.
    static CatalogueFill& Of(BrowseListView& list);
    // Fills `list` (setResult) with the statements' rows, then runs `after` (not when the
    // database refused a statement). True when it is done before this returns. While it waits
    // for a large table, a list that shows no rows shows the first rows that are certain; the
    // whole answer keeps the current row and the place scrolled to when it begins with them.
    // Until rows of this fill are shown, the list's rows are behind (BrowseListView::RowsBehind).
    // A fill that fails (its box says why) leaves the rows of the same request read earlier (a
    // refresh, the same text searched again): they answer it still, and are not behind. Rows of
    // another request go (NoAnswer).
    static bool FillList(BrowseListView& list, QList<QueryStatement> statements, std::function<void()> after = {});
    // The list shows no answer: a request made for it failed. Rows of an earlier request would
    // not answer the one made, and none stays to be acted on; the list awaits nothing (a fill
    // waiting is dropped, and a later request, the same one again included, fills it as ever).
    // A list with a count row keeps it, saying nothing.
    static void NoAnswer(BrowseListView& list);
    // Whether the list's fill waits for its tables.
    static bool Waiting(const BrowseListView& list);

    // Answers the statements and hands the rows to `apply`: now when the catalogue holds their
    // tables, from the event loop once they are read otherwise. A table that cannot be read is
    // reported in the message box and `apply` does not run (`failed` runs). True when
    // `apply` ran before this returned. While it waits for a table being read ahead, `first` (when
    // given) is handed the answer's first rows once some are certain (CatalogueFirstRows), once.
    // `ready` (when given) may hold the answer back until the list has room for it. `failed` (when
    // given) runs when the fill fails, before the box that says why.
    bool Fill(QList<QueryStatement> statements, Apply apply, Apply first = {}, Ready ready = {},
              std::function<void()> failed = {});
    // True while a fill waits for its tables or for its search aside.
    bool Waiting() const { return bool(m_apply); }
    // Drops a fill that waits.
    void Cancel();
    // The rows of the queries for a list that must be whole when its window's step returns (a
    // manager's Load and its searches). A table the catalogue lacks is read on a thread and a
    // connection of its own, and a search that tests more than kSearchHereRows rows runs on a
    // thread of its own. While either runs, the window's thread answers (paints, timers, the
    // desktop's pings), the user's input stays queued, and the program's windows show the busy
    // cursor (the window that waits may not be on screen yet). Throws DbError.
    static CatalogueResult SearchWaiting(const std::vector<CatalogueQuery>& queries);
    // Whether a search of many rows runs aside (off by default: the fill searches on this thread).
    // A fill that waited for a table's read searches many rows aside in any case: its caller has
    // not waited for its rows, and the search of a table just read whole (every row of a large
    // table, sorted) would stop the window's thread as the rows come.
    void SetSearchAside(bool on) { m_searchAside = on; }
    // How many searches of this list's fills ran aside.
    int SearchesAside() const { return m_searchesAside; }
    // A search that tests at most this many rows runs on this thread even when searching aside:
    // it takes a few milliseconds.
    static constexpr size_t kSearchHereRows = 50000;

    // How long to wait between two looks at the tables being read.
    static constexpr int kPollMs = 10;

private:
    // Waits aside, the user's input held back and the busy cursor on the program's windows, until
    // the catalogue holds the tables or has read them ahead (asked every kPollMs).
    static void WaitForTables(const std::vector<CatalogueTable>& tables);
    // Runs the waiting fill when its tables are there, or looks again a little later.
    void poll();
    // Hands the waiting fill's first rows to m_first once some are certain.
    void applyFirstRows();
    void showBusy(bool on);
    // Tells a search aside under way to stop and leaves it to end on its thread.
    void dropSearch();

    QPointer<QWidget> m_busy;
    bool m_busyShown = false;
    bool m_hadCursor = false;
    QList<QueryStatement> m_statements;
    Apply m_apply;
    Apply m_first;
    Ready m_ready;
    std::function<void()> m_failed;
    QList<QueryStatement> m_answered;  // the statements the rows last applied answer
    std::optional<CatalogueResult> m_held;  // the answer, held back until m_ready
    QTimer* m_timer = nullptr;
    bool m_searchAside = false;
    bool m_waited = false;  // the waiting fill waited for its tables
    int m_searchesAside = 0;
    // The search running aside for the waiting fill, and its stop flag.
    std::future<CatalogueSearchPlan> m_search;
    std::shared_ptr<std::atomic<bool>> m_stop;
    // Searches replaced while they ran: told to stop, kept until they end (a future of std::async
    // would wait for its thread when destroyed).
    std::vector<std::future<CatalogueSearchPlan>> m_dropped;
};
