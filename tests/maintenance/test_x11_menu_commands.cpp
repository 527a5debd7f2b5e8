// The menu commands as a user reaches them on a real X display with openbox: the real main window
// with the program's menu form and its host, a right click on the tree, the query list, a panel
// list or a category button and a click on the item with the real pointer, the program's own
// boxes answered with a real click, and the windows the items open worked with the real pointer
// and keys.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include "app/globals.h"
#include "app/typed_settings.h"
#include "controls/xbutton.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_goods.h"
#include "knowledge/frm_goods_type.h"
#include "knowledge/frm_knowledge_edit.h"
#include "knowledge/frm_knowledge_new.h"
#include "knowledge/knowledge_fields.h"
#include "phrases_tools/frm_simple_edit.h"
#include "phrases_tools/frm_simple_new.h"
#include "phrases_tools/phrase_fields.h"
#include "ui/browse/browse_panels.h"
#include "ui/browse/knowledge_tree.h"
#include "browse/entry_keys.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "browse/view_rows.h"
#include "ui/common/limited_edit.h"
#include "ui/common/message_boxes.h"
#include "ui/main/jc_button.h"
#include "ui/main/main_category_bars.h"
#include "x11_box_answer.h"
#include "x11_manager_steps.h"
#include "x11_menu_steps.h"
#include "db_settings.h"
#include "window_fit.h"
#include "tree_nodes.h"

