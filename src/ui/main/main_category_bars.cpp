/*
 * Builds the rows of category buttons above the main window's lists and turns a click on one into
 * a filled list. A build reads the rows, clears the old buttons while saving the selected one's
 * id, creates new buttons, writes the sizes into the window's MainLayout and calls ApplyLayout to
 * carry them to the widgets. A build that found rows ends by trying to select the earlier category
 * again through ButtonClick, the same route a user's click takes; for the Big bar that route
 * builds the Little bar as well.
 */
#include "ui/main/main_category_bars.h"

#include <QCursor>
#include <QFontMetrics>
#include <QSqlRecord>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "browse/menu_states.h"
#include "browse/query_list.h"
#include "browse/selection.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "data/database.h"
#include "main_logic/main_layout.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_view.h"
#include "ui/browse/main_browse_views.h"

namespace {

constexpr int kPx = 15;  // twips per pixel
// Name of the dynamic property that marks the selected button: setLooks stores the button's tag in
// it and empties it on the others, and clearBar reads it back before the buttons go.
constexpr char kMarker[] = "ToolTipText";

struct BarNames {
    const char* suffix;
    const char* array;
    const char* panel;
    const char* list;
    const char* panelNumber;
    const char* table;     // the category table (use count)
    const char* countSql;  // rows of the bar (the small bar binds the big category's id)
    const char* rowsSql;
    DbKind db;
};

// Indexed by the CategoryBar value, and BarByName casts an index back, so the rows must stay in
// the enum's order. Big and Little name the same panel and list, which is why they have builders
// of their own instead of LoadPanelBar.
const BarNames kNames[kCategoryBarCount] = {
    {"Big", "cmdBig", "picQuery", "lvQuery", "1", "type", "select count(0) from type where itemid=2",
     "select id,name from type where itemid=2", DbKind::Shared},
    {"Little", "cmdLittle", "picQuery", "lvQuery", "1", "goods", "select count(0) from goods where typeid=?",
     "select id,name from goods where typeid=?", DbKind::Shared},
    {"Simple", "cmdSimpleType", "picSimple", "lvSimple", "2", "simpletype", "select count(0) from simpletype",
     "select id,name from simpletype", DbKind::Shared},
    {"File", "cmdFileType", "picFile", "lvFile", "3", "filetype", "select count(0) from filetype",
     "select id,name from filetype", DbKind::Shared},
    {"Tools", "cmdToolsType", "picTools", "lvTools", "4", "toolstype", "select count(0) from toolstype",
     "select id,name from toolstype", DbKind::Personal},
    {"Personal", "cmdPersonalType", "picPersonal", "lvPersonal", "5", "personaltype",
     "select count(0) from personaltype", "select id,name from personaltype", DbKind::Personal},
};

const BarNames& Names(CategoryBar bar)
{
    return kNames[int(bar)];
}

// Joins a prefix and the bar's suffix to a layout name: "picCtrl" with the File bar gives
// "picCtrlFile".
QString Ctl(const char* prefix, CategoryBar bar)
{
    return QLatin1String(prefix) + QLatin1String(Names(bar).suffix);
}

// Returns a reference, so ButtonClick and ButtonMouseUp write the selected id straight into the
// window's selection.
QString& IdBox(BrowseSelection& s, CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::Big: return s.txtBigid;
    case CategoryBar::Little: return s.txtLittleid;
    case CategoryBar::Simple: return s.txtSimpleTypeId;
    case CategoryBar::File: return s.txtFileTypeId;
    case CategoryBar::Tools: return s.txtToolsTypeId;
    case CategoryBar::Personal: break;
    }
    return s.txtPersonalTypeid;
}

// Big and Little have no fold flag here and count as unfolded.
bool Folded(const MainLayout& g, CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::Simple: return g.simpleBarCollapsed;
    case CategoryBar::File: return g.fileBarCollapsed;
    case CategoryBar::Tools: return g.toolsBarCollapsed;
    case CategoryBar::Personal: return g.personalBarCollapsed;
    default: return false;
    }
}

