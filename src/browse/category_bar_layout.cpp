/*
 * Computes where category buttons, their scrolling panel and the list below them go, and how the
 * bar reacts to selection, reload and the wheel. Buttons flow left to right and wrap; each new row
 * makes the container taller until it reaches the scroll height, after which only the inner panel
 * grows and a scroll bar is shown. The resulting container height feeds the list placement
 * functions, and the scroll value, 0 to 100, becomes the panel's top. Nothing is stored between
 * calls.
 */
#include "browse/category_bar_layout.h"

#include <algorithm>

BarGrowth GrowthOf(CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::Big: return BarGrowth::Big;
    case CategoryBar::Little: return BarGrowth::Little;
    default: return BarGrowth::Panel;
    }
}

int BarScrollHeight(CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::Big: return 1095;
    case CategoryBar::Little: return 1100;
    default: return 1830;
    }
}

QString EllipsizeCaption(const QString& name, const TextWidthTwips& width)
{
    QString prefix;
    for (const QChar c : name) {
        prefix += c;
        // The test follows the append, so the character that crosses the limit is kept and the
        // prefix may be slightly wider than the cut. The dots are added even when the loop reaches
        // the end of the name.
        if (width(prefix) > kBarCaptionCut)
            break;
    }
    return prefix + QStringLiteral("...");
}

BarLayout LayoutCategoryBar(BarGrowth growth, const QStringList& names, const TextWidthTwips& width, int innerWidth,
                            int scrollHeight)
{
    BarLayout out;
    out.buttons.reserve(size_t(names.size()));
    const int panelExtra = growth == BarGrowth::Panel ? 0 : 50;
    int rowWidth = 0;
    int grown = 0;
    int newRows = 0;
    for (const QString& name : names) {
        BarButtonPlace b;
        const int textWidth = width(name);
        if (textWidth > kBarButtonMaxWidth) {
            b.caption = EllipsizeCaption(name, width);
            b.width = kBarButtonMaxWidth;
        } else {
            b.caption = name;
            b.width = textWidth + 200;
        }
        rowWidth += b.width + kBarButtonGap;
        // The first button stays at the origin even when it is wider than the row; there is no
        // previous button to measure from yet.
        if (out.buttons.empty()) {
            b.left = 0;
            b.top = 0;
        } else {
            const BarButtonPlace& prev = out.buttons.back();
            if (rowWidth > innerWidth) {
                b.left = 0;
                b.top = prev.top + prev.height + kBarRowGap;
                // Once the container has reached the scroll height it keeps its size, and further
                // rows add to the panel alone.
                if (scrollHeight <= out.containerHeight) {
                    out.scrollShown = true;
                    grown += b.height + kBarRowGap;
                    out.panelHeight = grown + panelExtra;
                } else {
                    ++newRows;
                    // The first wrap must also count the row already standing, so it adds two
                    // button heights and one gap. Later wraps add one height and one gap, which is
                    // 80 for the little bar.
                    if (newRows == 1)
                        grown += prev.height + b.height + kBarRowGap;
                    else
                        grown += b.height + (growth == BarGrowth::Little ? 80 : kBarRowGap);
                    out.panelHeight = grown + panelExtra;
                    out.containerHeight = grown + 50;
                }
                rowWidth = b.width;
            } else {
                b.left = prev.left + prev.width + kBarButtonGap;
                b.top = prev.top;
            }
        }
        out.buttons.push_back(std::move(b));
    }
    return out;
}

int BarPanelTop(int panelHeight, int scrollBarHeight, int value)
{
    // The panel moves up by the given percentage of its overhang: a panel of 2000 behind a bar of
    // 1000 at value 50 gets top -500.
    const float top = -((float(panelHeight) - float(scrollBarHeight)) / 100.0f * float(value));
    // The cast truncates towards zero, so half is added away from zero first: -12.5 becomes -13.
    return int(top >= 0 ? top + 0.5f : top - 0.5f);
}

ListPlace PanelListPlace(bool hasCategories, bool folded, int containerTop, int containerHeight, int panelHeight)
{
    if (!hasCategories)
        return {containerTop, panelHeight - 480};
    // Folded, the list moves to the container's top and no height is given.
    if (folded)
        return {containerTop, std::nullopt};
    // With the container at 100 and 400 high in a panel of 5000, the list starts at 530 and is
    // 4090 high.
    return {containerTop + containerHeight + 30, panelHeight - containerHeight - 30 - 480};
}

ListPlace QueryListBelowNoBars(int bigTop, int queryPanelHeight)
{
    return {bigTop, queryPanelHeight - 910};
}

ListPlace QueryListBelowBig(int bigTop, int bigHeight, int queryPanelHeight)
{
    // The bar height and gap added to the top are taken from the height, so the list's bottom edge
    // stays where it is without bars.
    return {bigTop + bigHeight + 30, queryPanelHeight - bigHeight - 30 - 910};
}

ListPlace QueryListBelowBothShown(int bigHeight, int littleTop, int littleHeight, int queryPanelHeight)
{
    return {littleTop + littleHeight + 30, queryPanelHeight - bigHeight - 30 - littleHeight - 30 - 910};
}

int LittleBarTop(int bigTop, int bigHeight)
{
    return bigTop + bigHeight + 50;
}

ListPlace QueryListBelowLittleBuilt(int bigHeight, int littleTop, int littleHeight, int queryPanelHeight)
{
    // The 50 matches the gap used by LittleBarTop. With a top from there, the list ends at bigTop
    // + queryPanelHeight - 920 whatever the heights of the bars.
    return {littleTop + littleHeight + 30, queryPanelHeight - bigHeight - 50 - littleHeight - 30 - 920};
}

QString SavedBarMarker(const QStringList& markers)
{
    QString saved;
    // The loop runs on after a hit, so the last non-empty marker wins: "", "3", "7" gives "7".
    // Without one the result is empty.
    for (const QString& m : markers)
        if (!m.isEmpty())
            saved = m;
    return saved;
}

HighlightPlan PlanHighlight(const QString& idBoxText, const QString& marker, const QStringList& tags)
{
    HighlightPlan plan;
    if (idBoxText.isEmpty())
        return plan;
    plan.colour = true;
    // A marker not among the tags gives -1, while the colouring is still asked for.
    plan.selected = int(tags.indexOf(marker));
    return plan;
}

BigBarGate DecideBigBarBuild(bool reloadBigBar, bool barRelayout, bool subWindowOpen, int bigButtons)
{
    BigBarGate g;
    // Reload comes before relayout, and only the request acted on is marked consumed. When both
    // are set, the relayout is not marked. Without either, the bar is built for an open sub-window
    // or when it has no buttons.
    if (reloadBigBar) {
        g.rebuild = g.consumeReload = true;
    } else if (barRelayout) {
        g.rebuild = g.consumeRelayout = true;
    } else {
        g.rebuild = subWindowOpen || bigButtons == 0;
    }
    return g;
}

BarColours ColoursOf(CategoryBar bar)
{
    if (bar == CategoryBar::Little)
        return {0x0392F1, 0x9D97F5, 0x43B1F9};
    return {0x47AA2F, 0x6D9964, 0x83997E};
}

int BarValueAfterNotch(int value, int notchSign)
{
    // A positive notch lowers the value by 20: from 10 it stops at 0, and a negative one takes 50
    // to 70.
    return std::clamp(value - 20 * notchSign, 0, 100);
}
