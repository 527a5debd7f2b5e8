// The company-affair and courier-link windows on a fixture shared database, the test services and
// plain-list main views: the Edit windows from the bar (caption, place above the bar, topmost,
// main window and bar disabled, the run's bottomEditForm given back) and their saves, keys of another
// kind, the Edit window's moves for the bar's height, the View windows' copies, the managers'
// lists, searches and changes, and the New windows.
#include <gtest/gtest.h>

#include <QLabel>
#include <cstdlib>
#include <QModelIndex>
#include <QSqlQuery>

#include "affairs_courier/frm_affairs.h"
#include "affairs_courier/frm_affairs_edit.h"
#include "affairs_courier/frm_affairs_new.h"
#include "affairs_courier/frm_affairs_view.h"
#include "affairs_courier/frm_express.h"
#include "affairs_courier/frm_express_edit.h"
#include "affairs_courier/frm_express_new.h"
#include "affairs_courier/frm_express_view.h"
#include "affairs_fixture.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "locked_opening.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/common/limited_edit.h"
#include "db_settings.h"

namespace {

using qvtest::Lines;

// The windows take everything from ts, so the fixture's own widgets and the base's list views are
// wired into it before a window opens. The base already has a list called bar, which the tests
// read with Lines(bar); bar_ is the widget that stands for the query bar's window.
class AffairWindowsTest : public qvtest::AffairsDbTest {
protected:
    void SetUp() override
    {
        // Comes before the lines below because they hand on what the base class provides, such as
        // views.
        AffairsDbTest::SetUp();
        // Each test starts with both settings at "0". The last test switches MainNewAfterFlag to
        // "1" and back to see a New window close after a save or stay open.
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "0");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "0");
        // Both run values start cleared, so a 2, a 3 or a true seen later was put there by the
        // window under test.
        ts.run.bottomEditForm = 0;
        ts.run.subWindowOpen = false;
        ts.views = views;
        main.setObjectName("frmMain");
        bar_.setObjectName("frmQuery");
        main.setGeometry(40, 40, 300, 500);
        // With its top at y=520 the bar leaves room above it for an edit window to sit entirely on
        // the screen. Its middle is near x=400, which the centring check uses.
        bar_.setGeometry(200, 520, 400, 40);
        ts.dataHost.main = &main;
        ts.dataHost.bar = &bar_;
    }
    // Call From first: the window picks its record from the selection while it opens. The caller
    // owns the window, and as a local of the test body it is destroyed before the fixture's ts,
    // which it was built on.
    template <typename W>
    std::unique_ptr<W> Open()
    {
        auto w = std::make_unique<W>(ts.services);
        w->Load();
        return w;
    }
    // Opened from the tree, the query list or the bar with this key.
    void From(OpenFrom source, const QString& key)
    {
        // The same key goes into each field a window might read, so the source value alone decides
        // which one is used. A window that ignored the source would therefore still find a key,
        // which the OpenFrom(4) case relies on to catch it.
        ts.dataHost.selection.g_TreeItemOpenFrom = source;
        ts.dataHost.selection.txtKey = key;
        ts.dataHost.selection.txtLvid = key;
        ts.dataHost.barFields.txtLvid = key;
    }
    static void Choose(ManagerWindow& w, int row)
    {
        // Setting the current index moves only the selection; the signal sent by hand is what
        // stands for the user choosing the row. The row must exist, because CurrentRow() is
        // dereferenced unchecked.
        w.ListView1()->setCurrentIndex(w.ListView1()->model()->index(row, 0));
        emit w.RowChosen(*w.CurrentRow());
    }

    qvtest::TestServices ts{{"yes"}};
    QWidget main, bar_;
};