namespace {

using qvtest::BoxAnswer;
using qvtest::Step;
using qvtest::Xdo;

// A window of another program: it counts the mouse presses it receives.
class PressRecorder : public QWidget {
public:
    PressRecorder()
    {
        setWindowTitle(QStringLiteral("stand-in"));
        setAttribute(Qt::WA_QuitOnClose, false);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        QWidget::mousePressEvent(e);
    }
};

class MenuCommandsX11 : public qvtest::MenuX11Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LoadProgramSettings());
        ts.config.SetText(SettingKey::QueryBarShowFlag, "0");
        g_UserGrade = 1;
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        ts.config.SetText(SettingKey::TypeDelMode, "0");
        big = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}, {"serialnum", 1}});
        phones = InsertRowShared("goods", {{"name", "手机"}, {"typeid", big}});
        laptops = InsertRowShared("goods", {{"name", "电脑"}, {"typeid", big}});
        warranty = InsertRowShared("knowledge",
                                   {{"name", "保修"}, {"description", "一年"}, {"typeid", big}, {"goodsid", phones}});
        returns = InsertRowShared("knowledge",
                                  {{"name", "退货"}, {"description", "七天"}, {"typeid", big}, {"goodsid", phones}});
        ts.services.messages = &boxes;
        ASSERT_NO_FATAL_FAILURE(BeforeMain());
        WireMenus();
        ASSERT_NO_FATAL_FAILURE(OpenMain());
        QV_WAIT_FOR(InPlace(*w), "the main window where the window manager put it");
    }

    // A fixture's own settings and rows before the main window loads.
    virtual void BeforeMain() {}

    // ---- the query list ----
    BrowseListView* Query() const { return w->List("lvQuery"); }
    // The row of lvQuery with this key (1-based), 0 when it has none.
    int QueryRow(const QString& key) const
    {
        BrowseListModel* m = Query()->listModel();
        for (int i = 1; i <= m->rowCount(); ++i)
            if (m->row(i).key == key && !m->row(i).isCountRow)
                return i;
        return 0;
    }
    QString CountRowTitle() const
    {
        BrowseListModel* m = Query()->listModel();
        return m->rowCount() > 0 ? m->row(m->rowCount()).title : QString();
    }
    // The whole knowledge base in lvQuery ("全部").
    void ShowFullList()
    {
        w->TabStrip1_Click(2);
        w->Panels()->btnFull_Click();
        QV_WAIT_FOR(QueryRow(Key('W', warranty)) > 0, "the knowledge rows in the query list");
    }
    // The screen point of a row's title cell.
    std::optional<QPoint> QueryRowPoint(const QString& key) const
    {
        const int row = QueryRow(key);
        if (row == 0)
            return std::nullopt;
        const QModelIndex index = Query()->listModel()->index(row - 1, 2);
        Query()->scrollTo(index);
        const QRect r = Query()->visualRect(index);
        if (r.isEmpty())
            return std::nullopt;
        return Query()->viewport()->mapToGlobal(r.center());
    }
    // A left click selects the row; the right click at the same point then pops its menu.
    void SelectQueryRow(const QString& key, QPoint* at)
    {
        std::optional<QPoint> p;
        QV_WAIT_FOR((p = QueryRowPoint(key)).has_value(), "the row " + key.toStdString() + " on the screen");
        *at = *p;
        w->Selection().txtLvid.clear();
        ASSERT_TRUE(Click(*at, 1));
        QV_WAIT_FOR(w->Selection().txtLvid == key && qvtest::CaughtUpWithServer(),
                    "the row selected by the left click");
    }

    // ---- the tree ----
    qvtest::TreeNode Node(const QString& key) const
    {
        for (const qvtest::TreeNode& it : qvtest::AllNodes(w->TreeView1()))
            if (TreeItemData(it).key == key)
                return it;
        return nullptr;
    }
    // A left click selects the node; the right click at the same point then pops its menu. The
    // right click only once the left one has been handled whole: the tree's release handler
    // reads the button last pressed.
    void SelectNode(const QString& key, QPoint* at)
    {
        w->TabStrip1_Click(1);
        QTreeView* tree = w->TreeView1();
        tree->expandAll();
        qvtest::TreeNode node = Node(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        qvtest::ScrollToNode(tree, node);
        QV_WAIT_FOR(!qvtest::NodeRect(tree, node).isEmpty(), "the node " + key.toStdString() + " on the screen");
        *at = tree->viewport()->mapToGlobal(qvtest::NodeRect(tree, node).center());
        w->Selection().txtKey.clear();
        ASSERT_TRUE(Click(*at, 1));
        QV_WAIT_FOR(w->Selection().txtKey == key && qvtest::CaughtUpWithServer(),
                    "the node selected by the left click");
    }

    static QString Key(char kind, qint64 id) { return QString(QChar(kind)) + QString::number(id); }

    // ---- windows opened from a menu ----
    // The visible top-level window named `name`, on the screen where the window manager put it.
    QWidget* ShownNamed(const QString& name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible() && top->windowHandle() &&
                top->windowHandle()->isExposed() && InPlace(*top))
                return top;
        return nullptr;
    }
    // Closes a data window with a click on its close image.
    static void CloseByImage(QWidget* window)
    {
        auto* close = window->findChild<QLabel*>(QStringLiteral("imgClose"));
        ASSERT_TRUE(close && close->isVisible());
        ASSERT_TRUE(Click(close->mapToGlobal(close->rect().center()), 1));
        QV_WAIT_FOR(!window->isVisible(), "the window closed by its close image");
    }
    // A click of `button` at `at` pops `menu`; the user picks `item`; once the window `window` is
    // on the screen, `work` runs on it inside its modal loop and the window is closed with its
    // close image unless `work` closed it. Returns when every popup and window has closed.
    void ThroughMenu(QPoint at, int button, const char* menu, const char* item, const QString& window,
                     const std::function<void(QWidget*)>& work)
    {
        Step pick([this, menu] { return Showing(menu); }, [this, item] { PickItem(item); },
                  std::string("the menu ") + menu);
        QWidget* shown = nullptr;
        Step open([&] { return (shown = ShownNamed(window)) != nullptr; },
                  [&] {
                      work(shown);
                      if (shown->isVisible())
                          CloseByImage(shown);
                      if (shown->isVisible())
                          shown->close();  // the window must end for the test to end
                  },
                  "the window " + window.toStdString() + " opened by " + item);
        ASSERT_TRUE(Click(at, button));
        QV_WAIT_FOR(pick.done() && open.done() && AllClosed(), std::string("the window opened by ") + item + " closed");
    }
    // Gives a combo box the entry `text` as a user does: a click opens its list, the arrow keys
    // walk to the entry and Return takes it.
    void ChooseInCombo(QComboBox* combo, const QString& text)
    {
        const int target = combo->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        ASSERT_TRUE(Click(combo->mapToGlobal(combo->rect().center()), 1));
        QV_WAIT_FOR(combo->view()->isVisible() && combo->view()->window()->windowHandle()->isExposed() &&
                        qvtest::CaughtUpWithServer(),
                    "the combo's list open");
        const int steps = target - combo->view()->currentIndex().row();
        QStringList keys{"key", "--clearmodifiers"};
        for (int i = 0; i < std::abs(steps); ++i)
            keys << (steps > 0 ? "Down" : "Up");
        keys << "Return";
        ASSERT_TRUE(Xdo(keys));
        QV_WAIT_FOR(!combo->view()->isVisible() && combo->currentText() == text, "the entry taken in the combo");
    }

    qvui::ProgramMessageBoxes boxes{{&ts.sound, &ts.topCheck, nullptr, &ts.run}};
    qint64 big = 0, phones = 0, laptops = 0, warranty = 0, returns = 0;
};

