#include "ui/main/main_sending.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "browse/main_views.h"
#include "browse/selection.h"
#include "chat/entry_sender.h"
#include "chat/paste_sequence.h"
#include "ui/browse/browse_panels.h"
#include "ui/common/window_activation.h"

PickHit HitTestItemView(const QAbstractItemView& view, const QPoint& viewportPos)
{
    const QModelIndex index = view.indexAt(viewportPos);
    if (!index.isValid())
        return PickHit::Nowhere;
    const QModelIndex first = index.siblingAtColumn(0);
    const QRect cell = view.visualRect(first);
    // A tree's cell starts after the node's indentation and expand button.
    if (viewportPos.x() < cell.left())
        return PickHit::Nowhere;
    const bool hasIcon = !first.data(Qt::DecorationRole).isNull();
    if (hasIcon && index.column() == 0 && viewportPos.x() < cell.left() + view.iconSize().width() + 4)
        return PickHit::Icon;
    return PickHit::Label;
}

PickHit HitTestTreeNode(const QAbstractItemView& tree, const QPoint& viewportPos)
{
    const PickHit hit = HitTestItemView(tree, viewportPos);
    if (hit != PickHit::Label)
        return hit;
    const QModelIndex first = tree.indexAt(viewportPos).siblingAtColumn(0);
    // Where the style puts the text in the cell, and how far the text reaches.
    QStyleOptionViewItem opt;
    opt.initFrom(&tree);
    opt.rect = tree.visualRect(first);
    const QVariant font = first.data(Qt::FontRole);
    opt.font = font.isValid() ? font.value<QFont>() : tree.font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.text = first.data(Qt::DisplayRole).toString();
    opt.features = QStyleOptionViewItem::HasDisplay;
    if (!first.data(Qt::DecorationRole).isNull()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.decorationSize = tree.iconSize();
        opt.decorationPosition = QStyleOptionViewItem::Left;
    }
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QRect text = tree.style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, &tree);
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const int labelEnd = std::min(text.right(), text.left() + opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin);
    return viewportPos.x() <= labelEnd ? PickHit::Label : PickHit::Nowhere;
}

namespace {

PickSource SourceOf(BrowseList list)
{
    switch (list) {
    case BrowseList::Query: return PickSource::Query;
    case BrowseList::Simple: return PickSource::Simple;
    case BrowseList::File: return PickSource::File;
    case BrowseList::Tools: return PickSource::Tools;
    case BrowseList::Personal: break;
    }
    return PickSource::Personal;
}

}  // namespace

MainEntrySending::MainEntrySending(Services& services)
    : m_services(services),
      m_sender(
          std::make_shared<EntrySender>(*services.desktop, *services.paste, *services.messages, services.viewWindows,
                                        *services.config))
{
    m_sender->SetViews(services.views);
}

MainEntrySending::~MainEntrySending() = default;

void MainEntrySending::HotKeyPressed(MainHost&, int n)
{
    // One send at a time: a hot key pressed while another send waits or pastes is sent after it;
    // the same hot key pressed again meanwhile sends nothing more.
    EntrySender* sender = m_sender.get();
    const std::weak_ptr<EntrySender> alive = m_sender;
    m_services.paste->TakeSendTurn(QStringLiteral("hot key %1").arg(n), 0, [alive, sender, n](std::function<void()> ended) {
        if (!alive.expired())
            sender->SendHotKey(n - 1, std::move(ended));
    });
}

void MainEntrySending::TreeDblClick(BrowseSelection& selection, QTreeView* tree, const QPoint& viewportPos,
                                    quint32 stamp)
{
    if (tree)
        Pick(selection, tree->window(), PickSource::Tree, false, HitTestTreeNode(*tree, viewportPos), stamp, true);
}

void MainEntrySending::ListDblClick(BrowseSelection& selection, BrowseList list, QAbstractItemView* view,
                                    const QPoint& viewportPos, quint32 stamp)
{
    if (view)
        Pick(selection, view->window(), SourceOf(list), false, HitTestItemView(*view, viewportPos), stamp, true);
}