TEST(AffairEditLayout, TheBarHeightMovesFrameDescriptionChecksAddressAndButtons)
{
    // Works on plain rectangles in twips, with no window or database. At a height of 4800 the
    // description runs from 1190 to 1190 + 1710 = 2900, which leaves 80 above the check boxes at
    // 2980.
    const AffairEditLayout design = AffairEditDesignLayout();
    const AffairEditLayout l = AffairEditLayoutFor(design, 4800);
    // A table of named values lets a failure say which control is misplaced, and the loop goes on
    // to check the rest.
    struct Case {
        const char* what;
        int got, want;
    } cases[] = {
        {"frame height", l.frameEdit.height(), 3810},   {"description height", l.txtAffairsDescribe.height(), 1710},
        {"check box top", l.chkUseUrl.top(), 2980},     {"old flag box top", l.chkUseUrlFix.top(), 2980},
        {"address top", l.txtAffairsUrl.top(), 3340},   {"confirm top", l.btnConfirm.top(), 4350},
        {"cancel top", l.btnCancel.top(), 4350},        {"description top", l.txtAffairsDescribe.top(), 1190},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

// In these keys the digit before the id is the affair's flag: C0 is switched off and C1 switched
// on. Ticking the box and saving must therefore change the key in each list, not just the text
// beside it.
TEST_F(AffairWindowsTest, AffairEditFromTheBarSitsAboveItDisablesMainAndBarAndRekeysOnSave)
{
    // Both windows are shown first because the place is checked against the bar's frame geometry,
    // and because the test watches them being disabled and enabled again.
    main.show();
    bar_.show();
    From(OpenFrom::Bar, Key("C0", affairOff));
    auto w = Open<frmAffairsEdit>();
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
    EXPECT_EQ(w->windowTitle(), "公司事务-底部查询-编辑");
    EXPECT_EQ(w->lblTitle()->text(), "公司事务-底部查询-编辑");
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row below
    // it. Equality means the two frames touch without a gap or an overlap.
    EXPECT_EQ(w->frameGeometry().bottom() + 1, bar_.frameGeometry().top());
    // QRect::center() rounds to whole pixels, so an odd and an even width may differ by one even
    // when centred. The bar, from 200 to 599, has its centre at 399.
    EXPECT_LE(std::abs(w->frameGeometry().center().x() - bar_.frameGeometry().center().x()), 1) << "centred";
    EXPECT_TRUE(ts.desktop.Calls("SetWindowAbove").last().endsWith(" 1"));
    // The affair window marks itself with 2 and the courier window with 3, and closing has to
    // bring the value back to 0.
    EXPECT_EQ(ts.run.bottomEditForm, 2);
    // Opening from the bar leaves the dialog-open flag alone; only the opening from the tree
    // further down raises it.
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar_.isEnabled());
    EXPECT_EQ(w->height(), TwipsToPixels(4800));
    // The expected places come from the same layout function the first test checks by number, so
    // here only the step from layout to real widgets is in question.
    const AffairEditLayout l = AffairEditLayoutFor(AffairEditDesignLayout(), 4800);
    EXPECT_EQ(w->frame()->geometry(), TwipsRectToPixels(l.frameEdit));
    EXPECT_EQ(w->txtAffairsUrl()->geometry(), TwipsRectToPixels(l.txtAffairsUrl));
    EXPECT_EQ(w->btnConfirm()->geometry(), TwipsRectToPixels(l.btnConfirm));
    EXPECT_EQ(w->txtAffairsName()->text(), "请假");
    EXPECT_EQ(w->txtAffairsDescribe()->toPlainText(), "流程");
    EXPECT_EQ(w->chkUseUrl()->Value(), 0);
    EXPECT_EQ(w->chkUseUrlFix()->Value(), 0);

    // Only the box changes. The save passes the address check because this affair already has an
    // address stored, though its flag was off.
    w->chkUseUrl()->setValue(1);
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar_.isEnabled());
    // The tree, the query list and the bar are checked one by one, since each holds its own copy
    // of the row. The tree key's first digit is the kind, 3 for an affair, and the second is the
    // flag, so T30 has become T31.
    EXPECT_EQ(Lines(tree).at(3), QString("T31%1 I3 请假 9 www.example.com/leave").arg(affairOff));
    EXPECT_EQ(Lines(query).at(0), QString("C1%1 9 请假|流程|1|www.example.com/leave").arg(affairOff));
    EXPECT_EQ(Lines(bar).at(1), QString("C1%1 3 请假|流程|1|www.example.com/leave").arg(affairOff));

    // From the tree: the normal caption and place, the dialog-open flag.
    From(OpenFrom::Own, Key("T31", affairOn));
    auto normal = Open<frmAffairsEdit>();
    EXPECT_EQ(normal->windowTitle(), "公司事务-编辑");
    EXPECT_EQ(normal->lblTitle()->text(), "公司事务-编辑");
    EXPECT_EQ(normal->height(), TwipsToPixels(7380));
    EXPECT_TRUE(ts.run.subWindowOpen);
    EXPECT_TRUE(main.isEnabled());
    normal->close();
    EXPECT_FALSE(ts.run.subWindowOpen);
}