// "删除知识" from a query-list row, the question answered with a real click: "取消" keeps the row,
// the count row and the database row; "确定" removes them and takes the list's selection from its
// current row without a click. A window of another program lies under the pointer where it
// answered the question: it receives no click (nothing is synthesised).
TEST_F(MenuCommandsX11, DeleteFromTheQueryListClicksNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(ShowFullList());
    const QString key = Key('W', warranty);
    const QString countBefore = CountRowTitle();
    ASSERT_EQ(countBefore, CountRowText(2));

    // Pops the row's menu with a right click, picks "删除知识" and answers the question; `buttons`:
    // where the question's buttons were on the screen.
    auto deleteRow = [&](const char* button, QString* question, QRect* buttons) {
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(SelectQueryRow(key, &at));
        Step pick([this] { return Showing("mnuRightQuery"); }, [this] { PickItem("mnuRightQueryDel"); },
                  "the query list's menu");
        BoxAnswer answer(desktop, "frmComfirm", button);
        answer.BeforeClick([buttons](QWidget* box, const QRect& client) {
            if (auto* strip = box->findChild<QWidget*>(QStringLiteral("picLocation")))
                *buttons = QRect(client.topLeft() + strip->mapTo(box, QPoint()), strip->size());
        });
        ASSERT_TRUE(Click(at, 3));
        QV_WAIT_FOR(pick.done() && answer.answered() && AllClosed() && qvtest::CaughtUpWithServer(),
                    "the question answered");
        *question = answer.text();
    };

    QString question;
    QRect buttons;
    ASSERT_NO_FATAL_FAILURE(deleteRow("btnCancel", &question, &buttons));
    EXPECT_EQ(question, "您确认要删除此条记录吗?\n保修") << "the question names the title it deletes";
    EXPECT_GT(QueryRow(key), 0);
    EXPECT_EQ(CountRowTitle(), countBefore);
    EXPECT_EQ(CountShared("select count(0) from knowledge where id=?", {warranty}), 1);
    EXPECT_EQ(w->Selection().txtLvid, key);

    // The other program's window where the question's buttons lie (the box opens in the same
    // place every time), above the main window but clear of the row.
    ASSERT_FALSE(buttons.isEmpty());
    PressRecorder other;
    other.setGeometry(buttons.adjusted(-8, -8, 8, 8));
    ASSERT_FALSE(other.geometry().adjusted(-10, -40, 10, 10).contains(*QueryRowPoint(key)))
        << "the other window would cover the row";
    other.show();
    QV_WAIT_FOR(other.windowHandle() && other.windowHandle()->isExposed() && InPlace(other),
                "the other program's window on the screen");

    // Answered with "确定" where the other window lies below the box.
    ASSERT_NO_FATAL_FAILURE(deleteRow("btnComfirm", &question, &buttons));
    EXPECT_EQ(question, "您确认要删除此条记录吗?\n保修") << "the question names the title it deletes";
    EXPECT_TRUE(Frame(other.winId()).contains(QCursor::pos())) << "the pointer ended over the other window";
    EXPECT_EQ(QueryRow(key), 0);
    EXPECT_GT(QueryRow(Key('W', returns)), 0);
    EXPECT_EQ(CountRowTitle(), CountRowText(1));
    EXPECT_EQ(CountShared("select count(0) from knowledge where id=?", {warranty}), 0);
    EXPECT_NE(w->Selection().txtLvid, key) << "the selection still names the deleted row";
    EXPECT_EQ(Node(Key('K', warranty)), nullptr);
    // A click synthesised after the delete would have arrived by now.
    EXPECT_TRUE(qvtest::CaughtUpWithServer());
    EXPECT_EQ(other.presses, 0);
}