void MainEntrySending::EnterPressed(MainHost& window, quint32 stamp)
{
    const BrowseSelection& s = window.Selection();
    PickSource source;
    switch (s.g_CurrentPanel) {
    case BrowsePanel::Tree: source = PickSource::Tree; break;
    case BrowsePanel::Query: source = PickSource::Query; break;
    case BrowsePanel::Simple: source = PickSource::Simple; break;
    case BrowsePanel::File: source = PickSource::File; break;
    case BrowsePanel::Tools: source = PickSource::Tools; break;
    case BrowsePanel::Personal: source = PickSource::Personal; break;
    case BrowsePanel::None:
    default: return;
    }
    Pick(s, &window.Widget(), source, true, PickHit::Label, stamp);
}

void MainEntrySending::Pick(const BrowseSelection& s, QObject* window, PickSource source, bool enter, PickHit hit,
                            quint32 stamp, bool fromPointer)
{
    PickInput in;
    in.source = source;
    in.enter = enter;
    in.hit = hit;
    in.sends = m_services.config->DbClickSends();
    in.lastButton = source == PickSource::Tree ? s.m_TreeButton : s.m_ListButton;
    PickFields f;
    switch (source) {
    case PickSource::Tree:
        in.key = s.txtKey;
        f = {s.txtKey, s.txtCaption, s.txtTag, s.txtTag};
        break;
    case PickSource::Query: {
        in.key = s.txtLvid;
        f = {s.txtLvid, s.txtLvCaption, s.txtLvDescribe, QString()};
        const ListViewPatch* list = m_services.views ? m_services.views->lvQuery : nullptr;
        if (const int i = FindListItemIndex(s.txtLvid.trimmed(), list, 0)) {
            in.rowFlag = list->cellText(i, 4);
            f.webAddress = list->cellText(i, 5);
        }
        break;
    }
    case PickSource::Simple:
        in.key = s.txtLv2id;
        f = {s.txtLv2id, s.txtLv2Caption, QString(), QString()};
        break;
    case PickSource::File:
        in.key = s.txtLvFileid;
        f = {s.txtLvFileid, s.txtLvFileName, s.txtLvExtName, QString()};
        break;
    case PickSource::Tools:
        in.key = s.txtLvToolid;
        f = {s.txtLvToolid, s.txtLvToolsCaption, s.txtLvToolsPath, QString()};
        break;
    case PickSource::Personal:
        in.key = s.txtPersonalId;
        f = {s.txtPersonalId, s.txtPersonalCaption, s.txtPersonalDesc, QString()};
        break;
    case PickSource::Bar: return;
    }
    const PickPlan plan = PlanPick(in);
    // A double-click is handled while its press is dispatched, so that a text's paste starts before
    // the list repaints the new selection. Whatever opens a window, a program or a file, or reads
    // a stored picture or document (and may show a box about it), runs after the pointer's events
    // instead, outside the view's own handling of them. A send that waits for the one before it
    // starts from the event loop anyway.
    EntrySender* sender = m_sender.get();
    const std::weak_ptr<EntrySender> alive = m_sender;
    const QPointer<QObject> context(window);
    auto picking = std::make_shared<bool>(true);
    const bool later = fromPointer && plan.action != SendAction::Text;
    // One send at a time: a pick made while another send waits or pastes is sent after it; the
    // same row picked again meanwhile starts nothing.
    const bool taken = StartPickSend(*m_services.paste, plan, in.key, stamp, [=](std::function<void()> ended) {
        if (alive.expired())
            return;
        if (*picking && later && context) {
            QTimer::singleShot(0, context.get(), Guarded([alive, sender, plan, f, ended] {
                if (!alive.expired())
                    sender->Run(plan, f, ended);
            }));
            return;
        }
        sender->Run(plan, f, std::move(ended));
    });
    *picking = false;
    // A window activated by a click (KeepInputFocus 0) hands the activation to the chat window
    // the text is pasted into: a click that follows at once (the third of a triple-click) must
    // not take it back.
    if (taken && plan.action == SendAction::Text)
        GiveUpActivation(qobject_cast<QWidget*>(window));
}
