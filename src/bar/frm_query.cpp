#include "bar/frm_query.h"

#include "catalogue/catalogue.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <cstring>
#include <xcb/xcb.h>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/typed_settings.h"
#include "app/twips.h"
#include "chat/entry_sender.h"
#include "chat/paste_sequence.h"
#include "chat/send_picks.h"
#include "data/database.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/held_keys.h"
#include "ui/browse/key_moves.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/main_views.h"
#include "browse/pointer_rules.h"
#include "browse/selection.h"
#include "ui/common/header_hook.h"
#include "ui/common/window_activation.h"
#include "controls/kind_pictures.h"
#include "ui/main/main_sending.h"

namespace {

// Keeps the window out of the task bar: _NET_WM_STATE_SKIP_TASKBAR on the unmapped window, which
// Qt keeps when it adds its own states at the mapping (the window manager drops the property when
// the window is withdrawn, so it is set before every show). Nothing without an X display.
void SkipTaskbar(QWidget* w)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    static const xcb_atom_t state = atom("_NET_WM_STATE");
    static const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w->winId()), state, XCB_ATOM_ATOM, 32, 1, &skip);
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

frmQuery::frmQuery(const Services& services, BrowseSelection* mainSelection, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_services(services),
      m_mainSelection(mainSelection)
{
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(Caption());
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    m_sizes = QueryBarSizesFor(m_services.config->MainFontSize());

    m_lblQuery = new QLabel(QStringLiteral("查询"), this);
    m_lblQuery->setObjectName(QStringLiteral("lblQuery"));
    QFont bold(QStringLiteral("Tahoma"), 12);
    bold.setBold(true);
    m_lblQuery->setFont(bold);
    m_lblQuery->setGeometry(TwipsRect(60, querybar::kLabelTop, 550, 270));
    m_lblQuery->installEventFilter(this);

    m_picQuery = new QFrame(this);
    m_picQuery->setObjectName(QStringLiteral("picQuery"));
    m_picQuery->setFrameShape(QFrame::StyledPanel);
    m_picQuery->setGeometry(TwipsRect(querybar::kPicQueryLeft, querybar::kPicQueryTop, 8060, 380));

    m_txtName = new QLineEdit(m_picQuery);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtName->setFrame(false);
    m_txtName->setFont(QFont(QStringLiteral("Tahoma"), 10.5));
    m_txtName->setGeometry(TwipsRect(60, 60, 7890, 300));
    m_txtName->installEventFilter(this);
    connect(m_txtName, &QLineEdit::textChanged, this, Guarded([this] { txtName_Change(); }));

    m_txtPrompt = new QLineEdit(m_picQuery);
    m_txtPrompt->setObjectName(QStringLiteral("txtPrompt"));
    m_txtPrompt->setFrame(false);
    m_txtPrompt->setReadOnly(true);
    m_txtPrompt->setText(QStringLiteral("请在此输入关键字查询（如果不需要底部查询窗口，可以在设置中关闭）"));
    QPalette grey = m_txtPrompt->palette();
    grey.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    m_txtPrompt->setPalette(grey);
    m_txtPrompt->setGeometry(TwipsRect(60, 60, 7890, 300));
    m_txtPrompt->installEventFilter(this);

    const int iconPixels = m_sizes.iconPixels;
    m_lvQuery = CreateBrowseList(
        this, QStringLiteral("lvQuery"),
        {QString(), QStringLiteral("编号"), QStringLiteral("标题"), QStringLiteral("描述"), QStringLiteral("标记"),
         QStringLiteral("网址")},
        [iconPixels](int index) {
            return index >= 1 && index <= 6 ? QIcon(qvskin::ImageListPicture(index + 6, iconPixels)) : QIcon();
        },
        false);
    m_lvQuery->listModel()->setIconFold(kBarIconFold);
    // A keystroke over a large table (the first letter typed finds nearly every row) searches on
    // a thread of its own: the typing goes on meanwhile, and a later keystroke replaces it.
    CatalogueFill::Of(*m_lvQuery).SetSearchAside(true);
    QFont listFont = m_lvQuery->font();
    listFont.setPointSize(m_sizes.fontPoints);
    m_lvQuery->setFont(listFont);
    m_lvQuery->setIconSize(QSize(iconPixels, iconPixels));
    m_lvQuery->setGeometry(
        TwipsRect(querybar::kListLeft, querybar::kListTop, querybar::kDesignWidth - 30, querybar::kListHeight));
    m_lvQuery->viewport()->installEventFilter(this);
    m_lvQuery->viewport()->setMouseTracking(true);
    if (m_services.wheel)
        m_services.wheel->ServeControl(m_lvQuery, kWheelQuickList, nullptr);
    m_lvQuery->installEventFilter(this);
    const int widths[] = {m_sizes.iconColumn, 0, 8030, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        m_lvQuery->header()->resizeSection(i, TwipsToPixels(widths[i]));
    connect(m_lvQuery, &QAbstractItemView::clicked, this, Guarded([this] {
        if (!m_listReleaseClicks)
            return;
        SelectResultItem();
        if (!m_services.config->KeepInputFocus())
            RememberTargetWindow();
    }));
    connect(m_lvQuery->selectionModel(), &QItemSelectionModel::currentRowChanged, this, Guarded([this] { SelectResultItem(); }));

    // Initialise: the prompt over the search box, the list hidden, only the search row showing.
    m_txtPrompt->move(m_txtName->pos());
    m_lvQuery->hide();
    m_txtName->hide();
    resize(TwipsToPixels(querybar::kDesignWidth), TwipsToPixels(querybar::kSearchRowHeight));
    Form_Resize();

    // Load: no activation by clicks, always on top, the header asked before its actions.
    SetNoActivateStyle(this);
    HookListViewHeader(m_lvQuery);
    if (m_services.views)
        m_services.views->barList = m_lvQuery->listModel();
    setAutoFillBackground(true);

    m_heldKeys = new HeldKeys(m_txtName, m_lvQuery, &HeldKeys::MovesOrSends, this);

    hasPicture = [](QChar kind, qint64 id) {
        return kind == QLatin1Char('W') ? GetPictureShared(QStringLiteral("knowledge"), id).has_value()
                                        : GetPicturePersonal(QStringLiteral("personal"), id).has_value();
    };
}

void frmQuery::setVisible(bool visible)
try {
    if (visible && isHidden())
        SkipTaskbar(this);
    QWidget::setVisible(visible);
} catch (...) {
    ReportAtEdge();
}

frmQuery::~frmQuery()
{
    UnhookListViewHeader(m_lvQuery);
    if (m_services.views && m_services.views->barList == m_lvQuery->listModel())
        m_services.views->barList = nullptr;
}

BrowseListModel* frmQuery::listModel() const
{
    return m_lvQuery->listModel();
}

int frmQuery::LeftTwips() const
{
    return x() * kTwipsPerPixel;
}
int frmQuery::TopTwips() const
{
    return y() * kTwipsPerPixel;
}
int frmQuery::WidthTwips() const
{
    return width() * kTwipsPerPixel;
}
int frmQuery::HeightTwips() const
{
    return height() * kTwipsPerPixel;
}

void frmQuery::PlaceTwips(std::optional<int> top, std::optional<int> left, std::optional<int> width,
                          const QRect& workArea, const QRect& chatFrame)
{
    QRect g = geometry();
    if (left)
        g.moveLeft(TwipsToPixels(*left));
    if (width)
        g.setWidth(TwipsToPixels(*width));
    if (!workArea.isEmpty()) {
        const int rowHeight = height() - (m_lvQuery->isHidden() ? 0 : ListGrowPixels());
        const QRect row(g.x(), top ? TwipsToPixels(*top) : RowTop(), g.width(), rowHeight);
        const QRect fit = BarRowInWorkArea(QRect(row.topLeft() * kTwipsPerPixel, row.size() * kTwipsPerPixel),
                                           QRect(workArea.topLeft() * kTwipsPerPixel, workArea.size() * kTwipsPerPixel));
        g.moveLeft(TwipsToPixels(fit.x()));
        g.setWidth(TwipsToPixels(fit.width()));
        if (top)
            top = fit.y();
    }
    if (top) {
        m_placedTop = TwipsToPixels(*top);
        // An open list takes the side that fits at the row's new place.
        const bool above = !m_lvQuery->isHidden() && ListOpensAboveAt(g.center().x(), *m_placedTop);
        if (above != m_listAbove) {
            m_listAbove = above;
            ApplyListSide();
        }
        g.moveTop(*m_placedTop - (m_listAbove ? ListGrowPixels() : 0));
    }
    // The chat window has the keyboard: a list that would cover it there closes, as Escape closes
    // it, and the search row alone takes its place.
    if (!m_lvQuery->isHidden() && !chatFrame.isEmpty() && !isActiveWindow() &&
        QRect(g.topLeft() + m_lvQuery->pos(), m_lvQuery->size()).intersects(chatFrame)) {
        const int rowTop = g.y() + (m_listAbove ? ListGrowPixels() : 0);
        HideList();
        g = QRect(g.x(), rowTop, g.width(), g.height() - ListGrowPixels());
    }
    if (g == geometry())
        return;
    const bool resized = g.size() != size();
    setGeometry(g);
    if (resized)
        Form_Resize();
}

void frmQuery::resizeEvent(QResizeEvent* event)
try {
    QWidget::resizeEvent(event);
    Form_Resize();
} catch (...) {
    ReportAtEdge();
}

// A hidden window gets its resize event only when shown: every size change of the code runs this.
void frmQuery::Form_Resize()
{
    const QueryBarLayout l = QueryBarResize(WidthTwips(), m_sizes.iconColumn);
    m_picQuery->resize(TwipsToPixels(l.picQueryWidth), m_picQuery->height());
    m_lvQuery->resize(TwipsToPixels(l.lvQueryWidth), m_lvQuery->height());
    m_lvQuery->header()->resizeSection(0, TwipsToPixels(l.column1Width));
    m_lvQuery->header()->resizeSection(2, TwipsToPixels(l.column3Width));
    m_txtName->resize(TwipsToPixels(l.txtNameWidth), m_txtName->height());
    m_txtPrompt->resize(TwipsToPixels(l.txtPromptWidth), m_txtPrompt->height());
}

void frmQuery::RememberTargetWindow()
{
    if (m_services.desktop)
        m_txtWinTitle = CaptureTargetWindow(Caption(), *m_services.desktop);
    if (m_mainSelection)
        m_mainSelection->txtWinTitle = m_txtWinTitle;
    ActivateForTyping(this, m_txtName->isVisible() ? m_txtName : nullptr);
}

void frmQuery::txtPrompt_Click()
{
    m_txtPrompt->hide();
    if (m_txtName->isHidden())
        m_txtName->show();
    RememberTargetWindow();
    m_txtName->setFocus();
}

void frmQuery::lblQuery_Click()
{
    if (!m_lvQuery->isHidden())
        return;
    if (!m_txtName->isHidden())
        m_txtName->hide();
    if (m_txtPrompt->isHidden())
        m_txtPrompt->show();
}

void frmQuery::txtName_Change()
{
    const QString text = m_txtName->text();
    // An emptied box closes the list whatever the search gives: it closes at once, before its rows
    // come. A shown list lays out every row it is given (every entry, for the empty box), and a
    // hidden one only once it is shown again.
    if (text.isEmpty())
        CloseList();
    // Read aside while the catalogue lacks a table (the start reads the knowledge table): the
    // typing goes on meanwhile, and the list follows the last text once the rows are there.
    CatalogueFill::FillList(*m_lvQuery, BarSearchStatements(text, *m_services.config), [this, text] {
        switch (BarListAfterSearch(text, listModel()->rowCount(), !m_lvQuery->isHidden())) {
        case BarListChange::Open: OpenList(); break;
        case BarListChange::Close: CloseList(); break;
        case BarListChange::Keep: break;
        }
        // Keys typed while the rows were awaited act on them now.
        m_heldKeys->Replay();
    });
}

int frmQuery::ListGrowPixels()
{
    return TwipsToPixels(querybar::kListGrow);
}

int frmQuery::RowTop() const
{
    return y() + (m_listAbove ? ListGrowPixels() : 0);
}

bool frmQuery::ListOpensAboveAt(int centreX, int rowTop) const
{
    QScreen* s = QGuiApplication::screenAt(QPoint(centreX, rowTop));
    if (!s)
        s = screen();
    if (!s)
        return false;
    const QRect area = s->availableGeometry();
    return BarListOpensAbove(rowTop * kTwipsPerPixel, area.top() * kTwipsPerPixel,
                             (area.bottom() + 1) * kTwipsPerPixel);
}

void frmQuery::ApplyListSide()
{
    const BarListSideLayout side = BarListSide(m_listAbove);
    const int shift = TwipsToPixels(side.rowShift);
    m_lblQuery->move(m_lblQuery->x(), TwipsToPixels(querybar::kLabelTop) + shift);
    m_picQuery->move(m_picQuery->x(), TwipsToPixels(querybar::kPicQueryTop) + shift);
    m_lvQuery->move(m_lvQuery->x(), TwipsToPixels(side.listTop));
}

void frmQuery::OpenList()
{
    // The search row stays where it is; the bar grows on the side the list takes.
    const int row = RowTop();
    m_listAbove = ListOpensAboveAt(geometry().center().x(), row);
    ApplyListSide();
    setGeometry(x(), row - (m_listAbove ? ListGrowPixels() : 0), width(), height() + ListGrowPixels());
    m_lvQuery->show();
}

void frmQuery::CloseList()
{
    if (m_lvQuery->isHidden())
        return;
    // Back where the tracker placed the row: the tracker does not place the bar while it is in
    // front, and a bar the window manager pushed up would stay over the chat window.
    const int row = m_placedTop.value_or(RowTop());
    HideList();
    setGeometry(x(), row, width(), height() - ListGrowPixels());
}

void frmQuery::HideList()
{
    const bool listHadFocus = m_lvQuery->hasFocus();
    m_lvQuery->hide();
    if (listHadFocus)
        m_txtName->setFocus();
    m_listAbove = false;
    ApplyListSide();
}

void frmQuery::changeEvent(QEvent* event)
try {
    QWidget::changeEvent(event);
    // A list open above the search row covers the bottom of the chat window, where its input box
    // is: once another window takes the activation (the chat window after a send from the bar, or
    // a click into it), the list closes as Escape closes it. A list under the row covers nothing
    // of the chat window and stays open.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_listAbove)
        CloseList();
} catch (...) {
    ReportAtEdge();
}

void frmQuery::SelectResultItem()
{
    BrowseSelection none;
    const int current = m_lvQuery->currentRow();
    if (m_services.run->bottomEditForm != 0 || current < 1 || current > listModel()->rowCount())
        return;  // nothing to copy: the row is not read
    ListRowData row;
    try {
        // A catalogue row's description is read by id, unless another workstation holds the file
        // this moment (the row is then taken as the list holds it: a send reads its entry itself).
        const Catalogue::NoLockWait noWait;
        row = listModel()->row(current);
    } catch (const DbError& e) {
        if ((e.number() & 0xff) != kDbErrorBusy) {
            // The fields no longer hold the row highlighted before: Enter would send that one.
            m_fields.txtLvid.clear();
            m_fields.txtLvCaption.clear();
            m_fields.txtLvDescribe.clear();
            ShowProgramMessage(e.message());
            return;
        }
        row = listModel()->heldRow(current);
    }
    ::SelectResultItem(*m_services.run, m_fields, m_mainSelection ? *m_mainSelection : none, &row);
}

void frmQuery::ListMouseUp(const QPoint& viewportPos, Qt::MouseButton button)
{
    // Rows of an earlier search than the text typed, or rows an answer replaced after the press,
    // pop nothing: the menu's commands would act on a row the text no longer lists.
    if (m_services.run->bottomEditForm != 0 || button != Qt::RightButton || m_lvQuery->rowAt(viewportPos) == 0 ||
        !m_lvQuery->PressedOnCurrentRows())
        return;
    const QString key = m_fields.txtLvid.trimmed();
    if (key.isEmpty())
        return;
    const QChar kind = key.at(0);
    bool picture = false;
    if (kind == QLatin1Char('W') || kind == QLatin1Char('P')) {
        picture = hasPicture && hasPicture(kind, key.mid(1).toLongLong());
    }
    if (!m_lvQuery->PressedOnCurrentRows())
        return;
    if (popupMenu)
        popupMenu(BarPopupStates(kind, g_UserGrade, picture), QCursor::pos());
}

void frmQuery::ListHover(const QPoint& viewportPos)
{
    // Only the hook's target moves to the list: no pointer grab (it would hold the whole desktop's
    // pointer); leaving the list releases it.
    const QPoint list = m_lvQuery->viewport()->mapTo(m_lvQuery, viewportPos);
    if (!BarListPointInside(list.x() * kTwipsPerPixel, list.y() * kTwipsPerPixel, m_lvQuery->width() * kTwipsPerPixel,
                            m_lvQuery->height() * kTwipsPerPixel)) {
        ReleaseList();
        return;
    }
    if (m_ListCaptured)
        return;
    m_ListCaptured = true;
    if (m_services.wheel) {
        m_services.wheel->SetTarget(m_lvQuery->viewport(), kWheelQuickList);
        m_services.wheel->Install();
    }
}

void frmQuery::ReleaseList()
{
    if (!m_ListCaptured)
        return;
    m_ListCaptured = false;
    if (m_services.wheel)
        m_services.wheel->Remove();
}

bool frmQuery::ListToolTip(const QPoint& viewportPos, const QPoint& globalPos)
{
    if (m_services.config->WinToolTipsOff())
        return true;
    const QModelIndex index = m_lvQuery->indexAt(viewportPos);
    if (!index.isValid() || index.column() != 2) {
        QToolTip::hideText();
        return true;
    }
    const QString text = index.data().toString();
    const int textTwips = m_lvQuery->fontMetrics().horizontalAdvance(text) * kTwipsPerPixel;
    if (TitleNeedsTooltip(textTwips, m_lvQuery->header()->sectionSize(2) * kTwipsPerPixel))
        QToolTip::showText(globalPos, text, m_lvQuery->viewport());
    else
        QToolTip::hideText();
    return true;
}

void frmQuery::SendPick(bool enter, PickHit hit, quint32 stamp)
{
    if (!m_services.desktop || !m_services.paste || !m_services.messages)
        return;
    PickInput in;
    in.source = PickSource::Bar;
    in.enter = enter;
    in.hit = hit;
    in.key = m_fields.txtLvid;
    in.lastButton = m_BarListMouseButton;
    in.sends = true;  // the bar always sends
    const PickPlan plan = PlanPick(in);
    const PickFields fields{m_fields.txtLvid, m_fields.txtLvCaption, m_fields.txtLvDescribe, QString()};
    const qv::WindowIdentity chatWindow = m_chatWindow;
    const QPointer<frmQuery> self(this);
    // One send at a time: a pick made while another send waits or pastes is sent after it; the same
    // row picked again meanwhile starts nothing.
    if (!StartPickSend(*m_services.paste, plan, in.key, stamp, [self, plan, fields, chatWindow](std::function<void()> ended) {
            if (!self)
                return;
            // The sender keeps nothing of itself in the paste's callback: a temporary one serves.
            const Services& services = self->m_services;
            EntrySender sender(*services.desktop, *services.paste, *services.messages, nullptr, *services.config);
            sender.SetViews(services.views);
            sender.Run(plan, fields, std::move(ended), chatWindow);
        }))
        return;
    // A bar activated for typing hands the activation to the chat window now: a click that
    // follows at once (the third of a triple-click) must not take it back before the paste's keys.
    GiveUpActivation(this);
}

void frmQuery::EnterPressed(quint32 stamp)
{
    // The selection fields keep the last row selected, also after a search that no longer lists
    // it: Enter goes by the row the list shows as current instead.
    const int current = m_lvQuery->currentRow();
    if (m_lvQuery->isHidden() || current < 1 || current > listModel()->rowCount())
        return;
    // Rows of an earlier search than the text typed since send nothing (keys typed in the box
    // meanwhile wait for the new rows).
    if (m_lvQuery->RowsBehind())
        return;
    SelectResultItem();
    if (!m_fields.txtLvid.isEmpty())
        SendPick(true, PickHit::Label, stamp);
}

bool frmQuery::MoveHighlight(const QKeyEvent& key)
{
    if (!IsHighlightMoveKey(key))
        return false;
    if (m_lvQuery->isHidden()) {
        // A list closed by Escape opens again at Down, as a drop-down does, the rows it holds
        // being those of the text in the box.
        if (key.key() != Qt::Key_Down || m_txtName->text().isEmpty() || listModel()->rowCount() == 0)
            return false;
        OpenList();
        if (m_lvQuery->currentRow() != 0)
            return true;
    }
    MoveListHighlight(m_lvQuery, key);
    return true;
}

bool frmQuery::eventFilter(QObject* watched, QEvent* event)
try {
    if (event->type() == QEvent::KeyPress && watched == m_txtName && m_heldKeys->Hold(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && watched == m_txtName && MoveHighlight(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && (watched == m_txtName || watched == m_lvQuery)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // The repeats of Return held down send nothing (the send's turn tells a press of the
            // same row made while its send waited or pasted).
            if (!m_services.paste || !m_services.paste->IsKeyRepeat(*ke))
                EnterPressed(quint32(ke->timestamp()));
            return true;
        }
        // Escape closes the open list as it closes any drop-down; the search text stays and the
        // next keystroke searches again.
        if (ke->key() == Qt::Key_Escape && !m_lvQuery->isHidden()) {
            CloseList();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_lvQuery->viewport()) {
        auto* me = static_cast<QMouseEvent*>(event);
        m_BarListMouseButton = me->button() == Qt::RightButton ? 2 : 1;
        if (!m_listClicks.Pressed(*me))
            return false;  // continues a double-click that has sent already
        if (!m_lvQuery->DoubleClickOnCurrentRows(*me))
            return false;  // rows of an earlier search than the text typed since
        const PickHit hit = HitTestItemView(*m_lvQuery, me->position().toPoint());
        const quint32 stamp = quint32(me->timestamp());
        QPointer<frmQuery> self(this);
        QTimer::singleShot(0, this, Guarded([self, hit, stamp] {
            if (self)
                self->SendPick(false, hit, stamp);
        }));
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_txtPrompt) {
            txtPrompt_Click();
            return true;
        }
        if (watched == m_txtName)
            RememberTargetWindow();
        if (watched == m_lblQuery)
            lblQuery_Click();
        if (watched == m_lvQuery->viewport()) {
            auto* me = static_cast<QMouseEvent*>(event);
            m_BarListMouseButton = me->button() == Qt::RightButton ? 2 : 1;
            m_listClicks.Pressed(*me);
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_lvQuery->viewport()) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Told before the view handles the release and emits its clicked signal.
        m_listReleaseClicks = m_listClicks.NextReleaseIsClick();
        ListMouseUp(me->position().toPoint(), me->button());
    } else if (event->type() == QEvent::ToolTip && watched == m_lvQuery->viewport()) {
        auto* he = static_cast<QHelpEvent*>(event);
        return ListToolTip(he->pos(), he->globalPos());
    } else if (event->type() == QEvent::MouseMove && watched == m_lvQuery->viewport()) {
        ListHover(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (event->type() == QEvent::Leave && watched == m_lvQuery->viewport()) {
        ReleaseList();
    } else if (event->type() == QEvent::FocusIn && watched == m_lvQuery) {
        SelectResultItem();
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}