std::optional<CategoryBar> BarByName(const QString& name)
{
    for (int i = 0; i < kCategoryBarCount; ++i)
        if (name == QLatin1String(kNames[i].suffix))
            return CategoryBar(i);
    return std::nullopt;
}

// Big and Little would fall into the Simple default; fillPanel's callers reach this with panel
// bars only.
QueryRowKind PanelKindOf(CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::File: return QueryRowKind::File;
    case CategoryBar::Tools: return QueryRowKind::Tool;
    case CategoryBar::Personal: return QueryRowKind::Personal;
    default: return QueryRowKind::Simple;
    }
}

PanelKind MenuPanelOf(CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::File: return PanelKind::File;
    case CategoryBar::Tools: return PanelKind::Tools;
    case CategoryBar::Personal: return PanelKind::Personal;
    default: return PanelKind::Simple;
    }
}

NewFrom& NewFromOf(BrowseSelection& s, CategoryBar bar)
{
    switch (bar) {
    case CategoryBar::File: return s.g_FileNewFrom;
    case CategoryBar::Tools: return s.g_ToolsNewFrom;
    case CategoryBar::Personal: return s.g_PersonalNewFrom;
    default: return s.g_SimpleNewFrom;
    }
}

// The bar's row picks both the statement and the database. `params` has to match the placeholders:
// one id for Little, none for the other bars.
int32_t Count(CategoryBar bar, const QVariantList& params)
{
    return Names(bar).db == DbKind::Shared ? CountShared(Names(bar).countSql, params)
                                           : CountPersonal(Names(bar).countSql, params);
}

// The pressed colour follows the face, so only the hover colour can differ. Passing the same value
// twice, as for a selected button, switches the hover effect off.
void ApplyLook(XButton* b, uint32_t back, uint32_t hover)
{
    b->setBackColor(back);
    b->setMouseDownColor(back);
    b->setStyle3DColor1(back);
    b->setMouseOnColor(hover);
}

}  // namespace

// ---- builders ------------------------------------------------------------------------------

void MainCategoryBars::LoadCategoryBar(MainHost& window, const QString& name)
{
    // An unknown name is ignored. Little has no id parameter here and takes the big category from
    // txtBigid; text that is not a number becomes 0.
    const std::optional<CategoryBar> bar = BarByName(name);
    if (!bar)
        return;
    if (*bar == CategoryBar::Big)
        LoadBigType(window);
    else if (*bar == CategoryBar::Little)
        LoadLittleType(window, window.Selection().txtBigid.trimmed().toLongLong());
    else
        LoadPanelBar(window, *bar);
}

QList<XButton*> MainCategoryBars::Buttons(CategoryBar bar) const
{
    // Deleted buttons are skipped, so a position in this list counts live buttons. ButtonClick and
    // ButtonMouseUp index this list with their 1-based index minus one.
    QList<XButton*> out;
    for (const QPointer<XButton>& b : m_buttons[size_t(bar)])
        if (b)
            out << b.data();
    return out;
}

QString MainCategoryBars::Marker(const XButton* button)
{
    return button ? button->property(kMarker).toString() : QString();
}

QString MainCategoryBars::clearBar(CategoryBar bar)
{
    // The markers must be collected before the buttons go, since the property lives on the
    // widgets. The layout's button count is not touched here; a caller that adds no new buttons
    // sets it itself.
    QStringList markers;
    for (const QPointer<XButton>& b : m_buttons[size_t(bar)]) {
        if (!b)
            continue;
        markers << Marker(b);
        // Hidden now, deleted once the event that may be running in it has returned.
        b->hide();
        b->deleteLater();
    }
    // Emptied at once, so Buttons() reports none although the old widgets still exist until their
    // deferred deletion.
    m_buttons[size_t(bar)].clear();
    return SavedBarMarker(markers);
}

