#include "ui/browse/catalogue_fill.h"

#include <QTimer>
#include <QWidget>

#include "app/messages.h"
#include "data/database.h"
#include "ui/browse/list_model.h"

CatalogueFill::CatalogueFill(QWidget* busy, QObject* parent)
    : QObject(parent), m_busy(busy), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, [this] { poll(); });
}

CatalogueFill& CatalogueFill::Of(BrowseListView& list)
{
    if (auto* fill = list.findChild<CatalogueFill*>(QString(), Qt::FindDirectChildrenOnly))
        return *fill;
    return *new CatalogueFill(list.viewport(), &list);
}

bool CatalogueFill::FillList(BrowseListView& list, QList<QueryStatement> statements, std::function<void()> after)
{
    QPointer<BrowseListView> alive(&list);
    return Of(list).Fill(std::move(statements), [alive, after = std::move(after)](CatalogueResult result) {
        if (!alive)
            return;
        alive->listModel()->setResult(std::move(result));
        if (after)
            after();
    });
}

bool CatalogueFill::Waiting(const BrowseListView& list)
{
    const auto* fill = list.findChild<CatalogueFill*>(QString(), Qt::FindDirectChildrenOnly);
    return fill && fill->Waiting();
}

bool CatalogueFill::Fill(QList<QueryStatement> statements, Apply apply)
{
    m_statements = std::move(statements);
    m_apply = std::move(apply);
    m_timer->stop();
    poll();
    return !Waiting();
}

void CatalogueFill::Cancel()
{
    m_timer->stop();
    m_apply = nullptr;
    m_statements.clear();
    showBusy(false);
}

void CatalogueFill::poll()
{
    if (!m_apply)
        return;
    CatalogueResult result;
    try {
        if (!CatalogueReadyFor(m_statements)) {
            showBusy(true);
            m_timer->start();
            return;
        }
        result = SearchCatalogue(m_statements);
    } catch (const DbError& e) {
        Cancel();
        ShowProgramMessage(e.message());  // the list keeps its rows
        return;
    }
    // Taken out first: what `apply` does may start the next fill.
    const Apply apply = std::move(m_apply);
    Cancel();
    apply(std::move(result));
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
