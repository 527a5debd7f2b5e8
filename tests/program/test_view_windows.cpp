// The program's view windows: with DbClickChat "0" a double-click on an entry's text in the main
// window opens the real view window of the entry (through Services::viewWindows), and the pick
// is counted once the window has closed.
#include <QCursor>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "app/settings.h"
#include "app/typed_settings.h"
#include "app/settings_file.h"
#include "controls/xp_cmd_button.h"
#include "knowledge/frm_knowledge_view.h"
#include "knowledge/knowledge_fields.h"
#include "phrases_tools/frm_simple_view.h"
#include "test_services.h"
#include "ui/browse/browse_fixture.h"
#include "ui/browse/list_access.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"
#include "ui/main/frm_main.h"
#include "ui/main/main_fixture.h"
#include "ui/main/main_sending.h"
#include "program/view_windows.h"

namespace {

// While a modal view window runs its own loop, this finds it, hands it to `act` and stops.
template <typename Window>
class WhenOpen {
public:
    // Polling starts in the constructor, so the object has to exist before the action that opens
    // the window. The timer fires from whatever event loop is running, the window's own modal loop
    // included, which is how `act` gets its turn while the opening call is still blocked.
    explicit WhenOpen(std::function<void(Window&)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<Window*>(w);
                // A window of this type that is visible but not loaded is passed over, and the
                // next tick looks again.
                if (window && window->isVisible() && window->IsLoaded()) {
                    // Stopped before `m_act` runs: if the action spins an event loop, another tick
                    // would find the same window and run the action twice.
                    m_timer.stop();
                    seen = true;
                    m_act(*window);
                    if (window->IsLoaded())  // the test fails instead of waiting for ever
                        window->close();
                    // The action or the close may have destroyed windows, so the remaining
                    // pointers in this list must not be touched.
                    return;
                }
            }
        });
        m_timer.start(10);
    }
    bool seen = false;

private:
    QTimer m_timer;
    std::function<void(Window&)> m_act;
};

// The data windows' host of the program: the real main window and its selection.
struct MainWindowHost : ProgramWindowHost {
    // Null until SetUp has built the main window, which is why MainSelection tests it first.
    frmMain* main = nullptr;
    MainHost* Main() override { return main; }
    QWidget* MainWindow() override { return main; }
    // A fixed height that does not follow the real window: 9450 twips at 1440 to the inch are
    // 6.5625 inches.
    int MainHeightTwips() override { return 9450; }
    QWidget* Bar() override { return nullptr; }
    BrowseSelection* MainSelection() override { return main ? &main->Selection() : nullptr; }
    const BarSelection* BarFields() override { return nullptr; }
    void RebuildCategoryBar(CategoryBar, qint64) override {}
};