BarLayout MainCategoryBars::buildButtons(MainHost& window, CategoryBar bar, const QStringList& names,
                                         const QStringList& ids)
{
    // Expects a bar already emptied by clearBar, because new buttons are appended to m_buttons.
    // `names` and `ids` run in parallel: the layout places the names, and the same position gives
    // the id.
    MainLayout& g = window.Geometry();
    const QFontMetrics fm(window.FormFont());
    // The layout arithmetic works in twips: a text 40 pixels wide is passed on as 600.
    const TextWidthTwips width = [&fm](const QString& s) { return fm.horizontalAdvance(s) * kPx; };
    const BarLayout layout = LayoutCategoryBar(GrowthOf(bar), names, width, g.at(Ctl("picCtrl", bar)).rect.width,
                                               g.at(Ctl("vScroll", bar)).rect.height);
    QWidget* strip = window.Control(Ctl("picCtrl", bar));
    const BarColours colours = ColoursOf(bar);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const BarButtonPlace& p = layout.buttons[i];
        auto* b = new XButton(strip);
        // The buttons of one bar share this object name; they are told apart by the index captured
        // in their handlers.
        b->setObjectName(QLatin1String(Names(bar).array));
        b->setFont(font);
        b->setForeColor(0xFFFFFF);
        b->setStyle3DColor2(0x808080);
        b->setStyleColor(0);
        ApplyLook(b, colours.normal, colours.normalHover);
        b->setCaption(p.caption);
        // The tag carries the category id, from which clicks, markers and highlighting all work.
        b->setTag(ids[int(i)]);
        // The division drops fractions of a pixel: a left edge of 100 twips lands on pixel 6.
        b->setGeometry(p.left / kPx, p.top / kPx, p.width / kPx, p.height / kPx);
        const int index = int(i) + 1;
        // The handlers keep the window as a plain pointer. This QPointer turns null when the
        // window's widget is destroyed, and they test it before using `w`.
        QPointer<QWidget> alive(&window.Widget());
        MainHost* w = &window;
        connect(b, &XButton::Click, this, Guarded([this, alive, w, bar, index] {
            if (alive)
                RunReportingErrors([&] { ButtonClick(*w, bar, index); });
        }));
        // Only the panel bars get the mouse release handler; ButtonMouseUp turns the other two
        // away as well.
        if (bar != CategoryBar::Big && bar != CategoryBar::Little)
            connect(b, &XButton::MouseUp, this, Guarded([this, alive, w, bar, index](short& button, short&, float&, float&) {
                if (alive)
                    ButtonMouseUp(*w, bar, index, button);
            }));
        b->show();
        m_buttons[size_t(bar)] << b;
    }
    // Counts one element more than the buttons, as their numbering starts at 1: three categories
    // register 4, and an empty bar registers 1.
    g.setButtonCount(QLatin1String(Names(bar).array), int(layout.buttons.size()) + 1);
    return layout;
}

void MainCategoryBars::applyBarGeometry(MainHost& window, CategoryBar bar, const BarLayout& layout)
{
    // Changes the layout only; the widgets move when the caller runs ApplyLayout. The strip's top
    // goes back to 0 because scrolling leaves it moved up.
    MainLayout& g = window.Geometry();
    LayoutControl& ctrl = g.at(Ctl("picCtrl", bar));
    ctrl.rect.top = 0;
    g.setHeight(Ctl("picCtrl", bar), layout.panelHeight);
    g.setHeight(Ctl("picContainer", bar), layout.containerHeight);
    LayoutControl& scroll = g.at(Ctl("vScroll", bar));
    scroll.rect.top = 0;
    scroll.visible = layout.scrollShown;
    // A rebuilt bar starts at its top: the scroll bar too, or the next notch would jump.
    if (auto* vs = qobject_cast<VertScroll*>(window.Control(Ctl("vScroll", bar))))
        vs->StoreValue(0);
}