// "新增知识" on a knowledge node opens the New window with the node's categories; the item typed
// there under another small category shows under that category's node, and in the query list
// once the list shows the whole knowledge base again.
TEST_F(MenuCommandsX11, NewKnowledgeFromTheTreeReachesTheTreeAndTheList)
{
    ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "1");
    ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
    QPoint at;
    ASSERT_NO_FATAL_FAILURE(SelectNode(Key('K', warranty), &at));
    qint64 added = 0;
    ASSERT_NO_FATAL_FAILURE(ThroughMenu(at, 3, "mnuRight", "mnuRightAdd", "frmKnowledgeNew", [&](QWidget* window) {
        auto* nw = qobject_cast<frmKnowledgeNew*>(window);
        ASSERT_NE(nw, nullptr);
        KnowledgeFields& f = nw->fields();
        EXPECT_EQ(f.cbGoodsType()->currentText(), "数码");
        EXPECT_EQ(f.cbGoods()->currentText(), "手机");
        ASSERT_NO_FATAL_FAILURE(qvtest::TypeIntoBox(desktop, nw, f.txtCaption(), "Screen"));
        ASSERT_TRUE(Click(f.txtDescribe()->mapToGlobal(f.txtDescribe()->rect().center()), 1));
        QV_WAIT_FOR(f.txtDescribe()->hasFocus(), "the description box focused by the click");
        ASSERT_TRUE(Xdo({"type", "--delay", "30", "Cracked glass"}));
        QV_WAIT_FOR(f.txtDescribe()->toPlainText() == "Cracked glass", "the typed description");
        ASSERT_NO_FATAL_FAILURE(ChooseInCombo(f.cbGoods(), "电脑"));
        QV_WAIT_FOR(f.categoryIds().txtGoodsid == QString::number(laptops), "the small category chosen");
        ASSERT_TRUE(Click(f.btnConfirm()->mapToGlobal(f.btnConfirm()->rect().center()), 1));
        QV_WAIT_FOR(!nw->isVisible(), "the New window closed by 确定");
        added = nw->InsertedId();
    }));
    ASSERT_GT(added, 0);
    EXPECT_EQ(
        CountShared("select count(0) from knowledge where id=? and name='Screen' and goodsid=?", {added, laptops}), 1);
    qvtest::TreeNode node = Node(Key('K', added));
    ASSERT_NE(node, nullptr) << "the new item's node in the tree";
    ASSERT_NE(node->parent(), nullptr);
    EXPECT_EQ(TreeItemData(node->parent()).key, Key('G', laptops));
    EXPECT_EQ(node->text(0), "Screen");

    // "全部" with the real pointer lists it.
    w->TabStrip1_Click(2);
    JcButton* full = w->Button("btnFull");
    QV_WAIT_FOR(full->isVisible(), "the query panel's 全部 button");
    ASSERT_TRUE(Click(full->mapToGlobal(full->rect().center()), 1));
    QV_WAIT_FOR(QueryRow(Key('W', added)) > 0, "the new item in the query list");
    EXPECT_EQ(CountRowTitle(), CountRowText(3));
}

