#include "chat/chat_tracker.h"

#include "app/run_state.h"
#include "app/typed_settings.h"
#include "chat/chat_window_table.h"

namespace {

struct Edges {
    int L, T, Rt, B;
};

Edges EdgesOf(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// A text as a 256-character buffer holds it: up to the first NUL, at most 255 characters.
QString AsBuffer(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return (nul < 0 ? text : text.left(nul)).left(255);
}

void HideBar(TrackerWindows& w)
{
    w.HideBottomEditForm();
    w.HideBar();
}

}  // namespace

DockPlacement DockToChatWindow(const QRect& r, bool docked, bool mainOnLeft, int mainWidth, int k)
{
    const Edges e = EdgesOf(r);
    DockPlacement p;
    p.barTop = e.B * k;
    p.barLeft = e.L * k;
    const int barWidth = (e.Rt - e.L) * k;
    if (barWidth < 0)
        return p;  // refused: the rest of the procedure is skipped
    p.barWidth = barWidth;
    if (!docked)
        return p;
    p.mainTop = e.T * k;
    p.mainLeft = mainOnLeft ? e.L * k - mainWidth : e.Rt * k;
    const int mainHeight = (e.B - e.T) * k;
    if (mainHeight >= 0)
        p.mainHeight = mainHeight;
    return p;
}

DockPlacement PlaceBesideChatWindow(const QString& kindName, const QRect& r, bool docked, bool mainOnLeft,
                                    int mainWidth, int k)
{
    // Margins of the QQ and WeCom placements (twips): the bar's top, left and width, the main
    // window's top, its left on the left and on the right side, its height.
    struct Margins {
        int barTop, barLeft, barWidth, mainTop, mainLeftL, mainLeftR, mainHeight;
    };
    static constexpr Margins kQQ{-90, 90, -180, 90, 90, -90, -180};
    static constexpr Margins kWeCom{0, -10, 30, 0, 10, -10, 30};
    const Margins* m = nullptr;
    if (kindName == QLatin1String("qq"))
        m = &kQQ;
    else if (kindName == QLatin1String("qiyeweixin"))
        m = &kWeCom;
    else if (kindName == QLatin1String("weixin") || kindName == QLatin1String("qianniu") ||
             kindName == QLatin1String("wangwang") || kindName == QLatin1String("dingding") ||
             kindName == QLatin1String("baidushangqiao"))
        return DockToChatWindow(r, docked, mainOnLeft, mainWidth, k);
    else
        return {};

    // Each assignment on its own: a refused one is skipped, the others still happen.
    const Edges e = EdgesOf(r);
    DockPlacement p;
    p.barTop = e.B * k + m->barTop;
    p.barLeft = e.L * k + m->barLeft;
    if (const int w = (e.Rt - e.L) * k + m->barWidth; w >= 0)
        p.barWidth = w;
    if (!docked)
        return p;
    p.mainTop = e.T * k + m->mainTop;
    p.mainLeft = mainOnLeft ? e.L * k - mainWidth + m->mainLeftL : e.Rt * k + m->mainLeftR;
    if (const int h = (e.B - e.T) * k + m->mainHeight; h >= 0)
        p.mainHeight = h;
    return p;
}

const QStringList& OwnCaptions()
{
    static const QStringList captions{
        QStringLiteral("TandemyxBottomQuery"),    QStringLiteral("Quorvel(Tandemyx)"),
        QStringLiteral("知识库-底部查询-编辑"),   QStringLiteral("公司事务-底部查询-编辑"),
        QStringLiteral("快递-底部查询-编辑"),     QStringLiteral("简洁-底部查询-编辑"),
        QStringLiteral("文件-底部查询-编辑"),     QStringLiteral("工具-底部查询-编辑"),
        QStringLiteral("私人知识-底部查询-编辑"),
    };
    return captions;
}

TrackerSettings CurrentTrackerSettings(const Settings& settings, const RunState& run)
{
    return {settings.IsOn(SettingKey::QueryBarShowFlag), settings.QueryBarOff(), run.docked,
            settings.IsOn(SettingKey::XiFuMainShowPos)};
}

void QueryTick(TrackerState& s, qv::Desktop& desktop, TrackerWindows& w, const TrackerSettings& cfg)
{
    // What the tick asks is answered as of its start, in one batch.
    const qv::DesktopBatch batch(desktop);
    // 1. The foreground window, its class name and title. Only a window shown on the screen is
    //    in front: the window manager may go on naming a window that has withdrawn itself (a
    //    chat window closed to the tray) or has been destroyed (a question box just answered)
    //    until something else is activated. Such a name is no window in front, and it brings
    //    nothing new to the front either (see step 10).
    const qv::WindowId named = desktop.ForegroundWindow();
    const bool namedVisible = named && desktop.IsWindowVisible(named);
    const bool shown = namedVisible && !desktop.IsWindowMinimised(named);
    const qv::WindowId h = shown ? named : 0;
    // What was just learnt of the named window is not asked again when it is the tracked one.
    auto visible = [&](qv::WindowId id) { return id == named ? namedVisible : desktop.IsWindowVisible(id); };
    auto minimised = [&](qv::WindowId id) {
        return id == named && namedVisible ? !shown : desktop.IsWindowMinimised(id);
    };
    s.ticksWithoutWindow = named ? 0 : s.ticksWithoutWindow + 1;
    s.className = h ? AsBuffer(desktop.WindowClassName(h)) : QString();
    s.title = h ? AsBuffer(desktop.WindowTitle(h)) : QString();

    // 2. Its frame rectangle.
    QRect r, client;
    const bool haveR = h && desktop.WindowRect(h, &r, &client);

    // 3. The tracked window's rectangle. One that no longer exists (or whose id now names another
    //    window) is hidden like a hidden tracked window and forgotten.
    if (s.tracked.id) {
        if (!desktop.IsSameWindow(s.tracked)) {
            if (w.BarVisible())
                HideBar(w);
            if (cfg.docked && w.MainVisible())
                w.HideMain();
            s = TrackerState{{}, {}, false, s.className, s.title, s.ticksWithoutWindow};
        } else {
            QRect frame = r;  // the tracked window in front: its rectangle was just read
            if ((s.tracked.id == h && haveR) || desktop.WindowRect(s.tracked.id, &frame, &client)) {
                s.trackedRect = frame;
                s.trackedMinimised = minimised(s.tracked.id);
            }
        }
    }

    // 4. Minimised.
    if (s.tracked.id && s.trackedMinimised) {
        if (!w.BarVisible())
            return;
        HideBar(w);
        if (cfg.docked) {
            if (!w.MainVisible())
                return;
            w.HideMain();
        }
    }

    // 5. Hidden.
    if (s.tracked.id && !visible(s.tracked.id)) {
        if (w.BarVisible())
            HideBar(w);
        if (cfg.docked && w.MainVisible())
            w.HideMain();
    }

    // 6. The bar switched off.
    if (cfg.barOff && w.BarVisible())
        HideBar(w);

    // 7. One of our own windows.
    const QString title = s.title.trimmed();
    if (OwnCaptions().contains(title))
        return;

    // 8. Classify.
    const QString kind = GetChatWindowKind(s.className.trimmed(), title);
    const qsizetype comma = kind.indexOf(QLatin1Char(','));

    if (QStringView(kind).left(comma) == u"1") {
        const QString kindName = kind.mid(comma + 1);
        // 9. A chat window: show and place.
        auto track = [&] {
            if (s.tracked.id != h)
                s.tracked = desktop.IdentifyWindow(h);
        };
        if (cfg.barOn) {
            if (!w.BarVisible()) {
                w.ShowBar();
                w.ShowBottomEditForm();
            }
            track();
        }
        if (cfg.docked) {
            if (!w.MainVisible())
                w.ShowMain();
            track();
        }
        w.Place(PlaceBesideChatWindow(kindName, r, cfg.docked, cfg.mainOnLeft, w.MainWidthTwips()), r);
        return;
    }

    // 10. Anything else in front. A name of a window that is not shown leaves everything as it
    //     is: nothing else has come to the front, and the chat window the bar stands under is
    //     still where it was (steps 4 and 5 see to it when it is not). The window manager names
    //     no window at all when the desktop itself is clicked, but also for a moment while it
    //     moves the focus (the bar's own search box taking the typing, for one): only the
    //     kTicksWithoutWindowToHide-th tick in a row without a window hides, so that such a
    //     moment takes no focus away again.
    if (w.MainClosing() || (!h && named) || (!named && s.ticksWithoutWindow < kTicksWithoutWindowToHide))
        return;
    if (w.BarVisible())
        HideBar(w);
    if (cfg.docked && w.MainVisible())
        w.HideMain();
}