void MainCategoryBars::LoadPanelBar(MainHost& window, CategoryBar bar)
{
    // Builds one of the four bars that have a panel to themselves. Without categories the
    // container is hidden and the list is placed for a bar that is not there; otherwise the list
    // is placed by the new bar's height and fold state.
    MainLayout& g = window.Geometry();
    const QString container = Ctl("picContainer", bar);
    const QString list = QLatin1String(Names(bar).list);
    const QString panel = QLatin1String(Names(bar).panel);
    ++m_buildsRun;
    // Read before the bar is cleared: a read that fails (a file locked past the wait) leaves the
    // buttons as they were.
    const int32_t count = Count(bar, {});
    QStringList names, ids;
    // The statements select id first and name second, which is the order the two values are read
    // in.
    if (count != 0)
        for (const QSqlRecord& r : QueryRows(Names(bar).db, AppendOrderBy(Names(bar).rowsSql,
                                                                          QStringLiteral("serialnum"), m_config.Order())))
            ids << r.value(0).toString(), names << r.value(1).toString();
    // Saved from the old buttons for the highlight call at the end, which compares it with the new
    // buttons' tags.
    const QString marker = clearBar(bar);
    if (count == 0) {
        g.setButtonCount(QLatin1String(Names(bar).array), 1);
        g.at(container).visible = false;
        const ListPlace p = PanelListPlace(false, false, g.at(container).rect.top, 0, g.at(panel).rect.height);
        g.at(list).rect.top = p.top;
        g.setHeight(list, *p.height);
        g.PlaceCategoryToggle(QLatin1String(Names(bar).panelNumber), list);
        window.ApplyLayout();
        return;
    }
    const BarLayout layout = buildButtons(window, bar, names, ids);
    applyBarGeometry(window, bar, layout);
    const bool folded = Folded(g, bar);
    // A folded bar still gets its buttons and sizes, but its container stays hidden.
    g.at(container).visible = !folded;
    const ListPlace p =
        PanelListPlace(true, folded, g.at(container).rect.top, layout.containerHeight, g.at(panel).rect.height);
    g.at(list).rect.top = p.top;
    // The placement may come without a height; the list then keeps the one it has.
    if (p.height)
        g.setHeight(list, *p.height);
    g.PlaceCategoryToggle(QLatin1String(Names(bar).panelNumber), list);
    window.ApplyLayout();
    // Comes last because it can run ButtonClick, which needs the new buttons and fills the list
    // that has just been placed.
    highlight(window, bar, IdBox(window.Selection(), bar), marker);
}

