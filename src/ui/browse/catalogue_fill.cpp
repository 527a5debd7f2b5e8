#include "ui/browse/catalogue_fill.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <exception>

#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/wait_aside.h"
#include "browse/view_rows.h"
#include "data/database.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

CatalogueFill::CatalogueFill(QWidget* busy, QObject* parent)
    : QObject(parent), m_busy(busy), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, Guarded([this] { poll(); }));
}

CatalogueFill& CatalogueFill::Of(BrowseListView& list)
{
    if (auto* fill = list.findChild<CatalogueFill*>(QString(), Qt::FindDirectChildrenOnly))
        return *fill;
    return *new CatalogueFill(list.viewport(), &list);
}

CatalogueFill::~CatalogueFill()
{
    dropSearch();
    // Each stopped search ends within a few thousand rows; their futures wait for that here.
    m_dropped.clear();
}

void CatalogueFill::dropSearch()
{
    m_dropped.erase(std::remove_if(m_dropped.begin(), m_dropped.end(),
                                   [](const std::future<CatalogueSearchPlan>& f) {
                                       return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                   }),
                    m_dropped.end());
    if (!m_search.valid())
        return;
    if (m_stop)
        m_stop->store(true, std::memory_order_relaxed);
    m_dropped.push_back(std::move(m_search));
    m_search = {};
    m_stop.reset();
}

namespace {

// Whether two requests are one: the same statements in the same order.
bool SameStatements(const QList<QueryStatement>& a, const QList<QueryStatement>& b)
{
    return !a.isEmpty() && std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const QueryStatement& x, const QueryStatement& y) {
               return x.kind == y.kind && x.db == y.db && x.sql == y.sql && x.params == y.params &&
                      x.trimKnowledgeTitle == y.trimKnowledgeTitle;
           });
}

// The key (sub-item 1) of row `row` (1-based) of the list, "" past its rows.
QString RowKeyAt(const BrowseListView& list, int row)
{
    const BrowseListModel& model = *list.listModel();
    return row >= 1 && row <= model.rowCount() ? model.cellText(row, 1) : QString();
}

}  // namespace