// Runs the real main window on test services. SetUp fills the settings and service pointers before
// Form_Load, so the form finds them in place when it loads.
class ViewWindowsTest : public BrowseDbTest {
protected:
    void SetUp() override
    {
        qvtest::LoadMainSettings(ts.config);
        qvtest::StartOnTab(ts.config, "1", "1");
        BrowseDbTest::SetUp();
        ts.config.SetText(SettingKey::DbClickChat, "0");
        ts.services.viewWindows = &views;
        sending = std::make_unique<MainEntrySending>(ts.services);
        ts.services.sending = sending.get();
        w = std::make_unique<frmMain>(ts.services);
        host.main = w.get();
        ts.services.dataHost = &host;
        w->Form_Load();
        w->show();
    }
    void TearDown() override
    {
        // The window goes before the sending object its services point to, and both go before the
        // base fixture is torn down.
        w.reset();
        sending.reset();
        ts.config.SetText(SettingKey::DbClickChat, QString());
        BrowseDbTest::TearDown();
    }
    int UseTime(const QString& table, qint64 id) const
    {
        // The table name is pasted into the SQL because a placeholder can stand only for a value.
        // The id must belong to an existing row, since first() is taken without a check.
        return QueryRowsShared("select usetime from " + table + " where id=?", {id}).first().value(0).toInt();
    }
    // Selects the row of lvQuery whose key is `key` and double-clicks its text.
    void DblClickQueryText(const QString& key)
    {
        BrowseListView* view = w->List("lvQuery");
        // The list index counts from 1 and the model row from 0: a result of 1 gives row0 = 0,
        // while 0 gives -1 and the assert leaves this helper, though not the test that called it.
        const int row0 = FindListItemIndex(key, ts.views.lvQuery, 0) - 1;
        ASSERT_GE(row0, 0) << key.toStdString();
        w->Panels()->lvQuery_ItemClick(row0 + 1);
        const QRect cell = view->visualRect(view->model()->index(row0, 0));
        // Aims past the icon at the text: with the cell at left 0 and an icon 16 wide, x is 46.
        const QPoint at(cell.left() + view->iconSize().width() + 30, cell.center().y());
        QCursor::setPos(view->viewport()->mapToGlobal(at));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    qvtest::TestServices ts;
    Settings& Config() override { return ts.config; }
    MainWindowHost host;
    // Declared after `ts` because it is built from ts.services; members are destroyed in reverse
    // order, so it is gone before them.
    ProgramViewWindows views{ts.services};
    std::unique_ptr<MainEntrySending> sending;
    std::unique_ptr<frmMain> w;
};

TEST_F(ViewWindowsTest, ADoubleClickOnAKnowledgeItemOpensItsViewWindow)
{
    QString shown;
    WhenOpen<frmKnowledgeView> viewer([&](frmKnowledgeView& v) {
        shown = v.fields().txtCaption()->text();
        emit v.fields().btnCopyCaption()->Click();
    });
    DblClickQueryText(N("W", k1));
    // The count is written only after the window has closed, so it is waited for rather than read
    // at once.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return UseTime("knowledge", k1) == 2; }));
    EXPECT_TRUE(viewer.seen);
    EXPECT_EQ(shown, "It's cold");
    EXPECT_EQ(ts.desktop.clipboardText, "It's cold");
    EXPECT_EQ(ts.messages.messages, QStringList{"标题复制成功!"});
}

TEST(ProgramOpeners, TheTableNamesTheProgramsDataWindows)
{
    QStringList names = ProgramDataWindowOpeners().Names();
    // Sorted so that the comparison does not depend on the order in which the table gives its
    // names.
    names.sort();
    EXPECT_EQ(names, (QStringList{"frmAffairs", "frmAffairsEdit", "frmAffairsNew", "frmAffairsView", "frmCustomSort", "frmExpress", "frmExpressEdit", "frmExpressNew", "frmExpressView", "frmFile", "frmFileEdit", "frmFileNew", "frmFileType", "frmFileTypeEdit", "frmFileTypeNew", "frmFileView", "frmGoods", "frmGoodsEdit", "frmGoodsNew", "frmGoodsType", "frmGoodsTypeEdit", "frmGoodsTypeNew", "frmHotKey", "frmKnowledge", "frmKnowledgeEdit", "frmKnowledgeNew", "frmKnowledgeView", "frmPersonal", "frmPersonalEdit", "frmPersonalNew", "frmPersonalType", "frmPersonalTypeEdit", "frmPersonalTypeNew", "frmPersonalView", "frmSet", "frmSimple",
                                  "frmSimpleEdit", "frmSimpleNew", "frmSimpleType", "frmSimpleTypeEdit", "frmSimpleTypeNew", "frmSimpleView", "frmTools", "frmToolsEdit", "frmToolsNew",
                                  "frmToolsType", "frmToolsTypeEdit", "frmToolsTypeNew", "frmToolsView", "frmUser"}));
    // Every name but the modeless windows outside the data-window family is a data window.
    const QStringList modeless{"frmHotKey"};
    for (const QString& name : names)
        EXPECT_EQ(bool(qvdw::FindDataWindow(name)), !modeless.contains(name)) << name.toStdString();
    qvtest::TestServices ts;
    // An unknown name is answered with false.
    EXPECT_FALSE(ProgramDataWindowOpeners().Open(QStringLiteral("frmNoSuchWindow"), ts.services));
}

}  // namespace