// A key of another kind names nothing: the boxes stay empty and "确定" asks for a record, so a
// big category never becomes an affair; blanks pass no emptiness test.
TEST_F(AffairWindowsTest, EditWindowsTakeOnlyKeysOfTheirKindAndRefuseBlanks)
{
    // Taken before any refused save and compared again before the row is deleted, so it proves
    // that none of the refusals wrote to the table.
    const QStringList table = Table();
    // The first three keys name a big category and a courier link from two sources. The last key
    // is a proper affair key, so there only the unknown source can make the window refuse it.
    struct Case {
        OpenFrom source;
        QString key;
    } cases[] = {{OpenFrom::Own, Key("T20", big)},
                 {OpenFrom::Query, Key("E1", linkOn)},
                 {OpenFrom::Own, Key("T41", linkOn)},
                 {OpenFrom(4), Key("C0", affairOff)}};  // a value no opener sets
    for (const Case& c : cases) {
        From(c.source, c.key);
        auto w = Open<frmAffairsEdit>();
        EXPECT_TRUE(w->txtAffairsName()->text().isEmpty()) << c.key.toStdString();
        // Both boxes are filled so that an empty-field message cannot be what stops the save; the
        // missing record is the only reason left.
        w->txtAffairsName()->setText("X");
        w->txtAffairsDescribe()->setPlainText("Y");
        // The list is compared whole, so messages from the previous round must go first.
        ts.messages.messages.clear();
        w->ConfirmClick();
        EXPECT_EQ(ts.messages.messages, QStringList{"请选择要编辑的记录!"}) << c.key.toStdString();
        w->close();
    }
    // This affair is switched on, which makes the address compulsory. The blank description is
    // refused first, and once it is filled the blank address is refused in turn.
    From(OpenFrom::Query, Key("C1", affairOn));
    auto w = Open<frmAffairsEdit>();
    w->txtAffairsDescribe()->setPlainText("  ");
    ts.messages.messages.clear();
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"请输入描述!"});
    EXPECT_TRUE(w->isVisible());
    w->txtAffairsDescribe()->setPlainText("d");
    w->txtAffairsUrl()->setText("   ");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages.last(), "启用网址后，网址不能为空!");
    EXPECT_EQ(Table(), table);

    // The row gone meanwhile: the unexpected-error message, no success, the window stays open.
    w->txtAffairsUrl()->setText("www.example.com");
    // The window has already loaded the record, so it still believes the row exists when it saves.
    ExecuteSharedSql("delete from type where id=?", {affairOn});
    // Read after the delete, which goes straight to the database. Any later difference could only
    // come from the failed save touching the tree.
    const QStringList treeBefore = Lines(tree);
    emit w->btnConfirm()->Click();  // under the window's error boundary
    EXPECT_TRUE(ts.messages.messages.last().startsWith("错误号为：")) << ts.messages.messages.last().toStdString();
    EXPECT_FALSE(ts.messages.messages.contains("编辑成功!"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Lines(tree), treeBefore);
}