void MainCategoryBars::LoadBigType(MainHost& window)
{
    // DecideBigBarBuild chooses between a full rebuild and merely showing the existing buttons
    // again, judging by the reload flag, the relayout flag, an open sub-window and the number of
    // buttons present.
    MainLayout& g = window.Geometry();
    const BigBarGate gate = DecideBigBarBuild(window.ReloadBigBar(), m_run.barRelayout, m_run.subWindowOpen,
                                              int(Buttons(CategoryBar::Big).size()));
    // Both flags are one-time requests. They are cleared before the work starts, so calls made
    // from within the build do not find them still set.
    if (gate.consumeReload)
        window.setReloadBigBar(false);
    if (gate.consumeRelayout)
        m_run.barRelayout = false;
    const int queryHeight = g.at("picQuery").rect.height;
    // The quick path keeps the buttons and reads no database: it shows the containers again and
    // puts the list beneath them.
    if (!gate.rebuild) {
        g.at("picContainerBig").visible = true;
        ListPlace p =
            QueryListBelowBig(g.at("picContainerBig").rect.top, g.at("picContainerBig").rect.height, queryHeight);
        // The small bar comes back whenever it still has buttons, so whoever wants it gone must
        // clear them and not just hide the container.
        if (!Buttons(CategoryBar::Little).isEmpty()) {
            g.at("picContainerLittle").visible = true;
            p = QueryListBelowBothShown(g.at("picContainerBig").rect.height, g.at("picContainerLittle").rect.top,
                                        g.at("picContainerLittle").rect.height, queryHeight);
        }
        g.at("lvQuery").rect.top = p.top;
        g.setHeight("lvQuery", *p.height);
        g.PlaceCategoryToggle("1", "lvQuery");
        window.ApplyLayout();
        return;
    }
    ++m_buildsRun;
    // Read before the bars are cleared, as the panels' bars are.
    const bool none = Count(CategoryBar::Big, {}) == 0;
    QStringList names, ids;
    if (!none)
        for (const QSqlRecord& r :
             QueryRowsShared(AppendOrderBy(Names(CategoryBar::Big).rowsSql, "serialnum", m_config.Order())))
            ids << r.value(0).toString(), names << r.value(1).toString();
    const QString marker = clearBar(CategoryBar::Big);
    // The small categories belong to a big one, so they go with it. They return only when a big
    // category is clicked, by the user or by the highlight call below.
    const QString littleMarker = clearBar(CategoryBar::Little);
    g.setButtonCount("cmdLittle", 1);
    // Kept in a member because the buttons that carried the marker are being deleted. An empty
    // marker does not overwrite an id saved earlier.
    if (!littleMarker.isEmpty())
        m_SavedLittleId = littleMarker;
    if (none) {
        g.setButtonCount("cmdBig", 1);
        g.at("picContainerBig").visible = false;
        g.at("picContainerLittle").visible = false;
        const ListPlace p = QueryListBelowNoBars(g.at("picContainerBig").rect.top, queryHeight);
        g.at("lvQuery").rect.top = p.top;
        g.setHeight("lvQuery", *p.height);
        g.PlaceCategoryToggle("1", "lvQuery");
        window.ApplyLayout();
        return;
    }
    const BarLayout layout = buildButtons(window, CategoryBar::Big, names, ids);
    applyBarGeometry(window, CategoryBar::Big, layout);
    // Hidden first, so the list is placed directly under the big bar; LoadLittleType shows the
    // container again once it has rows.
    g.at("picContainerLittle").visible = false;
    g.at("picContainerBig").visible = true;
    const ListPlace p =
        QueryListBelowBig(g.at("picContainerBig").rect.top, g.at("picContainerBig").rect.height, queryHeight);
    g.at("lvQuery").rect.top = p.top;
    g.setHeight("lvQuery", *p.height);
    g.PlaceCategoryToggle("1", "lvQuery");
    window.ApplyLayout();
    // A match clicks the button, which runs LoadLittleType and lays the panel out a second time
    // with the small bar in it.
    highlight(window, CategoryBar::Big, window.Selection().txtBigid, marker);
}