// "编辑知识" on a query-list row opens the Edit window on that row's item.
TEST_F(MenuCommandsX11, EditKnowledgeFromTheQueryListOpensTheRowsItem)
{
    ASSERT_NO_FATAL_FAILURE(ShowFullList());
    QPoint at;
    ASSERT_NO_FATAL_FAILURE(SelectQueryRow(Key('W', returns), &at));
    QString shown;
    ASSERT_NO_FATAL_FAILURE(
        ThroughMenu(at, 3, "mnuRightQuery", "mnuRightQueryEdit", "frmKnowledgeEdit", [&](QWidget* window) {
            auto* edit = qobject_cast<frmKnowledgeEdit*>(window);
            ASSERT_NE(edit, nullptr);
            shown = edit->fields().txtCaption()->text() + " " + edit->fields().txtDescribe()->toPlainText() + " " +
                    edit->fields().cbGoods()->currentText();
        }));
    EXPECT_EQ(shown, "退货 七天 手机");
    EXPECT_EQ(CountShared("select count(0) from knowledge where id=? and name='退货'", {returns}), 1);
}

// The items of a big category's node open the small-category New window on that big category
// and the big category's Edit window on it.
TEST_F(MenuCommandsX11, BigCategoryNodeOpensItsDialogs)
{
    QString bigKey;
    for (const qvtest::TreeNode& it : qvtest::AllNodes(w->TreeView1()))
        if (const QString k = TreeItemData(it).key; k.startsWith("T2") && ParseItemId(k, KeyKind::NodeBig) == big)
            bigKey = k;
    ASSERT_FALSE(bigKey.isEmpty());
    struct Case {
        const char* item;
        const char* window;
        std::function<QString(QWidget*)> shows;
    };
    const Case cases[] = {
        {"mnuRightGoodsTypeAddGoods", "frmGoodsNew",
         [](QWidget* w) { return qobject_cast<frmGoodsNew*>(w)->cbGoodsType()->currentText(); }},
        {"mnuRightGoodsTypeEdit", "frmGoodsTypeEdit",
         [](QWidget* w) { return qobject_cast<frmGoodsTypeEdit*>(w)->txtName()->text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(SelectNode(bigKey, &at));
        QString shown;
        ASSERT_NO_FATAL_FAILURE(ThroughMenu(at, 3, "mnuRightGoodsType", c.item, c.window,
                                            [&](QWidget* window) { shown = c.shows(window); }));
        EXPECT_EQ(shown, "数码");
    }
    EXPECT_EQ(CountShared("select count(0) from type"), 1);
    EXPECT_EQ(CountShared("select count(0) from goods"), 2);
}

// A big category named as users name theirs (a brand, the kind of goods, a number) and an item
// whose title is longer than the title box.
class LongTextsX11 : public MenuCommandsX11 {
protected:
    void BeforeMain() override
    {
        heaters = InsertRowShared("type", {{"name", kCategory}, {"itemid", 2}, {"serialnum", 2}});
        const qint64 gas = InsertRowShared("goods", {{"name", "燃气热水器"}, {"typeid", heaters}});
        item = InsertRowShared("knowledge",
                               {{"name", kTitle}, {"description", "d"}, {"typeid", heaters}, {"goodsid", gas}});
    }
    static constexpr const char* kCategory = "飞利浦热水器专区0";
    static constexpr const char* kTitle = "热水器打开后出水忽冷忽热时要看的文字是否会被截断";
    qint64 heaters = 0, item = 0;
};

// "查看" and "编辑" on the item's node open windows that show the whole category name in the
// big-category drop-down and the long title from its first character (the caret, and with it the
// view, at the start).
TEST_F(LongTextsX11, KnowledgeWindowsShowTheWholeCategoryAndALongTitleFromItsStart)
{
    for (const auto& [item_, window] :
         {std::pair{"mnuRightView", "frmKnowledgeView"}, std::pair{"mnuRightEdit", "frmKnowledgeEdit"}}) {
        SCOPED_TRACE(item_);
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(SelectNode(Key('K', item), &at));
        QString title, category;
        QStringList faults;
        int caret = -1, caretX = -1;
        ASSERT_NO_FATAL_FAILURE(ThroughMenu(at, 3, "mnuRight", item_, window, [&](QWidget* shown) {
            auto* box = shown->findChild<QLineEdit*>("txtCaption");
            auto* big = shown->findChild<QComboBox*>("cbGoodsType");
            ASSERT_TRUE(box && big);
            box->repaint();  // the box places its view as it paints
            title = box->text();
            caret = box->cursorPosition();
            caretX = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            category = big->currentText();
            faults = qvtest::TextFitFaults(big);
        }));
        EXPECT_EQ(title, kTitle);
        EXPECT_EQ(caret, 0);
        EXPECT_LT(caretX, 10) << "the view at the title's start";
        EXPECT_EQ(category, kCategory);
        EXPECT_EQ(faults, QStringList()) << faults.join('\n').toStdString();
    }
}

// The management menu's items of the phrase, tool, private and stored-file windows open their
// managers.
TEST_F(MenuCommandsX11, ManagementItemsOpenTheirManagers)
{
    JcButton* manage = w->Button("btnManage");
    const QPoint at = manage->mapToGlobal(manage->rect().center());
    const struct {
        const char* item;
        const char* window;
    } cases[] = {
        {"mnuManageSimple", "frmSimple"},
        {"mnuManageTools", "frmTools"},
        {"mnuManagePersonal", "frmPersonal"},
        {"mnuManagePersonalType", "frmPersonalType"},
        {"mnuManageFile", "frmFile"},
        {"mnuManageToolsType", "frmToolsType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        bool opened = false;
        ASSERT_NO_FATAL_FAILURE(ThroughMenu(at, 1, "mnuManage", c.item, c.window, [&](QWidget*) { opened = true; }));
        EXPECT_TRUE(opened);
    }
}

// The phrase panel with its category bar built at start.
class PhraseBarX11 : public MenuCommandsX11 {
protected:
    void BeforeMain() override
    {
        ts.config.SetText(SettingKey::StartInterface, "3");
        ts.config.SetText(SettingKey::StartLoadSimple, "1");
        for (const char* name : {"Greetings", "Refunds", "Shipping"})
            categories << InsertRowShared("simpletype", {{"name", name}, {"serialnum", categories.size() + 1}});
        categoryBars = &bars;
    }
    MainCategoryBars bars{ts.run, ts.config};
    QList<qint64> categories;
};

// "新增简洁" on a phrase category button opens the phrase New window with that category chosen.
TEST_F(PhraseBarX11, NewPhraseFromACategoryButtonTakesItsCategory)
{
    XButton* button = nullptr;
    QV_WAIT_FOR(([&] {
                    const QList<XButton*> buttons = bars.Buttons(CategoryBar::Simple);
                    button = buttons.size() == 3 ? buttons[1] : nullptr;
                    return button && button->isVisible() && !button->visibleRegion().isEmpty();
                }()),
                "the phrase bar's buttons");
    ASSERT_EQ(button->Caption(), "Refunds");
    ASSERT_NE(w->Selection().txtSimpleTypeId.trimmed(), QString::number(categories[1])) << "chosen before the click";
    const QPoint at = button->mapToGlobal(button->rect().center());
    QString shown;
    ASSERT_NO_FATAL_FAILURE(
        ThroughMenu(at, 3, "mnuSimpleType", "mnuSimpleTypeNewSimple", "frmSimpleNew", [&](QWidget* window) {
            shown = qobject_cast<frmSimpleNew*>(window)->fields().cbType()->currentText();
        }));
    EXPECT_EQ(shown, "Refunds");
    EXPECT_EQ(w->Selection().txtSimpleTypeId, QString::number(categories[1]));
    EXPECT_EQ(CountShared("select count(0) from simple"), 0);
}

// The phrase panel's list filled at start with three phrases of one category.
class PhraseListX11 : public PhraseBarX11 {
protected:
    void BeforeMain() override
    {
        PhraseBarX11::BeforeMain();
        for (const char* name : {"Hello", "Thanks", "Goodbye"})
            phrases << InsertRowShared("simple",
                                       {{"name", name}, {"typeid", categories[0]}, {"serialnum", phrases.size() + 1}});
    }
    // The screen point of a phrase's title cell; nothing while it is not shown.
    std::optional<QPoint> PhrasePoint(qint64 id) const
    {
        BrowseListView* lv = w->List("lvSimple");
        BrowseListModel* m = lv->listModel();
        for (int i = 1; i <= m->rowCount(); ++i)
            if (m->row(i).key == Key('S', id)) {
                const QRect r = lv->visualRect(m->index(i - 1, 2));
                if (!lv->isVisible() || r.isEmpty())
                    return std::nullopt;
                return lv->viewport()->mapToGlobal(r.center());
            }
        return std::nullopt;
    }
    QPoint WaitForPhrase(qint64 id)
    {
        std::optional<QPoint> p;
        EXPECT_TRUE(qvtest::WaitUntil([&] { return (p = PhrasePoint(id)).has_value(); }))
            << "the phrase " << id << " on the screen";
        return p.value_or(QPoint());
    }
    QList<qint64> phrases;
};

// Left click on the first phrase, right click on the third, "删除简洁", 确定: the third phrase goes
// from the database and the list, the first stays.
TEST_F(PhraseListX11, DeleteActsOnTheRowTheMenuWasPoppedOn)
{
    const QPoint first = WaitForPhrase(phrases[0]);
    const QPoint third = WaitForPhrase(phrases[2]);
    ASSERT_FALSE(first.isNull() || third.isNull());
    ASSERT_TRUE(Click(first, 1));
    QV_WAIT_FOR(w->Selection().txtLv2id == Key('S', phrases[0]) && qvtest::CaughtUpWithServer(),
                "the first phrase selected by the left click");
    Step pick([this] { return Showing("mnuSimple"); }, [this] { PickItem("mnuSimpleDel"); }, "the phrase list's menu");
    BoxAnswer answer(desktop, "frmComfirm");
    ASSERT_TRUE(Click(third, 3));
    QV_WAIT_FOR(pick.done() && answer.answered() && AllClosed() && qvtest::CaughtUpWithServer(),
                "删除简洁 asked and answered with 确定");
    EXPECT_EQ(answer.text(), "您确认要删除此记录吗?\nGoodbye") << "the question names the phrase the menu was popped on";
    EXPECT_EQ(CountShared("select count(0) from simple where id=?", {phrases[2]}), 0);
    EXPECT_EQ(CountShared("select count(0) from simple where id=?", {phrases[0]}), 1);
    EXPECT_EQ(CountShared("select count(0) from simple"), 2);
    EXPECT_FALSE(PhrasePoint(phrases[2]).has_value());
    EXPECT_TRUE(PhrasePoint(phrases[0]).has_value());
}

// A right click before any left click pops the menu for the row under the pointer, and
// "编辑简洁" opens that phrase.
TEST_F(PhraseListX11, ARightClickFirstEditsTheRowUnderThePointer)
{
    const QPoint second = WaitForPhrase(phrases[1]);
    ASSERT_FALSE(second.isNull());
    ASSERT_TRUE(w->Selection().txtLv2id.isEmpty());
    QString shown;
    ASSERT_NO_FATAL_FAILURE(ThroughMenu(second, 3, "mnuSimple", "mnuSimpleEdit", "frmSimpleEdit", [&](QWidget* window) {
        shown = qobject_cast<frmSimpleEdit*>(window)->fields().txtContent()->toPlainText();
    }));
    EXPECT_EQ(shown, "Thanks");
}

}  // namespace