TEST_F(AffairWindowsTest, CourierEditFromTheBarLoadsALongAddressWholeAndPatchesAFlagZeroLink)
{
    // The address is 19 + 480 = 499 characters long, to go past the limit set on typing.
    const QString url = "http://example.com/" + QString(480, QChar('q'));
    ExecuteSharedSql("update type set url=? where id=?", {url, linkOff});
    main.show();
    bar_.show();
    From(OpenFrom::Bar, Key("E0", linkOff));
    auto w = Open<frmExpressEdit>();
    EXPECT_EQ(w->windowTitle(), "快递-底部查询-编辑");
    // Unlike the affair window, the courier window puts the bar wording only in its caption; the
    // label inside keeps the short title.
    EXPECT_EQ(w->lblTitle()->text(), "快递-编辑");
    EXPECT_EQ(ts.run.bottomEditForm, 3);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar_.isEnabled());
    EXPECT_EQ(w->txtExpressUrl()->toPlainText(), url) << "the typing limit never cuts a stored address";
    // The blanks around the name must be gone in the lists below, while the address has to come
    // back from the database unchanged.
    w->txtExpressName()->setText(" 圆通快递 ");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Stored(linkOff).value("url").toString(), url);
    // The link's flag stays 0, so the keys remain T40 and E0 and the rows are updated in place
    // under them.
    EXPECT_EQ(Lines(tree).at(7), QString("T40%1 I4 圆通快递 9 %2").arg(linkOff).arg(url));
    EXPECT_EQ(Lines(bar).at(0), QString("E0%1 4 圆通快递||0|%2").arg(linkOff).arg(url));
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar_.isEnabled());

    From(OpenFrom::Own, Key("T31", affairOn));  // an affair's key in a courier window
    auto other = Open<frmExpressEdit>();
    EXPECT_TRUE(other->txtExpressName()->text().isEmpty());
    other->close();
}

TEST_F(AffairWindowsTest, TheNewEditAndViewWindowsPlaceTheAddressRowAlike)
{
    // Opened from the tree so that the edit window keeps its normal height; from the bar it would
    // be lowered and its address row would move.
    From(OpenFrom::Own, Key("T31", affairOn));
    // Positions are measured from each window's own corner, because the controls may sit inside a
    // frame and their plain geometry is relative to that parent.
    auto place = [](QWidget* control) { return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size()); };
    auto view = Open<frmAffairsView>();
    auto edit = Open<frmAffairsEdit>();
    auto add = Open<frmAffairsNew>();
    // The Edit and New windows share the base AffairEditWindow; the casts give the list one
    // element type so that a single loop checks both against the View window.
    for (AffairEditWindow* w : {static_cast<AffairEditWindow*>(edit.get()), static_cast<AffairEditWindow*>(add.get())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(place(w->chkUseUrl()).top(), place(view->chkUseUrl()).top());
        EXPECT_EQ(place(w->txtAffairsUrl()), place(view->txtAffairsUrl()));
    }
}