void MainCategoryBars::LoadLittleType(MainHost& window, qint64 bigId)
{
    // Shows the small categories of one big category; `bigId` is bound to both the count and the
    // row statement. It places its bar by the big bar's current top and height, so the big bar's
    // geometry has to be settled first.
    MainLayout& g = window.Geometry();
    const int queryHeight = g.at("picQuery").rect.height;
    ++m_buildsRun;
    if (Count(CategoryBar::Little, {bigId}) == 0) {
        // The small categories of the big category shown before go too: the quick path of
        // LoadBigType would show them again.
        clearBar(CategoryBar::Little);
        g.setButtonCount("cmdLittle", 1);
        g.at("picContainerLittle").visible = false;
        const ListPlace p =
            QueryListBelowBig(g.at("picContainerBig").rect.top, g.at("picContainerBig").rect.height, queryHeight);
        g.at("lvQuery").rect.top = p.top;
        g.setHeight("lvQuery", *p.height);
        g.PlaceCategoryToggle("1", "lvQuery");
        window.ApplyLayout();
        return;
    }
    QStringList names, ids;
    for (const QSqlRecord& r :
         QueryRowsShared(AppendOrderBy(Names(CategoryBar::Little).rowsSql, "serialnum", m_config.Order()), {bigId}))
        ids << r.value(0).toString(), names << r.value(1).toString();
    // Taken only after the rows have been read, so a failed read leaves the old buttons in place.
    // It is not const because the saved id may replace it below.
    QString marker = clearBar(CategoryBar::Little);
    const BarLayout layout = buildButtons(window, CategoryBar::Little, names, ids);
    applyBarGeometry(window, CategoryBar::Little, layout);
    LayoutControl& little = g.at("picContainerLittle");
    little.rect.top = LittleBarTop(g.at("picContainerBig").rect.top, g.at("picContainerBig").rect.height);
    little.visible = true;
    const ListPlace p = QueryListBelowLittleBuilt(g.at("picContainerBig").rect.height, little.rect.top,
                                                  little.rect.height, queryHeight);
    g.at("lvQuery").rect.top = p.top;
    g.setHeight("lvQuery", *p.height);
    window.ApplyLayout();
    // After LoadBigType has cleared the small bar there were no buttons left to give a marker, so
    // in this mode the id it saved is used instead.
    if (m_run.keepLittleSelection == LittleBarSelection::Saved)
        marker = m_SavedLittleId;
    highlight(window, CategoryBar::Little, window.Selection().txtLittleid, marker);
    // Here the toggle is placed after the highlighting, so a second ApplyLayout is needed to carry
    // it to the widgets.
    g.PlaceCategoryToggle("1", "lvQuery");
    window.ApplyLayout();
}

// ---- highlighting and events ----------------------------------------------------------------

void MainCategoryBars::setLooks(CategoryBar bar, int selectedIndex)
{
    // Sets colours and marker together, so at most one button of a bar carries a marker
    // afterwards. The index is 1-based: 3 selects the button at list position 2, and 0 would leave
    // none selected.
    const BarColours c = ColoursOf(bar);
    const QList<XButton*> buttons = Buttons(bar);
    for (int i = 0; i < buttons.size(); ++i) {
        XButton* b = buttons[i];
        if (i + 1 == selectedIndex) {
            ApplyLook(b, c.selected, c.selected);
            b->setProperty(kMarker, b->Tag());
        } else {
            ApplyLook(b, c.normal, c.normalHover);
            b->setProperty(kMarker, QString());
        }
    }
}

void MainCategoryBars::highlight(MainHost& window, CategoryBar bar, const QString& idBox, const QString& marker)
{
    // PlanHighlight gets the id in the selection, the saved marker and the new tags, and answers
    // with a 0-based position. A negative one means no button is selected.
    QStringList tags;
    for (XButton* b : Buttons(bar))
        tags << b->Tag();
    const HighlightPlan plan = PlanHighlight(idBox, marker, tags);
    // Without the go-ahead the buttons keep the colours buildButtons gave them, and no click is
    // run.
    if (!plan.colour)
        return;
    const BarColours c = ColoursOf(bar);
    const QList<XButton*> buttons = Buttons(bar);
    for (int i = 0; i < buttons.size(); ++i)
        if (i != plan.selected)
            ApplyLook(buttons[i], c.normal, c.normalHover);
    if (plan.selected >= 0) {
        ApplyLook(buttons[plan.selected], c.selected, c.selected);
        // Position 2 is clicked as index 3. Running the real click also stores the id, refills the
        // list and counts a use, so a rebuild that finds its category again does all of that.
        ButtonClick(window, bar, plan.selected + 1);
    }
}

