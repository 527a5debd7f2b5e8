// The private-knowledge windows on a fixture private database, the test services and plain-list
// main views: the Edit window from the bar (caption, 4800 twips and its moved controls, the main
// window and the bar disabled, the run's bottomEditForm and its reset), the busy state released after an
// error, the New window's preselection and refusals, the View window's copies and "查看" on the
// recording desktop, and the manager's selection, live search and changes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>

#include "app/globals.h"
#include "app/twips.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "private_files/frm_personal.h"
#include "private_files/frm_personal_edit.h"
#include "private_files/frm_personal_new.h"
#include "private_files/frm_personal_view.h"
#include "test_images.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/fake_views.h"
#include "ui/browse/list_access.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

using fakeviews::Row;

// Gives the first row with this key as "icon title description", so one comparison checks the icon
// and both texts; a missing key gives "(none)". The two texts go in through one arg call, so a
// "%3" inside a title is not taken for a placeholder.
QString Line(const FakeList& list, const QString& key)
{
    for (const auto& r : list.rows)
        if (r.key == key)
            return QString("%1 %2 %3").arg(r.icon).arg(r.title, r.description);
    return "(none)";
}

// Works in twips on the layout function alone, with no window. With the height cut to 4800 the
// description box gives up height, and what stands below it moves up by keeping its own spacing:
// the category label at 3030, its box at 3390, the buttons at 4350.
TEST(PersonalEditLayout, TheBarHeightMovesDescriptionCategoryAndButtonsUp)
{
    const PersonalEditLayout l = PersonalEditLayoutFor(PersonalEditDesignLayout(), 4800);
    EXPECT_EQ(l.frameEdit.height(), 3810);
    EXPECT_EQ(l.txtDescribe.height(), 1710);
    EXPECT_EQ(l.lblType.top(), 3030);
    EXPECT_EQ(l.cbType.top(), 3390);
    EXPECT_EQ(l.btnConfirm.top(), 4350);
    EXPECT_EQ(l.btnCancel.top(), 4350);
    // The box shrinks from below: its top is compared with the design value, since a moved top
    // would collide with the title above.
    EXPECT_EQ(l.txtDescribe.top(), PersonalEditDesignLayout().txtDescribe.top());
}

// Each test gets two categories, a text-only item in "工作" and an item with a picture in "家庭".
// Three fake lists stand in for the main views and two plain widgets for the main window and the
// bar, so the tests can read what a window patched or disabled.
class PersonalWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        g_MaxPicMB = 1;
        // The tests below expect a success message after a save and a New window that stays ready
        // for the next entry; both are checked under these two settings.
        ts.config.SetText(SettingKey::CloseMainNewEditPrompt, "0");
        ts.config.SetText(SettingKey::MainNewAfterFlag, "0");
        ts.run.bottomEditForm = 0;
        ts.run.subWindowOpen = false;
        EnsureDatabases();
        // The categories come first because the items store their ids, and the items come before
        // the lists because the row keys are built from the item ids.
        work = InsertRowPersonal("personaltype", {{"name", "工作"}, {"serialnum", 1}});
        home = InsertRowPersonal("personaltype", {{"name", "家庭"}, {"serialnum", 2}});
        // The blanks around "d1" are deliberate: the Edit window has to show the text as stored,
        // while the list row after a save and the View window's copy have it trimmed.
        plain = InsertRowPersonal("personal", {{"name", longTitle}, {"description", " d1 "}, {"typeid", work}});
        withPic = InsertRowPersonal("personal", {{"name", "Pic"}, {"description", "d2"}, {"typeid", home},
                                                 {"pic", png}, {"extname", "png"}});
        // The lists are registered by address, so a change made by a window shows directly in
        // these members.
        ts.views.lvPersonal = &personal;
        ts.views.lvQuery = &query;
        ts.views.barList = &bar;
        // The icon tells the two kinds of item apart here: 7 for text only, 8 with a picture. The
        // picture item stands in all three lists, which lets the delete test check each of them;
        // the bar's list has no count row.
        personal.rows = {Row(Key(plain), 7, longTitle, "d1"), Row(Key(withPic), 8, "Pic", "d2"), MakeCountRow(2)};
        query.rows = {Row(Key(withPic), 8, "Pic", "d2"), MakeCountRow(1)};
        bar.rows = {Row(Key(withPic), 2, "Pic", "d2")};
        main.setObjectName("frmMain");
        bar_.setObjectName("frmQuery");
        ts.dataHost.main = &main;
        ts.dataHost.bar = &bar_;
    }
    // A window that leaves the private database open fails the very test that used it, instead of
    // disturbing a later one.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Personal)); }

    // List keys are the letter "P" and the row id, so id 3 gives "P3".
    static QString Key(qint64 id) { return "P" + QString::number(id); }
    // Load reads the current selection, so a test must fill ts.dataHost.selection (and barFields
    // for the bar) before calling this. The caller owns the window, which is destroyed at the end
    // of the caller's scope.
    template <typename W>
    std::unique_ptr<W> Open()
    {
        auto w = std::make_unique<W>(ts.services);
        w->Load();
        return w;
    }
    // Reads the row back as "name|type of pic|extname", for example "Pic|blob|png". typeof
    // separates a null picture from a stored one without fetching the bytes; a null extname
    // becomes an empty last part, and a deleted row gives "(gone)".
    QString Stored(qint64 id) const
    {
        const auto rows = QueryRowsPersonal("select name,typeof(pic),extname from personal where id=?", {id});
        return rows.isEmpty() ? "(gone)"
                              : QStringList{rows[0].value(0).toString(), rows[0].value(1).toString(),
                                            rows[0].value(2).toString()}
                                    .join('|');
    }
    // Makes the row current and passes it to ChooseRow directly, with no mouse click. The row must
    // exist, because the result of CurrentRow is dereferenced unchecked.
    void Choose(frmPersonal& w, int row)
    {
        w.ListView1()->setCurrentIndex(w.ListView1()->model()->index(row, 0));
        w.ChooseRow(*w.CurrentRow());
    }

    // Declared first so that it is built before the other members and destroyed after them; files
    // such as ppic/<id>.png live in it.
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts{{"yes"}};
    const QString longTitle = QString(60, QChar(0x6587));  // longer than the box's typing limit
    // The uneven size of 8 by 6 pixels is what the clipboard check in the View test looks for.
    const QByteArray png = qvtest::ImageBytes("PNG", Qt::blue, {8, 6});
    qint64 work = 0, home = 0, plain = 0, withPic = 0;
    FakeList personal{true}, query{true}, bar{false};
    QWidget main, bar_;
};