TEST_F(AffairWindowsTest, ViewWindowsCopyTrimmedFieldsAndEmptyFieldsDoNothing)
{
    // A description of blanks counts as empty after trimming, so the two copies that need it must
    // leave the clipboard, the messages and the window as they are.
    ExecuteSharedSql("update type set description='   ' where id=?", {affairOn});
    From(OpenFrom::Own, Key("T31", affairOn));
    auto v = Open<frmAffairsView>();
    EXPECT_EQ(v->txtCaption()->text(), "报销");
    EXPECT_EQ(v->chkUseUrl()->Value(), 1);
    EXPECT_FALSE(v->chkUseUrl()->isEnabled());
    for (auto click : {&frmAffairsView::CopyDescribeClick, &frmAffairsView::CopyCaptionDescribeClick})
        (v.get()->*click)();
    EXPECT_TRUE(ts.desktop.Calls("SetClipboardText").isEmpty());
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_TRUE(v->isVisible());
    // A copy that succeeds also closes the window, so each further case opens a new one.
    v->CopyUrlClick();
    EXPECT_EQ(ts.desktop.clipboardText, "http://example.com/pay");
    EXPECT_EQ(ts.messages.messages, QStringList{"网址复制成功!"});
    EXPECT_FALSE(v->isVisible());

    From(OpenFrom::Query, Key("C0", affairOff));
    auto both = Open<frmAffairsView>();
    both->CopyCaptionDescribeClick();
    // The two parts are joined by a carriage return and line feed, and the second copy below joins
    // name and address in the same way.
    EXPECT_EQ(ts.desktop.clipboardText, "请假\r\n流程");
    EXPECT_EQ(ts.messages.messages.last(), "标题和描述复制成功!");

    From(OpenFrom::Query, Key("E0", linkOff));
    auto link = Open<frmExpressView>();
    EXPECT_EQ(link->txtExpressName()->text(), "圆通");
    link->CopyNameUrlClick();
    EXPECT_EQ(ts.desktop.clipboardText, "圆通\r\nyt.example.com");
    EXPECT_EQ(ts.messages.messages.last(), "名称和网址复制成功!");

    ExecuteSharedSql("update type set url=' ' where id=?", {linkOn});
    From(OpenFrom::Own, Key("T41", linkOn));
    auto noUrl = Open<frmExpressView>();
    // Earlier copies have left messages behind, so the count is compared rather than the list
    // being empty.
    const int messages = ts.messages.messages.size();
    noUrl->CopyUrlClick();
    noUrl->CopyNameUrlClick();
    EXPECT_EQ(ts.messages.messages.size(), messages);
    EXPECT_TRUE(noUrl->isVisible());
    // The blank address stops only the copies that include it; the name alone can still be copied
    // from the same window.
    noUrl->CopyNameClick();
    EXPECT_EQ(ts.desktop.clipboardText, "顺丰");
    EXPECT_EQ(ts.messages.messages.last(), "名称复制成功!");
}

