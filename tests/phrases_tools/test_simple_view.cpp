// frmSimpleView on a fixture database and the test services: the phrase from the main window's
// selection, its category from the database, and the copy.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>

#include "app/globals.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "phrases_tools/frm_simple_view.h"
#include "test_services.h"
#include "test_support.h"

#include "qstring_print.h"

namespace {

// Checks the read-only phrase window with two categories and one phrase in each. A test fills
// ts.dataHost.selection the way the main window would, then Open creates the window and Load reads
// that selection, so it must be complete before Open is called. The text comes from the caption in
// the selection and the category from a lookup by the phrase's id, which lets the two be checked
// separately. The copy tests then click the button and look at the recorded clipboard, the
// messages and whether the window is still loaded.
class SimpleViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
        greetings = InsertRowShared("simpletype", {{"name", "问候"}, {"serialnum", 1}});
        partings = InsertRowShared("simpletype", {{"name", "告别"}, {"serialnum", 2}});
        hello = InsertRowShared("simple", {{"name", "您好"}, {"typeid", greetings}});
        bye = InsertRowShared("simple", {{"name", "再见"}, {"typeid", partings}});
    }
    // The window is already destroyed here, so an open shared database would be a connection left
    // behind by it or by a helper.
    void TearDown() override { EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared)); }

    std::unique_ptr<frmSimpleView> Open()
    {
        auto w = std::make_unique<frmSimpleView>(ts.services);
        w->Load();
        return w;
    }

    // Has to precede ts: members are destroyed in reverse order, so the folder outlasts the
    // services.
    qvtest::TempProgramFolder folder;
    qvtest::TestServices ts;
    qint64 greetings = 0, partings = 0, hello = 0, bye = 0;
};

TEST_F(SimpleViewTest, ShowsTheSelectedTextAndTheCategoryFromTheDatabase)
{
    struct Case {
        OpenFrom source;
        QString key;
        QString text;  // the caption field the source names
        QString shown;
        const char* category;
    };
    // The text is the main window's, not the database's: the list may show it shortened. A phrase
    // another workstation deleted meanwhile keeps the text and shows no category, without a message.
    const qint64 gone = InsertRowShared("simple", {{"name", "已删"}, {"typeid", greetings}});
    ExecuteSharedSql("delete from simple where id=?", {gone});
    const Case cases[] = {
        {OpenFrom::Own, "S" + QString::number(bye), "  再见啦 \n", "再见啦", "告别"},
        {OpenFrom::Query, "S" + QString::number(hello), " 您好 ", "您好", "问候"},
        {OpenFrom::Query, "S" + QString::number(gone), "已删", "已删", "请选择分类"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        BrowseSelection& sel = ts.dataHost.selection;
        // Clears the whole selection, so that no id or caption of the previous case can make this
        // one pass.
        sel = {};
        sel.g_PanelItemOpenFrom = c.source;
        // Own takes the id and caption from the Lv2 fields, Query from the Lv fields. The caption
        // of the other pair is set to "other", so reading the wrong one would show in the box.
        if (c.source == OpenFrom::Own) {
            sel.txtLv2id = c.key;
            sel.txtLv2Caption = c.text;
            sel.txtLvCaption = "other";
        } else {
            sel.txtLvid = c.key;
            sel.txtLvCaption = c.text;
            sel.txtLv2Caption = "other";
        }
        auto w = Open();
        EXPECT_EQ(w->txtContent()->toPlainText(), c.shown);
        EXPECT_TRUE(w->txtContent()->isReadOnly());
        EXPECT_EQ(w->cbType()->itemText(0), "请选择分类");
        // The placeholder at index 0 plus the two categories of SetUp. A phrase that is no longer
        // found leaves the placeholder as the current entry.
        EXPECT_EQ(w->cbType()->count(), 3);
        EXPECT_EQ(w->cbType()->currentText(), QString::fromUtf8(c.category));
        EXPECT_FALSE(w->cbType()->isEnabled());
        EXPECT_EQ(w->windowTitle(), "简洁-查看");
        EXPECT_TRUE(ts.messages.messages.isEmpty());
    }
}

TEST_F(SimpleViewTest, CopyPutsTheTrimmedPhraseOnTheClipboardAndCloses)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLv2id = "S" + QString::number(hello);
    // Differs from the stored "您好", so the clipboard text below can only come from the caption,
    // with its outer blanks removed.
    ts.dataHost.selection.txtLv2Caption = "  您好，请问有什么可以帮您？ ";
    auto w = Open();
    emit w->btnCopy()->Click();
    EXPECT_EQ(ts.desktop.clipboardKind, "text");
    EXPECT_EQ(ts.desktop.clipboardText, "您好，请问有什么可以帮您？");
    EXPECT_EQ(ts.messages.messages, QStringList{"复制成功!"});
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SimpleViewTest, AnEmptyBoxCopiesNothing)
{
    ts.dataHost.selection.g_PanelItemOpenFrom = OpenFrom::Own;
    ts.dataHost.selection.txtLv2id = "S" + QString::number(hello);
    // Blanks alone trim to an empty text. The click must then leave the clipboard as it was, show
    // no message and keep the window open, unlike a successful copy, which closes it.
    ts.dataHost.selection.txtLv2Caption = "   ";
    auto w = Open();
    emit w->btnCopy()->Click();
    EXPECT_EQ(ts.desktop.clipboardKind, "");
    EXPECT_TRUE(ts.messages.messages.isEmpty());
    EXPECT_TRUE(w->IsLoaded());
}

}  // namespace
