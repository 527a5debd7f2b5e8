// The knowledge manager window on a fixture database, the test services and plain-list views,
// its controls found by name: a right click selects a row without loading it, so "删除" removes
// the loaded row; the live search runs only from typing; a failed load leaves no row loaded; the
// row icons tell items with a picture from those without.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include "app/globals.h"
#include "controls/kind_pictures.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_knowledge.h"
#include "catalogue/catalogue.h"
#include "knowledge/knowledge_fixture.h"
#include "locked_opening.h"
#include "many_rows.h"
#include "test_services.h"
#include "test_wait.h"
#include "ui/browse/catalogue_fill.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"
#include "ui/common/picture_area.h"

namespace {

class KnowledgeManagerTest : public KnowledgeDbTest {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        g_MaxPicMB = 1;
        ts.run.subWindowOpen = false;
        KnowledgeDbTest::SetUp();
        const qint64 digital = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}});
        const qint64 phone = InsertRowShared("goods", {{"name", "手机"}, {"typeid", digital}});
        for (const char* name : {"Apple", "Apricot", "Banana"})
            ids << InsertRowShared("knowledge", {{"name", name}, {"description", "d"}, {"typeid", digital},
                                                 {"goodsid", phone}, {"commonflag", 0}});
        w = std::make_unique<frmKnowledge>(ts.services);
        w->Load();
        w->show();
        EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    }
    void TearDown() override { w.reset(); }

    QPoint RowPoint(int row) const
    {
        return w->ListView1()->visualRect(w->ListView1()->listModel()->index(row, 2)).center();
    }
    void ClickRow(int row, Qt::MouseButton button)
    {
        QWidget* vp = w->ListView1()->viewport();
        QTest::mousePress(vp, button, {}, RowPoint(row));
        QTest::mouseRelease(vp, button, {}, RowPoint(row));
    }
    int RowOf(qint64 id) const
    {
        for (int i = 0; i < w->RowCount(); ++i)
            if (w->ListView1()->listModel()->index(i, 1).data().toString() == QString::number(id))
                return i;
        return -1;
    }
    QStringList Titles() const
    {
        QStringList t;
        for (const QSqlRecord& r : QueryRowsShared("select name from knowledge order by id"))
            t << r.value(0).toString();
        return t;
    }

    qvtest::TestServices ts{{QStringLiteral("yes")}};
    // What a timer on the window's thread saw while the manager opened: how often it ran, and
    // whether the busy cursor showed.
    struct Watched {
        int ticks = 0;
        bool busyShown = false;
    };
    Watched OpenWatched()
    {
        Watched seen;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++seen.ticks;
            const QCursor* c = QGuiApplication::overrideCursor();
            seen.busyShown = seen.busyShown || (c && c->shape() == Qt::BusyCursor);
        });
        tick.start();
        w = std::make_unique<frmKnowledge>(ts.services);
        w->Load();
        return seen;
    }

    QList<qint64> ids;
    std::unique_ptr<frmKnowledge> w;
};

// A large table the catalogue lacks (changed since it was read, as after a save) is read aside
// while the manager opens, with the busy cursor: the window's thread reads none of it, and the
// list is whole once Load returns.
TEST_F(KnowledgeManagerTest, ALargeTableTheCatalogueLacksIsReadAsideWhileTheManagerOpens)
{
    w.reset();
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "大量", int(Catalogue::kReadHereRows));
    TheCatalogue().Reset();
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    EXPECT_TRUE(OpenWatched().busyShown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    EXPECT_EQ(w->RowCount(), int(Catalogue::kReadHereRows) + 3);
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere)
        << "the window's thread read the knowledge table";
}

TEST_F(KnowledgeManagerTest, AListingOfManyRowsIsSearchedAsideWhileTheWindowAnswers)
{
    w.reset();
    qvtest::InsertNamedRows(DbKind::Shared, "knowledge", "大量", int(CatalogueFill::kSearchHereRows));
    TheCatalogue().Snapshot({CatalogueTable::Knowledge});  // held: the opening reads nothing
    const int readsHere = TheCatalogue().TableReadsHere(CatalogueTable::Knowledge);
    const Watched opening = OpenWatched();
    EXPECT_GT(opening.ticks, 0) << "the window's thread answered nothing while the rows were searched";
    EXPECT_TRUE(opening.busyShown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(ts.messages.messages.isEmpty()) << ts.messages.messages.join("|").toStdString();
    EXPECT_EQ(w->RowCount(), int(CatalogueFill::kSearchHereRows) + 3);
    EXPECT_EQ(TheCatalogue().TableReadsHere(CatalogueTable::Knowledge), readsHere);
}

TEST_F(KnowledgeManagerTest, AnOpeningThatMeetsALockReportsItAndStaysClosedUntilOpenedAgain)
{
    // The big categories are read first, and fail.
    w = std::make_unique<frmKnowledge>(ts.services);
    qvtest::ExpectClosedUnderALockThenOpen(*w, ts);
    EXPECT_EQ(w->RowCount(), 3);
    EXPECT_GT(w->fields().cbGoodsType()->count(), 1) << "the big categories";
}

TEST_F(KnowledgeManagerTest, DeleteRemovesTheLoadedRowNotTheOneARightClickSelected)
{
    ClickRow(RowOf(ids[0]), Qt::LeftButton);
    ASSERT_EQ(w->LoadedId(), ids[0]);
    ClickRow(RowOf(ids[2]), Qt::RightButton);
    EXPECT_EQ(w->LoadedId(), ids[0]);  // selected, not loaded
    EXPECT_EQ(w->fields().txtCaption()->text(), "Apple");

    QTest::mouseClick(w->findChild<XPCmdButton*>("btnKnowledgeDel"), Qt::LeftButton);
    EXPECT_EQ(Titles(), QStringList({"Apricot", "Banana"}));
    EXPECT_EQ(RowOf(ids[0]), -1);
    EXPECT_GE(RowOf(ids[2]), 0);
    EXPECT_EQ(w->LoadedId(), 0);
}

TEST_F(KnowledgeManagerTest, LiveSearchRunsFromTypingOnlyAndLoadingKeepsTheRow)
{
    w->findChild<XPCheckBox*>("chkQuery")->setValue(1);
    ClickRow(RowOf(ids[2]), Qt::LeftButton);  // the window's own change to the title searches nothing
    EXPECT_EQ(w->LoadedId(), ids[2]);
    EXPECT_EQ(w->RowCount(), 3);

    LimitedLineEdit* title = w->fields().txtCaption();
    title->clear();
    title->setFocus();
    QTest::keyClicks(title, "ap");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return w->RowCount() == 2; }));
    EXPECT_EQ(w->LoadedId(), 0);
    QTest::keyClicks(title, "r");
    ASSERT_TRUE(qvtest::WaitUntil([&] { return w->RowCount() == 1; }));
    EXPECT_GE(RowOf(ids[1]), 0);
}