TEST_F(AffairWindowsTest, AffairsManagerListsSearchesAndChangesTheLoadedRow)
{
    auto w = Open<frmAffairs>();
    ASSERT_EQ(w->RowCount(), 2);
    EXPECT_EQ(w->frameQuery()->property("caption").toString(), "查询-2");
    // A copy of the row, so the checks on it do not depend on the list staying as it is.
    const ManagerRow first = *w->RowById(QString::number(affairOff));
    EXPECT_EQ(first.cell(4), "未启用");
    EXPECT_EQ(first.colors.value(4), 0x0000FFu);
    EXPECT_EQ(w->RowById(QString::number(affairOn))->cell(4), "已启用");
    EXPECT_EQ(w->RowById(QString::number(affairOn))->colors.value(4), 0x008000u);
    EXPECT_TRUE(w->ListView1_HeaderEvent(4, 4));
    EXPECT_FALSE(w->ListView1_HeaderEvent(4, 5));

    // "查询" with "启用网址" ticked: the switched-on affairs; the live search by title alone.
    w->chkUseUrl()->setValue(1);
    w->QueryClick();
    EXPECT_EQ(w->RowCount(), 1);
    // The address box is still ticked, yet the search must find the affair whose flag is off. One
    // row is already listed from the query before, so the wait also asks for that id; the count
    // alone would be true at once.
    w->chkQuery()->setValue(1);
    w->txtAffairsName()->setText("请");
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] { return w->RowCount() == 1 && w->RowById(QString::number(affairOff)).has_value(); }));
    w->txtAffairsName()->setText("");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return w->RowCount() == 2; }));
    // Live search is turned off so that the names typed below are only edited and do not filter
    // the list.
    w->chkQuery()->setValue(0);

    // Load the first row, move the selection away, switch the address on and save.
    Choose(*w, 0);
    ASSERT_EQ(w->LoadedId(), affairOff);
    EXPECT_EQ(w->chkUseUrl()->Value(), 0);
    // The selection now points at the other row. The save must follow LoadedId, or it would change
    // the wrong affair.
    w->ListView1()->setCurrentIndex(w->ListView1()->model()->index(1, 0));
    w->chkUseUrl()->setValue(1);
    w->txtAffairsName()->setText(" 请假单 ");
    ts.messages.messages.clear();
    w->EditClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(w->RowById(QString::number(affairOff))->cell(2), "请假单");
    EXPECT_EQ(w->RowById(QString::number(affairOff))->cell(4), "已启用");
    EXPECT_EQ(Lines(tree).at(3), QString("T31%1 I3 请假单 9 www.example.com/leave").arg(affairOff));
    // A save unloads the row, so LoadedId is 0 and a second click has nothing to edit.
    EXPECT_EQ(w->LoadedId(), 0);
    w->EditClick();
    EXPECT_EQ(ts.messages.messages.last(), "请选择要编辑的记录!");

    // Add: a title taken is refused; a new one goes to the end (Sort "1") and under "I3".
    w->txtAffairsName()->setText("报销");
    w->AddClick();
    EXPECT_EQ(ts.messages.messages.last(), "此标题已经存在!");
    w->txtAffairsName()->setText("新事务");
    // With the box off no address is asked for, and the new tree key starts with T30 instead of
    // T31.
    w->chkUseUrl()->setValue(0);
    w->AddClick();
    EXPECT_EQ(w->RowCount(), 3);
    // The model counts columns from 0, so the title that cell(2) gives above is column 1 here. Row
    // 2 is the third and last row.
    EXPECT_EQ(w->ListView1()->model()->index(2, 1).data().toString(), "新事务");
    EXPECT_TRUE(w->txtAffairsName()->text().isEmpty());
    EXPECT_TRUE(tree.keys().last().startsWith("T30"));

    // Delete the loaded row after the question.
    Choose(*w, 1);
    // Kept before the delete so that the database can still be asked for this id afterwards.
    const qint64 loaded = w->LoadedId();
    w->DelClick();
    EXPECT_EQ(ts.messages.questions.last(), "您确认要删除此条记录吗?");
    EXPECT_TRUE(Stored(loaded).isEmpty());
    EXPECT_EQ(w->RowCount(), 2);
    // The query list ends in a row that shows how many records it holds, and this has to follow
    // the delete.
    EXPECT_EQ(query.rows.last().title, "数量：3");
}

// The affairs' and courier links' lists filled from the catalogue show the statements' rows, cell
// for cell and in order, under every Sort value: flags stored as 2, " 0 ", "x" and a real, padded
// and Null names and addresses, ties in every ordering column.
TEST_F(AffairWindowsTest, AnAffairsManagerWhoseRowsCannotBeReadWhileItOpensStaysClosed)
{
    // Its only read is the list's, from the catalogue.
    frmAffairs w(ts.services);
    // The window is built directly and not through Open, so it has not been loaded when the helper
    // takes it over.
    qvtest::ExpectClosedUnderALockThenOpen(w, ts);
    EXPECT_EQ(w.RowCount(), 2);
}