bool CatalogueFill::FillList(BrowseListView& list, QList<QueryStatement> statements, std::function<void()> after)
{
    QPointer<BrowseListView> alive(&list);
    // Whether the list shows the first rows of this fill.
    auto firstShown = std::make_shared<bool>(false);
    auto first = [alive, firstShown](CatalogueResult result) {
        BrowseListModel* model = alive ? alive->listModel() : nullptr;
        // Only in place of no rows: rows shown already stay until the whole answer replaces them.
        if (!model || model->rowCount() > (model->hasCountRow() ? 1 : 0))
            return;
        model->setResult(std::move(result));
        // The count comes with the whole answer: until then the count row says nothing.
        if (model->hasCountRow()) {
            ListRowData count = MakeCountRow(0);
            count.title.clear();
            model->setRow(model->rowCount(), count);
        }
        *firstShown = true;
        // The rows shown now answer the request: they may be sent.
        alive->SetRowsBehind(false);
    };
    // Until its rows replace them, the rows shown answer an earlier request.
    list.SetRowsBehind(true);
    return Of(list).Fill(
        statements,
        [alive, firstShown, after = std::move(after)](CatalogueResult result) {
            if (!alive)
                return;
            // The user may have chosen a row among the first rows, or scrolled through them: the
            // same rows in the same places keep both.
            const int current = *firstShown ? alive->currentRow() : 0;
            const QString currentKey = RowKeyAt(*alive, current);
            const int top = *firstShown ? alive->rowAt(QPoint(0, 0)) : 0;
            const QString topKey = RowKeyAt(*alive, top);
            alive->listModel()->setResult(std::move(result));
            alive->SetRowsBehind(false);
            if (current > 0 && RowKeyAt(*alive, current) == currentKey)
                alive->setCurrentRow(current);
            if (top > 0 && RowKeyAt(*alive, top) == topKey)
                alive->scrollTo(alive->listModel()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
            if (after)
                after();
        },
        std::move(first),
        // A large answer waits until the list's table has room for it, made ready aside.
        [alive](const CatalogueResult& result) {
            const int countRow = alive && alive->listModel()->hasCountRow() ? 1 : 0;
            return !alive || alive->RowTableReady(int(result.refs.size()) + countRow);
        },
        [alive, asked = statements] {
            if (!alive)
                return;
            if (SameStatements(Of(*alive).m_answered, asked))
                alive->SetRowsBehind(false);
            else
                NoAnswer(*alive);
        });
}

void CatalogueFill::NoAnswer(BrowseListView& list)
{
    // The rows go while a fill that failed still counts as waiting: keys kept for its rows meant
    // rows that never came, and are dropped (HeldKeys).
    BrowseListModel* model = list.listModel();
    model->setResult(CatalogueResult{});
    if (model->hasCountRow()) {
        ListRowData count = MakeCountRow(0);
        count.title.clear();
        model->setRow(model->rowCount(), count);
    }
    if (auto* fill = list.findChild<CatalogueFill*>(QString(), Qt::FindDirectChildrenOnly)) {
        fill->m_answered.clear();
        if (fill->Waiting())
            fill->Cancel();
    }
    list.SetRowsBehind(false);
}

bool CatalogueFill::Waiting(const BrowseListView& list)
{
    const auto* fill = list.findChild<CatalogueFill*>(QString(), Qt::FindDirectChildrenOnly);
    return fill && fill->Waiting();
}

bool CatalogueFill::Fill(QList<QueryStatement> statements, Apply apply, Apply first, Ready ready,
                         std::function<void()> failed)
{
    dropSearch();
    m_statements = std::move(statements);
    m_apply = std::move(apply);
    m_first = std::move(first);
    m_ready = std::move(ready);
    m_failed = std::move(failed);
    m_held.reset();
    m_waited = false;
    m_timer->stop();
    poll();
    return !Waiting();
}

void CatalogueFill::Cancel()
{
    m_timer->stop();
    dropSearch();
    m_apply = nullptr;
    m_first = nullptr;
    m_ready = nullptr;
    m_failed = nullptr;
    m_held.reset();
    m_statements.clear();
    showBusy(false);
}

void CatalogueFill::applyFirstRows()
{
    if (!m_first)
        return;
    CatalogueResult result = CatalogueFirstRows(m_statements);
    if (result.refs.empty())
        return;
    // Taken out first: what it does may start the next fill.
    const Apply first = std::move(m_first);
    m_first = nullptr;
    first(std::move(result));
}

void CatalogueFill::poll()
{
    if (!m_apply)
        return;
    CatalogueResult result;
    std::exception_ptr failed;
    try {
        if (m_held) {
            result = std::move(*m_held);
            m_held.reset();
        } else if (m_search.valid()) {
            // The search aside: its rows once they are there.
            if (m_search.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                m_timer->start();
                return;
            }
            CatalogueSearchPlan done = m_search.get();
            m_stop.reset();
            result = TheCatalogue().KeepSearch(std::move(done));
        } else {
            if (!CatalogueReadyFor(m_statements)) {
                m_waited = true;
                showBusy(true);
                m_timer->start();
                applyFirstRows();
                return;
            }
            CatalogueSearchPlan plan = TheCatalogue().PlanSearch(CatalogueQueries(m_statements));
            if ((m_searchAside || m_waited) && plan.RowsToTest() > kSearchHereRows) {
                // Only the plan goes to the thread: the snapshot it searches never changes, and the
                // catalogue's recent searches are read and kept here.
                auto stop = std::make_shared<std::atomic<bool>>(false);
                m_stop = stop;
                ++m_searchesAside;
                m_search = std::async(std::launch::async, [plan = std::move(plan), stop]() mutable {
                    Catalogue::RunSearch(plan, stop.get());
                    return std::move(plan);
                });
                m_timer->start();
                return;
            }
            Catalogue::RunSearch(plan);
            result = TheCatalogue().KeepSearch(std::move(plan));
        }
        if (m_ready && !m_ready(result)) {
            m_held = std::move(result);
            m_timer->start();
            return;
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        const std::function<void()> fail = std::move(m_failed);
        m_failed = nullptr;
        if (fail)
            fail();  // ends the fill as it shows no answer
        Cancel();
        ReportCaughtError(failed);
        return;
    }
    // Taken out first: what `apply` does may start the next fill.
    const Apply apply = std::move(m_apply);
    m_answered = m_statements;
    Cancel();
    apply(std::move(result));
}

namespace {

// How a manager's load waits: the user's input stays queued and the program's windows show the busy
// cursor (the window that waits may not be on screen yet).
AsideWait ShowingBusy()
{
    return AsideWait().Telling([](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

}  // namespace

void CatalogueFill::WaitForTables(const std::vector<CatalogueTable>& tables)
{
    // Should the program be told to quit meanwhile, the wait ends early and the caller reads what
    // is still missing itself.
    const auto ready = [&] { return TheCatalogue().ReadyOrReadAhead(tables); };
    if (!ready())
        WaitAsideUntil(ready, kPollMs, ShowingBusy());
}

CatalogueResult CatalogueFill::SearchWaiting(const std::vector<CatalogueQuery>& queries)
{
    std::vector<CatalogueTable> tables;
    for (const CatalogueQuery& q : queries)
        tables.push_back(TableOf(q.kind));
    WaitForTables(tables);
    CatalogueSearchPlan plan = TheCatalogue().PlanSearch(queries);
    if (plan.RowsToTest() <= kSearchHereRows) {
        Catalogue::RunSearch(plan);
    } else {
        // The plan's snapshot never changes, so the thread may read it while the loop runs.
        WaitAside([&plan] { Catalogue::RunSearch(plan); }, ShowingBusy());
    }
    return TheCatalogue().KeepSearch(std::move(plan));
}

void CatalogueFill::showBusy(bool on)
{
    if (on == m_busyShown || !m_busy)
        return;
    m_busyShown = on;
    if (on) {
        m_hadCursor = m_busy->testAttribute(Qt::WA_SetCursor);
        if (!m_hadCursor)
            m_busy->setCursor(Qt::BusyCursor);
    } else if (!m_hadCursor) {
        m_busy->unsetCursor();
    }
}