TEST_F(PersonalWindowsTest, EditFromTheBarShrinksDisablesTheMainWindowAndBarAndGivesThemBackOnClose)
{
    main.show();
    bar_.show();
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Bar;
    // Blanks around the key must not keep the item from being found.
    ts.dataHost.barFields.txtLvid = " " + Key(plain) + " ";
    auto w = Open<frmPersonalEdit>();
    EXPECT_EQ(w->LoadMode(), qvdw::Mode::Bar);
    EXPECT_EQ(w->windowTitle(), "私人知识-底部查询-编辑");
    EXPECT_EQ(w->lblTitle()->text(), "私人知识-编辑");
    // An opening from the bar is recorded in bottomEditForm and leaves subWindowOpen alone; the
    // ordinary opening further down sets subWindowOpen instead.
    EXPECT_EQ(ts.run.bottomEditForm, 7);
    EXPECT_FALSE(ts.run.subWindowOpen);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(bar_.isEnabled());
    EXPECT_TRUE(ts.desktop.Calls("SetWindowAbove").last().endsWith(" 1"));
    EXPECT_EQ(w->height(), TwipsToPixels(4800));
    // The expected geometry comes from the same layout function and twips conversion, so the
    // checks do not depend on the screen's scale.
    const PersonalEditLayout l = PersonalEditLayoutFor(PersonalEditDesignLayout(), 4800);
    EXPECT_EQ(w->fields().frame()->geometry(), TwipsRectToPixels(l.frameEdit));
    EXPECT_EQ(w->fields().txtDescribe()->geometry(), TwipsRectToPixels(l.txtDescribe));
    EXPECT_EQ(w->fields().cbType()->geometry(), TwipsRectToPixels(l.cbType));
    EXPECT_EQ(w->fields().btnConfirm()->geometry(), TwipsRectToPixels(l.btnConfirm));
    // Stored texts are loaded whole, not cut to the typing limit.
    EXPECT_EQ(w->fields().txtCaption()->text(), longTitle);
    EXPECT_EQ(w->fields().txtDescribe()->toPlainText(), " d1 ");
    EXPECT_EQ(w->fields().cbType()->currentText(), "工作");

    // Saves the fields untouched. The long title must survive whole, and the row keeps icon 7
    // because no picture was added.
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Line(personal, Key(plain)), "7 " + longTitle + " d1");
    // The window object still exists here, so these checks show that closing it, not destroying
    // it, resets the run state and enables the main window and the bar again.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ts.run.bottomEditForm, 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(bar_.isEnabled());

    // The same window opened from its own list takes the key from txtPersonalId and keeps the full
    // height of 7380 twips. It is closed without saving, which must clear subWindowOpen as well.
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtPersonalId = Key(withPic);
    auto normal = Open<frmPersonalEdit>();
    EXPECT_EQ(normal->windowTitle(), "私人知识-编辑");
    EXPECT_EQ(normal->height(), TwipsToPixels(7380));
    EXPECT_TRUE(ts.run.subWindowOpen);
    normal->close();
    EXPECT_FALSE(ts.run.subWindowOpen);
}