TEST_F(AffairWindowsTest, ManagerListingsGiveTheStatementsRowsInOrder)
{
    // QVariant fields allow one column to hold whole numbers, reals, text and Null, which both
    // readers must turn into the same cells.
    struct Item {
        QVariant name, flag, url, serial, useTime;
    };
    const QList<Item> items = {{" 出差 ", 2, " www.a.com ", 3, 5},  {QVariant(), " 0 ", "WWW.A.COM/x", 1, 5},
                               {"a_b 100%", 0.0, QVariant(), 3, 0}, {"", "x", "a%b", 1, 7},
                               {"请示", 1, "", 2, 7}};
    // Each item is stored once as an affair (3) and once as a courier link (4), adding ten rows to
    // those of the fixture. The serial numbers 3, 1, 3, 1, 2 and use times 5, 5, 0, 7, 7 produce
    // the ties.
    for (int itemId : {3, 4})
        for (const Item& i : items)
            InsertRowShared("type", {{"name", i.name}, {"flag", i.flag}, {"url", i.url}, {"itemid", itemId},
                                     {"serialnum", i.serial}, {"usetime", i.useTime}, {"description", " d "}});
    // Puts key, cells and the colour of column 4 into one string, so comparing two string lists
    // checks content and order together.
    const auto line = [](const ListRowData& row) {
        const ManagerRow r = ManagerRow::FromListRow(row, 4);
        return r.key + '|' + r.cells.join('|') + '|' + QString::number(r.colors.value(4), 16);
    };
    // The reference side: runs the statement itself and builds each row from the query's current
    // record. The session is declared before the query so that it outlives it.
    const auto sqlRows = [&](const BoundStatement& s, bool affairs) {
        QStringList lines;
        DbSession session(DbKind::Shared);
        QSqlQuery q = session.exec(s.sql, s.params);
        while (q.next())
            lines << line((affairs ? AffairManagerRow(ReadAffairItem(q)) : CourierManagerRow(ReadCourierItem(q)))
                              .ToListRow());
        return lines;
    };
    // The catalogue side: a search gives references, which mean something only together with the
    // snapshot in the same result. Both are kept until the last row is formatted.
    const auto catalogueRows = [&](const ManagerListing& l, bool affairs) {
        QStringList lines;
        const CatalogueResult result = SearchManagerListing(l);
        const std::shared_ptr<const CatalogueRowFormat> format = affairs ? AffairManagerFormat() : CourierManagerFormat();
        for (const CatalogueRef ref : result.refs) {
            const ListRowData row = format->fullRow(*result.snapshot, ref);
            lines << line(row);
            // The format can also give a single cell without building the row, and both ways must
            // agree. Affairs skip column 3 in this check; courier links are compared in all five.
            for (int sub = 1; sub <= 5; ++sub) {
                if (!(affairs && sub == 3)) {
                    EXPECT_EQ(format->cell(*result.snapshot, ref, sub), row.subItem(sub)) << sub;
                }
            }
            EXPECT_EQ(format->color(*result.snapshot, ref, 4), row.subItemColor(4));
        }
        return lines;
    };
    // "x" is not a number, so this also checks that both sides fall back to the same order.
    for (const char* sort : {"1", "2", "3", "4", "x"}) {
        // Must come before the cases are built, because the order is put into each statement and
        // listing at that moment.
        qvtest::DbConfig().SetText(SettingKey::Sort, sort);
        struct Case {
            QString what;
            BoundStatement statement;
            ManagerListing listing;
            bool affairs;
        };
        QList<Case> cases = {
            {"affairs", AffairListStatement(qvtest::DbOrder()), AffairListListing(qvtest::DbOrder()), true},
            {"affairs url on", AffairQueryStatement(" ", true, "", qvtest::DbOrder()),
             AffairQueryListing(" ", true, "", qvtest::DbOrder()), true},
            {"affairs url part", AffairQueryStatement("", true, " www.A ", qvtest::DbOrder()),
             AffairQueryListing("", true, " www.A ", qvtest::DbOrder()), true},
            {"affairs title url", AffairQueryStatement("请", true, "a", qvtest::DbOrder()),
             AffairQueryListing("请", true, "a", qvtest::DbOrder()), true},
            {"couriers", CourierListStatement(qvtest::DbOrder()), CourierListListing(qvtest::DbOrder()), false},
        };
        // "_" and "%" are wildcards in an SQL LIKE, and the stored name "a_b 100%" contains both,
        // so a difference in escaping would show here. These seven texts add 21 cases to the five
        // above for every Sort value.
        for (const char* text : {"", " ", "A_B", "_", "%", "出", "请"}) {
            cases << Case{QStringLiteral("affairs query [%1]").arg(text),
                          AffairQueryStatement(text, false, "", qvtest::DbOrder()),
                          AffairQueryListing(text, false, "", qvtest::DbOrder()), true};
            cases << Case{QStringLiteral("affairs live [%1]").arg(text),
                          AffairLiveSearchStatement(text, qvtest::DbOrder()),
                          AffairLiveSearchListing(text, qvtest::DbOrder()), true};
            cases << Case{QStringLiteral("couriers [%1]").arg(text), CourierQueryStatement(text, qvtest::DbOrder()),
                          CourierQueryListing(text, qvtest::DbOrder()), false};
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("Sort ") + sort + ", " + c.what.toStdString());
            EXPECT_EQ(catalogueRows(c.listing, c.affairs), sqlRows(c.statement, c.affairs));
        }
    }
}