void MainCategoryBars::ButtonClick(MainHost& window, CategoryBar bar, int index)
{
    const QList<XButton*> buttons = Buttons(bar);
    // Also covers an index captured before a rebuild that left the bar with fewer buttons.
    if (index < 1 || index > buttons.size())
        return;
    // Copied out before anything else runs, because the calls below can rebuild bars and a button
    // may not outlast them.
    const QString tag = buttons[index - 1]->Tag();
    BrowseSelection& sel = window.Selection();
    // Stored before the lists are filled, so code run by the fills already finds the new category
    // in the selection.
    IdBox(sel, bar) = tag;
    const qint64 id = tag.trimmed().toLongLong();
    // The category's use is counted once its list is shown: a file that refuses the list (locked
    // past the wait) is reported once, by the list.
    const std::function<void()> countUse = [table = QString::fromLatin1(Names(bar).table), key = tag.trimmed(),
                                            database = Names(bar).db == DbKind::Shared ? QStringLiteral("1")
                                                                                       : QStringLiteral("2")] {
        // countUse owns copies of its values because it may be run later by the list's fill. A
        // DbError ends here in a message, so a failed count does not undo the click.
        try {
            IncrementTypeUseCount(table, key, database);
        } catch (const DbError& e) {
            ShowProgramMessage(e.message());
        }
    };
    BrowsePanels* panels = bar == CategoryBar::Big || bar == CategoryBar::Little ? MainPanels(window) : nullptr;
    switch (bar) {
    case CategoryBar::Big:
        // Builds the small bar first; if that finds a category to select again, the small button's
        // click runs in full inside this call, before the big button is coloured.
        LoadLittleType(window, id);
        setLooks(bar, index);
        break;
    case CategoryBar::Little: setLooks(bar, index); break;
    default:
        // The panel bars pass countUse on to their own list's fill and return, so the shared code
        // below the switch serves Big and Little only.
        fillPanel(window, bar, PanelFill{PanelFill::Category, id, {}}, countUse);
        setLooks(bar, index);
        return;
    }
    if (panels)
        panels->FillCategoryKnowledge(bar == CategoryBar::Little, id, countUse);
    else
        countUse();
}

void MainCategoryBars::ButtonMouseUp(MainHost& window, CategoryBar bar, int index, int button)
{
    // Button 2 is the right one. Other buttons are ignored here, as the left one is handled by
    // Click.
    if (button != 2 || bar == CategoryBar::Big || bar == CategoryBar::Little)
        return;
    const QList<XButton*> buttons = Buttons(bar);
    if (index < 1 || index > buttons.size())
        return;
    BrowseSelection& sel = window.Selection();
    // Records that the menu was opened from the category bar. Only the id is stored: the list is
    // not refilled and the button's look stays, unlike a click.
    NewFromOf(sel, bar) = NewFrom::CategoryBar;
    IdBox(sel, bar) = buttons[index - 1]->Tag();
    // The popup may rebuild this bar (a category deleted): the button is not touched afterwards.
    window.PopupMenuSetup(BarButtonMenuSetup(MenuPanelOf(bar), g_UserGrade), QCursor::pos());
}

// ---- the panel lists ------------------------------------------------------------------------

void MainCategoryBars::FillList(MainHost& window, const QString& panel, const PanelFill& fill)
{
    // Accepts the four panel names only; the query list of Big and Little is not filled through
    // here.
    const std::optional<CategoryBar> bar = BarByName(panel);
    if (!bar || *bar == CategoryBar::Big || *bar == CategoryBar::Little)
        return;
    // No follow-up is passed, so filling a list this way does not count as a use of the category.
    fillPanel(window, *bar, fill, {});
}

void MainCategoryBars::fillPanel(MainHost& window, CategoryBar bar, const PanelFill& fill, std::function<void()> after)
{
    BrowseListView* list = MainList(window, QLatin1String(Names(bar).list));
    // The follow-up runs even without a list widget, so a click is still counted.
    if (!list) {
        if (after)
            after();
        return;
    }
    CatalogueFill::FillList(*list, {PanelListStatement(PanelKindOf(bar), fill, m_config.Order())}, std::move(after));
}