TEST_F(PersonalWindowsTest, EditRefusalsAndErrorsWriteNothingAndLeaveTheButtonsOn)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtPersonalId = Key(withPic);
    auto w = Open<frmPersonalEdit>();
    const QString before = Stored(withPic);

    // A chosen picture whose name has no ".": the error is shown, the busy state ends.
    folder.write("nodot", png);
    ts.filePicker.chosen = folder.file("nodot");
    w->pictureArea().PictureClick();
    w->ConfirmClick();
    // Stops the test when the count is wrong, since the next line indexes the first message.
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：9\r\n错误描述为：")) << qPrintable(ts.messages.messages[0]);
    EXPECT_TRUE(w->fields().btnConfirm()->isEnabled());
    EXPECT_TRUE(w->fields().btnCancel()->isEnabled());
    EXPECT_TRUE(w->isVisible());

    // A title of blanks is as empty as none; the row vanished meanwhile is an error, not a success.
    ts.messages.messages.clear();
    // Puts the stored picture back in place of the refused one; otherwise the following saves
    // could fail on the picture again and say nothing about the title or the missing row.
    w->pictureArea().Reset();
    w->pictureArea().ShowStored(withPic, true, "png");
    w->fields().txtCaption()->setText("   ");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"请输入标题!"});
    w->fields().txtCaption()->setText("Renamed");
    // Deletes behind the window's back, so the lists and the picture file are left as they were
    // and any later change to them would come from the failed save.
    ExecuteSql(DbKind::Personal, "delete from personal where id=?", {withPic});
    ts.messages.messages.clear();
    w->ConfirmClick();
    ASSERT_EQ(ts.messages.messages.size(), 1);
    EXPECT_TRUE(ts.messages.messages[0].startsWith("错误号为：")) << qPrintable(ts.messages.messages[0]);
    // The new title "Renamed" must not reach the list, and the picture's file must stay, because
    // the window remains open and still shows it.
    EXPECT_EQ(Line(personal, Key(withPic)), "8 Pic d2");
    EXPECT_TRUE(QFile::exists(folder.file(QString("ppic/%1.png").arg(withPic))));
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(before, "(gone)");
    w->close();
}

TEST_F(PersonalWindowsTest, NewPreselectsTheCategoryByTheOpenerAndAddsToThePrivateList)
{
    // The category bar goes by txtPersonalTypeid, the entry by the category of the selected item.
    // So with "家庭" as the type and an item of "工作" selected, the bar gives "家庭" and the entry
    // "工作". The entry falls back to the type when no item is selected; an empty type with no
    // usable item, such as "P999", leaves the prompt.
    struct Case {
        NewFrom from;
        QString typeId;
        QString itemKey;
        QString expected;
    };
    // This local name hides the fixture's list of the same name for the rest of the test.
    const NewFrom bar = NewFrom::CategoryBar, entry = NewFrom::Entry;
    for (const Case& c : {Case{bar, QString::number(home), Key(plain), "家庭"}, Case{entry, QString::number(home), Key(plain), "工作"},
                          Case{entry, QString::number(home), "", "家庭"}, Case{bar, "", Key(plain), "请选择分类"},
                          Case{entry, "", "P999", "请选择分类"}}) {
        ts.dataHost.selection.g_PersonalNewFrom = c.from;
        ts.dataHost.selection.txtPersonalTypeid = c.typeId;
        ts.dataHost.selection.txtPersonalId = c.itemKey;
        auto w = Open<frmPersonalNew>();
        EXPECT_EQ(w->fields().cbType()->currentText(), c.expected) << int(c.from) << " " << qPrintable(c.itemKey);
        w->close();
    }
    auto w = Open<frmPersonalNew>();  // the last case: nothing preselected
    w->fields().txtCaption()->setText(" New ");
    w->fields().txtDescribe()->setPlainText("desc");
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择分类!"});
    // The window's own keyboard place: where the keys go once the window is active.
    EXPECT_EQ(w->focusWidget(), w->fields().cbType());
    // The refused save kept the typed texts, so choosing a category is enough for the next one to
    // succeed.
    w->fields().SelectCategoryByName("家庭");
    ts.messages.messages.clear();
    w->ConfirmClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"新增成功!"});
    // The new row goes in after the two items and before the count row, hence index 2, and the
    // count row rises from 2 to 3. The title " New " arrives trimmed.
    EXPECT_EQ(personal.rows.at(2).key.left(1), "P");
    EXPECT_EQ(personal.rows.at(2).title, "New");
    EXPECT_EQ(personal.rows.last().title, "数量：3");
    // Ready for the next entry with the same category.
    EXPECT_EQ(w->fields().txtCaption()->text(), "");
    EXPECT_EQ(w->fields().cbType()->currentText(), "家庭");
    w->close();
}