TEST_F(AffairWindowsTest, CourierManagerAndTheNewWindows)
{
    auto w = Open<frmExpress>();
    ASSERT_EQ(w->RowCount(), 2);
    Choose(*w, 1);
    ASSERT_EQ(w->LoadedId(), linkOff);
    // Blanks count as no address, and for a courier link there is no box to switch the check off.
    w->txtExpressUrl()->setText("  ");
    w->EditClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"网址不能为空!"});
    w->txtExpressUrl()->setText("yt2.example.com");
    w->EditClick();
    EXPECT_EQ(ts.messages.messages.last(), "编辑成功!");
    EXPECT_EQ(Lines(query).at(3), QString("E0%1 4 圆通||0|yt2.example.com").arg(linkOff));
    // Only one of the two links has this character in its name, and the frame's caption must show
    // the new count.
    w->txtExpressName()->setText("顺");
    w->QueryClick();
    EXPECT_EQ(w->RowCount(), 1);
    EXPECT_EQ(w->frameQuery()->property("caption").toString(), "查询-1");
    w->close();

    // Set before the New window opens; with "1" it closes after a successful save.
    ts.config.SetText(SettingKey::MainNewAfterFlag, "1");
    auto link = Open<frmExpressNew>();
    link->txtExpressName()->setText("中通");
    link->txtExpressUrl()->setPlainText("zt.example.com");
    link->ConfirmClick();
    EXPECT_EQ(ts.messages.messages.last(), "新增成功!");
    EXPECT_FALSE(link->isVisible());
    // The courier window has no flag box, yet the new link's key starts with T41, so it is stored
    // switched on.
    EXPECT_TRUE(tree.keys().last().startsWith("T41"));
    // The new node is the only one brought into view, and only once.
    EXPECT_EQ(tree.madeVisible, QStringList{tree.keys().last()});

    ts.config.SetText(SettingKey::MainNewAfterFlag, "0");
    auto affair = Open<frmAffairsNew>();
    affair->txtAffairsName()->setText("年假");
    affair->txtAffairsDescribe()->setPlainText("说明");
    affair->chkUseUrl()->setValue(1);
    affair->txtAffairsUrl()->setText("www.example.com/year");
    affair->ConfirmClick();
    EXPECT_EQ(ts.messages.messages.last(), "新增成功!");
    // With "0" the window stays open after the save, with the name emptied and the box unticked,
    // ready for another entry.
    EXPECT_TRUE(affair->isVisible());
    EXPECT_TRUE(affair->txtAffairsName()->text().isEmpty());
    EXPECT_EQ(affair->chkUseUrl()->Value(), 0);
    // Only the end of the line is compared, since the key in front contains an id the test does
    // not know beforehand.
    EXPECT_TRUE(Lines(tree).last().endsWith(" I3 年假 9 www.example.com/year"));
}

}  // namespace
