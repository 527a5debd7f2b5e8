// The browsing panels inside frmMain: the main window calls its panels through MainPlugins();
// this file fills those entries with the tree and the query panel.
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "ui/main/browse_main_wiring.h"

#include "app/globals.h"
#include "ui/browse/browse_panels.h"
#include "ui/main/frm_main.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_plugins.h"

namespace {

// The order matters: index i stands for mode i + 1, so mode "3" lights btnWKnowledge. HostFor and
// setUp both walk the array this way.
const char* const kModeButtons[5] = {"btnFull", "btnCommon", "btnWKnowledge", "btnAffairs", "btnExpress"};

// Every callback holds the window by reference, so none may be called once w is gone.
BrowsePanelHost HostFor(frmMain& w)
{
    BrowsePanelHost host;
    host.colourModeButtons = [&w](const QString& mode) {
        for (int i = 0; i < 5; ++i) {
            // The mode is compared as text; anything but "1" to "5" leaves all five buttons in the
            // other colour.
            const uint32_t colour = mode == QString::number(i + 1) ? kModeButtonCurrentBgr : kModeButtonOtherBgr;
            w.Geometry().at(kModeButtons[i]).backColor = colour;
            if (JcButton* b = w.Button(kModeButtons[i]))
                b->setBackColor(colour);
        }
    };
    host.showQueryListOnly = [&w] {
        MainLayout& g = w.Geometry();
        g.at("picContainerBig").visible = false;
        g.at("picContainerLittle").visible = false;
        // The list moves up to the top of the big container hidden above. These lines change only
        // the stored geometry, which ApplyLayout then applies.
        g.at("lvQuery").rect.top = g.at("picContainerBig").rect.top;
        g.setHeight("lvQuery", g.at("picQuery").rect.height - 910);
        g.at("cmdQueryHide").visible = false;
        w.ApplyLayout();
    };
    host.loadBigType = [&w] {
        // The entry is looked up at each call, so it may be filled after the panels are set up;
        // while empty, the call does nothing.
        if (MainPlugins().panels.loadCategoryBar)
            MainPlugins().panels.loadCategoryBar(w, QStringLiteral("Big"));
    };
    host.screenEdgeTimer = [&w](bool on) {
        if (on)
            w.tmrPos()->start();
        else
            w.tmrPos()->stop();
    };
    host.popupMenu = [&w](const QString& menu, const QPoint& at) {
        if (MainPlugins().menus.popup)
            MainPlugins().menus.popup(w, menu, at);
    };
    return host;
}

} // namespace

// Finds the panels by object name among the window's direct children. Returns null for a null
// window or one without panels.
BrowsePanels* BrowsePanelsOf(QWidget* mainWindow)
{
    return mainWindow ? mainWindow->findChild<BrowsePanels*>(QStringLiteral("BrowsePanels"), Qt::FindDirectChildrenOnly)
                      : nullptr;
}

// Only fills the entries; the panels are built when setUp is called. loadTree and runFullQuery
// look the panels up on each call and do nothing when there are none.
void InstallBrowsePanels()
{
    auto& panels = MainPlugins().panels;
    panels.setUp = [](frmMain& w) {
        // Setting up again replaces the panels. The old ones must go first: their destroyed
        // handler empties the two MainViews entries, and would wipe the new ones if it ran after
        // they were filled below.
        delete BrowsePanelsOf(&w);
        BrowsePanels::Widgets widgets;
        widgets.tree = w.TreeView1();
        widgets.lvQuery = w.List(QStringLiteral("lvQuery"));
        widgets.txtName = qobject_cast<QLineEdit*>(w.Control(QStringLiteral("txtName")));
        for (int i = 0; i < 5; ++i)
            widgets.modeButtons[i] = w.Button(kModeButtons[i]);
        auto* p = new BrowsePanels(widgets, [&w](int index) { return w.imgList(index); }, HostFor(w), MainSelection(), &w);
        p->RegisterViews();
        p->RegisterPanelList(BrowseList::Simple, w.List(QStringLiteral("lvSimple")));
        p->RegisterPanelList(BrowseList::File, w.List(QStringLiteral("lvFile")));
        p->RegisterPanelList(BrowseList::Tools, w.List(QStringLiteral("lvTools")));
        p->RegisterPanelList(BrowseList::Personal, w.List(QStringLiteral("lvPersonal")));
        MainViews().littleBarVisible = [&w] { return w.Geometry().at("picContainerLittle").visible; };
        MainViews().hideLittleBar = [&w] {
            w.Geometry().at("picContainerLittle").visible = false;
            w.ApplyLayout();
        };
        // The panels end with the window: forget what refers to it.
        QObject::connect(p, &QObject::destroyed, [] {
            MainViews().littleBarVisible = {};
            MainViews().hideLittleBar = {};
        });
    };
    panels.loadTree = [](frmMain& w) {
        if (BrowsePanels* p = BrowsePanelsOf(&w))
            p->LoadTree();
    };
    panels.runFullQuery = [](frmMain& w) {
        if (BrowsePanels* p = BrowsePanelsOf(&w))
            p->btnFull_Click();
    };
}