TEST_F(PersonalWindowsTest, ViewCopiesTextsAndThePictureAndViewDropsTopmost)
{
    auto* chkTop = new QCheckBox(&main);  // the main window's always-on-top box, ticked
    chkTop->setObjectName("chkTop");
    chkTop->setChecked(true);
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Query;
    ts.dataHost.selection.txtLvid = Key(withPic);
    auto w = Open<frmPersonalView>();
    EXPECT_EQ(w->PicPath(), folder.file(QString("ppic/%1.png").arg(withPic)));
    EXPECT_TRUE(w->IsTopmost());
    // No pointer hovers over the label in a test, so it is marked as under the mouse by hand
    // before the click.
    w->fields().lblView()->setAttribute(Qt::WA_UnderMouse);
    w->fields().pictureArea().ViewClick();
    EXPECT_EQ(ts.desktop.Calls("OpenDocument"), QStringList{"OpenDocument " + w->PicPath()});
    // A window held on top would cover the document just opened, so it gives up that state.
    EXPECT_TRUE(ts.desktop.Calls("SetWindowAbove").last().endsWith(" 0"));
    EXPECT_FALSE(w->IsTopmost());

    w->btnCopyPic_Click();  // a PNG goes as a picture
    EXPECT_EQ(ts.desktop.clipboardKind, "image");
    EXPECT_EQ(ts.desktop.clipboardImage.size(), QSize(8, 6));
    EXPECT_EQ(ts.messages.messages, QStringList{"图片复制成功!"});
    EXPECT_FALSE(w->isVisible());

    // The member pointer lets one loop run the three text buttons. The stored " d1 " is expected
    // as "d1", and the combined copy joins title and description with "\r\n".
    struct Case {
        void (frmPersonalView::*click)();
        QString text, message;
    };
    ts.dataHost.selection.txtLvid = Key(plain);
    for (const Case& c : {Case{&frmPersonalView::btnCopyCaption_Click, longTitle, "标题复制成功!"},
                          Case{&frmPersonalView::btnCopyDescribe_Click, "d1", "描述复制成功!"},
                          Case{&frmPersonalView::btnCopyCaptionDescribe_Click, longTitle + "\r\nd1", "复制标题和描述复制成功!"}}) {
        // Cleared in each round, so the exact comparison below also proves that the picture button
        // added no message for an item without a picture.
        ts.messages.messages.clear();
        auto v = Open<frmPersonalView>();
        EXPECT_EQ(v->PicPath(), "");
        v->btnCopyPic_Click();  // no picture: nothing
        ((*v).*c.click)();
        EXPECT_EQ(ts.desktop.clipboardText, c.text);
        EXPECT_EQ(ts.messages.messages, QStringList{c.message});
        EXPECT_FALSE(v->isVisible());
    }
}

