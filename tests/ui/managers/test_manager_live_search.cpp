// Every manager with a live search, "查询" ticked: a row clicked with the pointer is loaded (its
// title put into the search box searches nothing), "编辑" changes that row and "删除" deletes it,
// after which no row is chosen nor highlighted.
// On a temporary program folder with the databases and the test services.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "affairs_courier/frm_affairs.h"
#include "app/globals.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/frm_knowledge.h"
#include "private_files/frm_personal.h"
#include "qstring_print.h"
#include "test_services.h"
#include "test_support.h"
#include "test_wait.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/limited_edit.h"
#include "db_settings.h"

namespace {

struct ManagerCase {
    const char* name;
    std::function<std::unique_ptr<ManagerWindow>(const Services&)> make;
    DbKind db;
    const char* table;  // the rows' table: "name" is the title, "description" the description
    // Inserts an item with this title; returns its id.
    std::function<qint64(const QString&)> insert;
    const char* titleBox;
    const char* describeBox;
    const char* editButton;
    const char* deleteButton;
};

// Each item in a category of its own.
qint64 InsertKnowledge(const QString& title)
{
    const qint64 big = InsertRowShared("type", {{"name", title + "类"}, {"itemid", 2}});
    const qint64 small = InsertRowShared("goods", {{"name", title + "小类"}, {"typeid", big}});
    return InsertRowShared("knowledge", {{"name", title}, {"description", "旧"}, {"typeid", big},
                                         {"goodsid", small}, {"commonflag", 0}});
}

qint64 InsertPersonal(const QString& title)
{
    const qint64 type = InsertRowPersonal("personaltype", {{"name", title + "类"}});
    return InsertRowPersonal("personal", {{"name", title}, {"description", "旧"}, {"typeid", type}});
}

qint64 InsertAffair(const QString& title)
{
    return InsertRowShared("type", {{"name", title}, {"description", "旧"}, {"flag", 0}, {"itemid", 3}});
}

const ManagerCase kManagers[] = {
    {"knowledge", [](const Services& s) { return std::make_unique<frmKnowledge>(s); }, DbKind::Shared, "knowledge",
     InsertKnowledge, "txtCaption", "txtDescribe", "btnKnowledgeEdit", "btnKnowledgeDel"},
    {"personal", [](const Services& s) { return std::make_unique<frmPersonal>(s); }, DbKind::Personal, "personal",
     InsertPersonal, "txtCaption", "txtDescribe", "btnPersonalEdit", "btnPersonalDel"},
    {"affairs", [](const Services& s) { return std::make_unique<frmAffairs>(s); }, DbKind::Shared, "type",
     InsertAffair, "txtAffairsName", "txtAffairsDescribe", "btnAffairsEdit", "btnAffairsDel"},
};

class ManagerLiveSearchTest : public ::testing::TestWithParam<ManagerCase> {
protected:
    void SetUp() override
    {
        g_UserName = "tester";
        qvtest::DbConfig().SetText(SettingKey::Sort, "1");
        g_MaxPicMB = 1;
        ts.run.subWindowOpen = false;
        EnsureDatabases();
    }
    void TearDown() override { w.reset(); }

    // The row of the item with this id as the list shows it (0-based), -1 when it is not listed.
    int RowOf(qint64 id) const
    {
        const int row = w->ListView1()->listModel()->indexOfKey(QString::number(id));
        return row - 1;
    }
    // A left click of the pointer on the row's first shown cell.
    void ClickRow(qint64 id)
    {
        BrowseListView* list = w->ListView1();
        const int row = RowOf(id);
        ASSERT_GE(row, 0);
        int column = 0;
        while (list->isColumnHidden(column) || list->columnWidth(column) == 0)
            ++column;
        const QPoint at = list->visualRect(list->listModel()->index(row, column)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    void ClickButton(const char* name)
    {
        auto* b = w->findChild<XPCmdButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    QStringList Stored(qint64 id) const
    {
        const QList<QSqlRecord> rows =
            QueryRows(GetParam().db, QStringLiteral("select name,description from ") + GetParam().table +
                                         QStringLiteral(" where id=?"),
                      {id});
        if (rows.isEmpty())
            return {"(gone)"};
        return {rows[0].value(0).toString(), rows[0].value(1).toString()};
    }

    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    std::unique_ptr<ManagerWindow> w;
};

TEST_P(ManagerLiveSearchTest, WithQueryTickedAClickedRowIsEditedAndDeleted)
{
    const ManagerCase& c = GetParam();
    const qint64 first = c.insert("甲事"), second = c.insert("乙事"), third = c.insert("丙事");
    w = c.make(ts.services);
    w->Load();
    w->show();
    ASSERT_EQ(w->RowCount(), 3);
    auto* query = w->findChild<XPCheckBox*>("chkQuery");
    auto* title = w->findChild<LimitedLineEdit*>(c.titleBox);
    auto* describe = w->findChild<QPlainTextEdit*>(c.describeBox);
    ASSERT_TRUE(query && title && describe);
    query->setValue(1);

    // The clicked row is loaded; the list stays as it was.
    ClickRow(second);
    QV_WAIT_FOR(title->text() == "乙事", "the clicked row loaded");
    QCoreApplication::processEvents();  // a live search the title started would run now
    EXPECT_EQ(w->RowCount(), 3);

    // "编辑" changes that row.
    describe->setPlainText("新");
    ClickButton(c.editButton);
    EXPECT_EQ(ts.messages.messages, QStringList{"编辑成功!"});
    EXPECT_EQ(Stored(second), (QStringList{"乙事", "新"}));
    EXPECT_EQ(Stored(first), (QStringList{"甲事", "旧"}));

    // "删除" deletes the row clicked next.
    ClickRow(third);
    QV_WAIT_FOR(title->text() == "丙事", "the next clicked row loaded");
    QCoreApplication::processEvents();
    ts.messages.answer("yes");
    ClickButton(c.deleteButton);
    EXPECT_EQ(ts.messages.questions.size(), 1);
    EXPECT_EQ(Stored(third), QStringList{"(gone)"});
    EXPECT_EQ(Stored(first), (QStringList{"甲事", "旧"}));
    EXPECT_EQ(Stored(second), (QStringList{"乙事", "新"}));
    EXPECT_EQ(RowOf(third), -1);
    // Nothing is chosen after the delete, and the list shows none: no row highlighted, the edit
    // area empty, "编辑" and "删除" off.
    EXPECT_EQ(w->ListView1()->currentRow(), 0);
    EXPECT_TRUE(w->ListView1()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(title->text(), "");
    EXPECT_FALSE(w->findChild<XPCmdButton*>(c.editButton)->isEnabled());
    EXPECT_FALSE(w->findChild<XPCmdButton*>(c.deleteButton)->isEnabled());

    // A search typed after the writes lists the rows as they are stored now.
    title->clear();
    title->setFocus();
    QTest::sendKeyEvent(QTest::Click, title, Qt::Key_unknown, QStringLiteral("事"), Qt::NoModifier);
    QV_WAIT_FOR(w->RowCount() == 2, "the search after the writes");
    EXPECT_GE(RowOf(first), 0);
    EXPECT_GE(RowOf(second), 0);
    EXPECT_EQ(RowOf(third), -1);
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagerLiveSearchTest, ::testing::ValuesIn(kManagers),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return info.param.name; });

}  // namespace