TEST_F(KnowledgeManagerTest, AFailedLoadLeavesNoRowLoadedAndItsPictureGoes)
{
    ClickRow(RowOf(ids[0]), Qt::LeftButton);
    ASSERT_EQ(w->LoadedId(), ids[0]);
    ExecuteSharedSql("delete from knowledge where id=?", {ids[1]});
    ts.messages.messages.clear();
    ClickRow(RowOf(ids[1]), Qt::LeftButton);
    EXPECT_EQ(w->LoadedId(), 0);
    EXPECT_EQ(w->pictureArea().picture().itemId(), 0);
    // The failure is reported when the event loop next turns.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return ts.messages.messages.size() == 1; }));

    ts.messages.messages.clear();
    w->EditClick();  // as "编辑" does, enabled or not
    EXPECT_TRUE(ts.messages.messages == QStringList({kKnowledgeSelectRecordMessage}));
    EXPECT_EQ(Titles(), QStringList({"Apple", "Banana"}));
}

// The list reads a row's description when the row is taken: a read that fails is reported, and
// nothing is loaded.
TEST_F(KnowledgeManagerTest, ARowWhoseDescriptionCannotBeReadIsReportedWhenClicked)
{
    ExecuteSharedSql("alter table knowledge rename column description to note");
    ts.messages.messages.clear();
    ClickRow(RowOf(ids[0]), Qt::LeftButton);
    EXPECT_EQ(w->LoadedId(), 0);
    EXPECT_EQ(ts.messages.messages.size(), 1);
}

// Each row shows the menu form's picture of its kind: imgText for an item without a picture,
// imgPic for one with a stored picture.
TEST_F(KnowledgeManagerTest, RowIconsShowWhetherTheItemHasAPicture)
{
    ExecuteSharedSql("update knowledge set pic=? where id=?", {ImageBytes("PNG", Qt::blue), ids[1]});
    w.reset();
    w = std::make_unique<frmKnowledge>(ts.services);
    w->Load();
    const QImage text = qvskin::KindPicture(QStringLiteral("imgText"), 16).toImage();
    const QImage picture = qvskin::KindPicture(QStringLiteral("imgPic"), 16).toImage();
    ASSERT_FALSE(text.isNull() || picture.isNull());
    ASSERT_NE(text, picture);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = w->ListView1()->listModel()->index(RowOf(ids[i]), 0).data(Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(16).toImage().convertToFormat(text.format()), i == 1 ? picture : text);
    }
}

// A picture chosen and then replaced on disk before "新增" or "编辑" (with text, or with a PNG that
// declares more pixels than the budget) is checked again as the save reads it: the chooser's
// message, and nothing is written.
TEST_F(KnowledgeManagerTest, APictureReplacedAfterItsChoiceIsRefusedAtTheSave)
{
    struct Replacement {
        const char* what;
        QByteArray bytes;
    };
    const Replacement replacements[] = {{"text", QByteArray("twenty bytes of text")},
                                        {"over the pixel budget", qvtest::PngDeclaring({8000, 8000})}};
    for (const char* button : {"btnKnowledgeAdd", "btnKnowledgeEdit"}) {
        for (const Replacement& r : replacements) {
            SCOPED_TRACE(std::string(button) + ", " + r.what);
            ClickRow(RowOf(ids[0]), Qt::LeftButton);
            ASSERT_EQ(w->LoadedId(), ids[0]);
            w->fields().txtCaption()->setText("Swapped");
            const QString path = WritePicture("chosen.png", png);
            ts.filePicker.chosen = path;
            ts.messages.messages.clear();
            w->pictureArea().PictureClick();
            ASSERT_EQ(w->pictureArea().picture().chosenPath(), path);
            WritePicture("chosen.png", r.bytes);
            QTest::mouseClick(w->findChild<XPCmdButton*>(button), Qt::LeftButton);
            EXPECT_EQ(ts.messages.messages, QStringList{kChosenPictureUnreadableMessage});
            EXPECT_EQ(Titles(), QStringList({"Apple", "Apricot", "Banana"}));
            EXPECT_TRUE(QueryRowsShared("select pic from knowledge where id=?", {ids[0]}).value(0).value(0).isNull());
            EXPECT_TRUE(w->findChild<XPCmdButton*>(button)->isEnabled());
        }
    }
}

}  // namespace