TEST_F(PersonalWindowsTest, ManagerSelectionStartsNoSearchAndAChoiceForOneRowNeverReachesAnother)
{
    auto w = Open<frmPersonal>();
    ASSERT_EQ(w->RowCount(), 2);
    EXPECT_EQ(w->frameQuery()->property("caption").toString(), "查询-2");
    // Text only, then with a picture.
    EXPECT_TRUE(qvtest::RowShowsPicture(w->ListView1(), 0, "imgText"));
    EXPECT_TRUE(qvtest::RowShowsPicture(w->ListView1(), 1, "imgPic"));
    auto* chkQuery = w->findChild<XPCheckBox*>("chkQuery");
    ASSERT_TRUE(chkQuery);
    // Ticked before a row is chosen: filling the title box would now start a search if the
    // selection did not hold it back.
    chkQuery->setValue(1);

    // Selecting a row copies it into the edit area without searching.
    Choose(*w, 1);
    // Lets a search that was already queued run, so that it would show in the row count.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->RowCount(), 2);
    EXPECT_EQ(w->LoadedId(), withPic);
    EXPECT_EQ(w->fields().cbType()->currentText(), "家庭");

    // A picture chosen for this row, then the other row selected and changed: its own stored
    // picture (none) stays, and the first row keeps its picture.
    folder.write("other.png", png);
    ts.filePicker.chosen = folder.file("other.png");
    w->fields().pictureArea().PictureClick();
    Choose(*w, 0);
    EXPECT_EQ(w->LoadedId(), plain);
    w->EditClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Stored(plain), longTitle + "|null|");
    EXPECT_EQ(Stored(withPic), "Pic|blob|png");
    // A successful edit unloads the row, which is why the EditClick further down is refused until
    // a row is chosen again.
    EXPECT_EQ(w->LoadedId(), 0);

    // Typing with "查询" ticked searches by title alone.
    w->fields().txtCaption()->setText("Pi");
    // The result arrives after setText has returned, so the test waits for it. "Pi" matches "Pic"
    // alone, which moves that item from row 1 to row 0 for the choice below.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return w->RowCount() == 1; }));
    // Editing without a loaded row asks for one; deleting the loaded row takes it out everywhere.
    ts.messages.messages.clear();
    w->EditClick();
    EXPECT_EQ(ts.messages.messages, QStringList{"请选择要编辑的记录!"});
    Choose(*w, 0);
    ts.messages.messages.clear();
    w->DelClick();
    EXPECT_EQ(Stored(withPic), "(gone)");
    EXPECT_EQ(Line(query, Key(withPic)), "(none)");
    EXPECT_EQ(Line(bar, Key(withPic)), "(none)");
    EXPECT_EQ(w->fields().txtPersonalTypeid(), "");
    EXPECT_TRUE(w->findChild<XPCmdButton*>("btnCreateFullPic")->isEnabled());
    w->close();
}

// A picture chosen and then replaced on disk before "新增" or "编辑" (with text, or with a PNG that
// declares more pixels than the budget) is checked again as the save reads it: the chooser's
// message, and nothing is written.
TEST_F(PersonalWindowsTest, APictureReplacedAfterItsChoiceIsRefusedAtTheSave)
{
    struct Replacement {
        const char* what;
        QByteArray bytes;
    };
    // One replacement is no image at all; the other announces 8000 by 8000, that is 64 million
    // pixels.
    const Replacement replacements[] = {{"text", QByteArray("twenty bytes of text")},
                                        {"over the pixel budget", qvtest::PngDeclaring({8000, 8000})}};
    auto w = Open<frmPersonal>();
    for (const char* button : {"btnPersonalNew", "btnPersonalEdit"}) {
        for (const Replacement& r : replacements) {
            SCOPED_TRACE(std::string(button) + ", " + r.what);
            // Each of the four rounds loads the row afresh, so the title and picture of the round
            // before do not carry over.
            Choose(*w, 0);
            ASSERT_EQ(w->LoadedId(), plain);
            w->fields().txtCaption()->setText("Swapped");
            folder.write("chosen.png", png);
            ts.filePicker.chosen = folder.file("chosen.png");
            ts.messages.messages.clear();
            w->fields().pictureArea().PictureClick();
            // Confirms that the good PNG was accepted before it is overwritten, so the message
            // expected below comes from the save and not from the choice.
            ASSERT_EQ(w->fields().pictureArea().picture().chosenPath(), folder.file("chosen.png"));
            folder.write("chosen.png", r.bytes);
            // Goes through the button's signal and so through the handler connected to it, which
            // has to turn the button on again after the refusal.
            emit w->findChild<XPCmdButton*>(button)->Click();
            EXPECT_EQ(ts.messages.messages, QStringList{kChosenPictureUnreadableMessage});
            // The count would give away an added row, the stored texts a changed one; both are
            // checked for both buttons.
            EXPECT_EQ(QueryRowsPersonal("select count(*) from personal").value(0).value(0).toInt(), 2);
            EXPECT_EQ(Stored(plain), longTitle + "|null|");
            EXPECT_TRUE(w->findChild<XPCmdButton*>(button)->isEnabled());
        }
    }
    w->close();
}

}  // namespace
