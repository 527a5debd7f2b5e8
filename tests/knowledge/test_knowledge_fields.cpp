// The knowledge windows' shared edit area on a fixture database: controls per window, the
// category cascade (user choices and selections from code), the loaders, typing limits against
// text set from code, and the edit window's layout above the quick-search bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QInputMethodEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/globals.h"
#include "app/messages.h"
#include "app/system_hooks.h"
#include "app/twips.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "knowledge/knowledge_fields.h"
#include "test_support.h"
#include "ui/common/limited_edit.h"

#include "qstring_print.h"
#include "db_settings.h"

namespace {

// No error boundary: the tests below raise none.
void RunPlain(const std::function<void()>& fn)
{
    fn();
}

QStringList Entries(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A shared database with three big categories of knowledge (one without small categories, one
// with apostrophes in its names), a company-affair category, and two items.
class KnowledgeFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::DbConfig().SetText(SettingKey::Sort, "4");  // the custom order: serialnum
        SetEndProgramHandler([](int) { FAIL() << "the program would have ended"; });
        SetMessageHandlers({[this](const QString& text, const QString&) { messages << text; }, {}});
        EnsureDatabases();
        digital = InsertRowShared("type", {{"name", "数码"}, {"itemid", 2}, {"serialnum", 2}});
        obrien = InsertRowShared("type", {{"name", "O'Brien's"}, {"itemid", 2}, {"serialnum", 1}});
        appliances = InsertRowShared("type", {{"name", "家电"}, {"itemid", 2}, {"serialnum", 3}});
        InsertRowShared("type", {{"name", "事务"}, {"itemid", 3}});
        phone = InsertRowShared("goods", {{"name", "手机"}, {"typeid", digital}, {"serialnum", 1}});
        camera = InsertRowShared("goods", {{"name", "相机"}, {"typeid", digital}, {"serialnum", 2}});
        teaCup = InsertRowShared("goods", {{"name", "Tea's cup"}, {"typeid", obrien}, {"serialnum", 1}});
        obrienPhone = InsertRowShared("goods", {{"name", "手机"}, {"typeid", obrien}, {"serialnum", 2}});
        cameraItem = InsertRowShared(
            "knowledge", {{"name", "快门"}, {"typeid", digital}, {"goodsid", camera}, {"commonflag", 1}});
        cupItem = InsertRowShared(
            "knowledge", {{"name", "It's hot"}, {"typeid", obrien}, {"goodsid", teaCup}, {"commonflag", 0}});
    }
    void TearDown() override
    {
        EXPECT_FALSE(IsDatabaseOpen(DbKind::Shared));
        SetEndProgramHandler({});
        SetMessageHandlers({});
    }

    qvtest::TempProgramFolder folder;
    QStringList messages;
    // The owning window's error boundary, recording the numbers of the errors it caught.
    QList<int> guardedErrors;
    const KnowledgeFields::Guard guard = [this](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const NumberedError& e) {
            guardedErrors << e.number();
        }
    };
    qint64 digital = 0, obrien = 0, appliances = 0;
    qint64 phone = 0, camera = 0, teaCup = 0, obrienPhone = 0;
    qint64 cameraItem = 0, cupItem = 0;
};

TEST_F(KnowledgeFieldsTest, EachWindowGetsItsControlsAndCaptions)
{
    struct Control {
        const char* name;
        const char* caption;  // nullptr: no caption to check
    };
    const Control shared[] = {{"Label1", "标题："},   {"txtCaption", nullptr}, {"Label2", "描述："},
                              {"txtDescribe", nullptr}, {"lblGoodsType", "大类："}, {"cbGoodsType", nullptr},
                              {"lblGoods", "小类："},   {"cbGoods", nullptr},    {"imgPhoto", nullptr},
                              {"lblView", "查看"}};
    const Control editing[] = {{"chkCommon", "常用"}, {"lblClear", "清除"}, {"btnConfirm", "确定"}, {"btnCancel", "取消"}};
    const Control viewing[] = {{"btnCopyCaption", "复制标题"},
                               {"btnCopyDescribe", "复制描述"},
                               {"btnCopyCaptionDescribe", "复制标题和描述"},
                               {"btnCopyPic", "复制图片"}};
    auto caption = [](QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* b = qobject_cast<XPCmdButton*>(w))
            return b->Caption();
        if (auto* c = qobject_cast<XPCheckBox*>(w))
            return c->Caption();
        return QString();
    };
    for (KnowledgeWindowKind kind : {KnowledgeWindowKind::New, KnowledgeWindowKind::Edit, KnowledgeWindowKind::View}) {
        SCOPED_TRACE(int(kind));
        const bool view = kind == KnowledgeWindowKind::View;
        QWidget window;
        KnowledgeFields fields(&window, qvtest::DbConfig(), kind, guard);
        auto check = [&](const Control& c, bool present) {
            QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(c.name));
            EXPECT_EQ(w != nullptr, present) << c.name;
            if (w && c.caption) {
                EXPECT_EQ(caption(w), QString::fromUtf8(c.caption)) << c.name;
            }
        };
        for (const Control& c : shared)
            check(c, true);
        for (const Control& c : editing)
            check(c, !view);
        for (const Control& c : viewing)
            check(c, view);
        // Only the edit window has the frame, and its fields sit inside it.
        auto* frame = window.findChild<QFrame*>(QStringLiteral("frameEdit"), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(frame != nullptr, kind == KnowledgeWindowKind::Edit);
        if (frame) {
            EXPECT_EQ(fields.txtDescribe()->parentWidget(), frame);
        }
        EXPECT_EQ(fields.txtCaption()->isReadOnly(), view);
        EXPECT_EQ(fields.txtDescribe()->isReadOnly(), view);
        EXPECT_EQ(fields.txtDescribe()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(fields.cbGoodsType()->isEnabled(), !view);
        EXPECT_FALSE(fields.cbGoods()->isEnabled());
        EXPECT_EQ(fields.txtCaption()->typingLimit(), view ? 40 : 50);
        EXPECT_EQ(fields.txtDescribe()->typingLimit(), 1000);

        // The picture box takes the placeholder's place and name; the labels report clicks.
        const QRect place = fields.imgPhoto()->geometry();
        QWidget* host = fields.imgPhoto()->parentWidget();
        auto* box = new QLabel;
        fields.SetPictureBox(box);
        EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("imgPhoto")), QList<QWidget*>{box});
        EXPECT_EQ(box->parentWidget(), host);
        EXPECT_EQ(box->geometry(), place);
        QSignalSpy views(&fields, &KnowledgeFields::lblViewClicked);
        QSignalSpy clears(&fields, &KnowledgeFields::lblClearClicked);
        QTest::mouseClick(fields.lblView(), Qt::LeftButton);
        if (fields.lblClear())
            QTest::mouseClick(fields.lblClear(), Qt::LeftButton);
        EXPECT_EQ(views.size(), 1);
        EXPECT_EQ(clears.size(), view ? 0 : 1);
    }
}

TEST_F(KnowledgeFieldsTest, UserChoicesCascadeIntoTheSmallCategoriesAndIds)
{
    QWidget window;
    KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::New, guard);
    QComboBox* big = fields.cbGoodsType();
    QComboBox* small = fields.cbGoods();
    fields.FillGoodsTypes();
    EXPECT_EQ(Entries(big), (QStringList{"请选择大类", "O'Brien's", "数码", "家电"}));
    EXPECT_EQ(big->currentIndex(), 0);
    EXPECT_EQ(Entries(small), QStringList{"请选择小类"});
    EXPECT_FALSE(small->isEnabled());

    // The user steps through the list with the keyboard, as with the mouse each step is a choice.
    QTest::keyClick(big, Qt::Key_Down);  // O'Brien's
    EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, QString::number(obrien));
    EXPECT_EQ(Entries(small), (QStringList{"请选择小类", "Tea's cup", "手机"}));
    EXPECT_TRUE(small->isEnabled());
    QTest::keyClick(small, Qt::Key_End);  // 手机 of O'Brien's, not the one of 数码
    EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(obrienPhone));

    QTest::keyClick(big, Qt::Key_Down);  // 数码: the small list and its id start again
    EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, QString::number(digital));
    EXPECT_EQ(Entries(small), (QStringList{"请选择小类", "手机", "相机"}));
    EXPECT_EQ(small->currentIndex(), 0);
    EXPECT_EQ(fields.categoryIds().txtGoodsid, "");
    QTest::keyClick(small, Qt::Key_End);
    EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(camera));

    QTest::keyClick(big, Qt::Key_Down);  // 家电 has no small categories: the prompt alone, enabled
    EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, QString::number(appliances));
    EXPECT_EQ(Entries(small), QStringList{"请选择小类"});
    EXPECT_TRUE(small->isEnabled());
    EXPECT_EQ(fields.categoryIds().txtGoodsid, "");

    QTest::keyClick(big, Qt::Key_Home);  // back to the prompt: nothing chosen, cbGoods greyed
    EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, "");
    EXPECT_EQ(fields.categoryIds().txtGoodsid, "");
    EXPECT_EQ(Entries(small), QStringList{"请选择小类"});
    EXPECT_FALSE(small->isEnabled());
    EXPECT_TRUE(messages.isEmpty());

    // A category another workstation deleted meanwhile: the choice reports it and ends.
    QTest::keyClick(big, Qt::Key_Down);
    ExecuteSharedSql("delete from goods where id=?", {teaCup});
    QTest::keyClick(small, Qt::Key_Down);
    // A category another workstation deleted meanwhile: the choice ends under the window's
    // error boundary, not in a message box of its own.
    EXPECT_EQ(guardedErrors, QList<int>{kDbErrorNoRow});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KnowledgeFieldsTest, SelectingByNamesRunsTheCascade)
{
    for (KnowledgeWindowKind kind : {KnowledgeWindowKind::New, KnowledgeWindowKind::View}) {
        SCOPED_TRACE(int(kind));
        const bool view = kind == KnowledgeWindowKind::View;
        QWidget window;
        KnowledgeFields fields(&window, qvtest::DbConfig(), kind, guard);
        fields.FillGoodsTypes();
        fields.SelectByNames("O'Brien's", "Tea's cup");
        EXPECT_EQ(fields.cbGoodsType()->currentText(), "O'Brien's");
        EXPECT_EQ(fields.cbGoods()->currentText(), "Tea's cup");
        EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, QString::number(obrien));
        EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(teaCup));
        // The view window's boxes are refilled but stay greyed.
        EXPECT_EQ(fields.cbGoods()->isEnabled(), !view);
        EXPECT_EQ(fields.cbGoodsType()->isEnabled(), !view);

        // Names no entry shows (letter case counts) leave the boxes and ids as they were.
        fields.SelectByNames("o'brien's", "手机");
        EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(obrienPhone));
        fields.SelectByNames("", "");
        EXPECT_EQ(fields.cbGoodsType()->currentText(), "O'Brien's");
        EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(obrienPhone));
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KnowledgeFieldsTest, NewWindowPreselectsFromASmallCategoryOrAnItem)
{
    struct Case {
        QChar letter;
        qint64 id;
        const char* big;
        const char* small;
        qint64 goodsId;
    };
    const Case cases[] = {
        {'G', camera, "数码", "相机", camera},
        {'G', teaCup, "O'Brien's", "Tea's cup", teaCup},
        {'K', cameraItem, "数码", "相机", camera},
        {'K', cupItem, "O'Brien's", "Tea's cup", teaCup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.letter).toStdString() + std::to_string(c.id));
        QWidget window;
        KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::New, guard);
        fields.FillGoodsTypes();
        fields.SelectCategories(c.letter, c.id);
        EXPECT_EQ(fields.cbGoodsType()->currentText(), QString::fromUtf8(c.big));
        EXPECT_EQ(fields.cbGoods()->currentText(), QString::fromUtf8(c.small));
        EXPECT_TRUE(fields.cbGoods()->isEnabled());
        EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(c.goodsId));
        // The item's common flag is not taken over.
        EXPECT_EQ(fields.chkCommon()->Value(), 0);
    }

    // Other nodes select nothing; a row that is gone is the caller's error and changes nothing.
    QWidget window;
    KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::New, guard);
    fields.FillGoodsTypes();
    fields.SelectCategories('I', 1);
    fields.SelectCategories('T', digital);
    EXPECT_EQ(fields.cbGoodsType()->currentIndex(), 0);
    ExecuteSharedSql("delete from knowledge where id=?", {cupItem});
    for (auto [letter, id] : {std::pair{QChar('K'), cupItem}, std::pair{QChar('G'), qint64(9999)}}) {
        try {
            fields.SelectCategories(letter, id);
            ADD_FAILURE() << "no error for a row that is gone";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), kDbErrorNoRow);
        }
        EXPECT_EQ(fields.cbGoodsType()->currentIndex(), 0);
        EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, "");
    }
}

TEST_F(KnowledgeFieldsTest, EditWindowLoadsCategoriesAndTheCommonFlag)
{
    {
        QWidget window;
        KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::Edit, guard);
        fields.FillGoodsTypes();
        fields.LoadCategories(cameraItem);
        EXPECT_EQ(fields.loadedCategories().txtGoodsTypeidPre, QString::number(digital));
        EXPECT_EQ(fields.loadedCategories().txtGoodsidPre, QString::number(camera));
        EXPECT_EQ(fields.loadedCategories().chkCommonPre, 1);
        EXPECT_EQ(fields.chkCommon()->Value(), 1);
        EXPECT_EQ(fields.cbGoods()->currentText(), "相机");
        EXPECT_EQ(fields.categoryIds().txtGoodsTypeid, QString::number(digital));
        EXPECT_EQ(fields.categoryIds().txtGoodsid, QString::number(camera));
    }
    // The item was deleted meanwhile: an error for the caller, the fields stay empty.
    ExecuteSharedSql("delete from knowledge where id=?", {cupItem});
    QWidget window;
    KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::Edit, guard);
    fields.FillGoodsTypes();
    EXPECT_THROW(fields.LoadCategories(cupItem), DbError);
    EXPECT_EQ(fields.loadedCategories().txtGoodsTypeidPre, "");
    EXPECT_EQ(fields.loadedCategories().txtGoodsidPre, "");
    EXPECT_EQ(fields.chkCommon()->Value(), 0);
    EXPECT_EQ(fields.cbGoodsType()->currentIndex(), 0);
    EXPECT_FALSE(fields.cbGoods()->isEnabled());
}

// ---- typing limits ---------------------------------------------------------------------------------

TEST(KnowledgeTypingLimits, TitleLimitBindsTypingButNotTextFromCode)
{
    QWidget window;
    KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::New, RunPlain);
    LimitedLineEdit* title = fields.txtCaption();

    QTest::keyClicks(title, QString(60, QChar('a')));
    EXPECT_EQ(title->text(), QString(50, QChar('a')));

    const QString stored = QString(70, QChar('s'));
    title->setText(stored);
    EXPECT_EQ(title->text(), stored);
    title->end(false);
    QTest::keyClicks(title, "xy");
    EXPECT_EQ(title->text(), stored);
    QTest::keyClick(title, Qt::Key_Backspace);  // shortening an over-long text is allowed
    EXPECT_EQ(title->text().size(), 69);
    QTest::keyClicks(title, "x");
    EXPECT_EQ(title->text().size(), 69);

    // A paste inserts what fits in place of the selection; so does an input method's commit.
    title->setText(QString(45, QChar('b')));
    title->setSelection(0, 5);
    QGuiApplication::clipboard()->setText(QString(20, QChar('p')));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), QString(10, QChar('p')) + QString(40, QChar('b')));
    // The context menu's "paste" as well.
    title->setText(QString(47, QChar('m')));
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(5, 5), title->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(title, &menuRequest);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The item that pastes, whatever its caption: the one that puts text in (the clipboard holds 20).
    const QList<QAction*> items = menu->actions();
    auto paste = std::find_if(items.begin(), items.end(), [&](QAction* a) {
        return a->isEnabled() && a->text().contains(QStringLiteral("Paste"), Qt::CaseInsensitive);
    });
    ASSERT_NE(paste, items.end());
    (*paste)->trigger();
    menu->close();
    EXPECT_EQ(title->text(), QString(47, QChar('m')) + "ppp");

    title->setText(QString(48, QChar('c')));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("输入法文字"));
    QApplication::sendEvent(title, &commit);
    EXPECT_EQ(title->text(), QString(48, QChar('c')) + QStringLiteral("输入"));
    // One place left is not room for half of a character outside the basic plane.
    title->setText(QString(49, QChar('c')));
    QInputMethodEvent wide;
    wide.setCommitString(QString::fromUtf8("\xF0\x9F\x98\x80"));
    QApplication::sendEvent(title, &wide);
    EXPECT_EQ(title->text(), QString(49, QChar('c')));

    // The view window's title is read-only; a 60-character stored title shows whole.
    QWidget viewWindow;
    KnowledgeFields view(&viewWindow, qvtest::DbConfig(), KnowledgeWindowKind::View, RunPlain);
    view.txtCaption()->setText(stored);
    EXPECT_EQ(view.txtCaption()->text(), stored);
    QTest::keyClicks(view.txtCaption(), "z");
    EXPECT_EQ(view.txtCaption()->text(), stored);
}

TEST(KnowledgeTypingLimits, DescriptionLimitBindsTypingButNotTextFromCode)
{
    QWidget window;
    KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::Edit, RunPlain);
    LimitedPlainTextEdit* describe = fields.txtDescribe();

    const QString stored = QString(1500, QChar('d'));
    describe->setPlainText(stored);
    EXPECT_EQ(describe->toPlainText(), stored);
    describe->moveCursor(QTextCursor::End);
    QTest::keyClicks(describe, "xy");
    QTest::keyClick(describe, Qt::Key_Return);
    EXPECT_EQ(describe->toPlainText(), stored);
    QTest::keyClick(describe, Qt::Key_Backspace);
    EXPECT_EQ(describe->toPlainText().size(), 1499);

    // Up to the limit, a line break counting one character; a paste is cut to what fits.
    describe->setPlainText(QString(997, QChar('e')));
    describe->moveCursor(QTextCursor::End);
    QTest::keyClick(describe, Qt::Key_Return);
    QGuiApplication::clipboard()->setText(QStringLiteral("fgh"));
    QTest::keyClick(describe, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(describe->toPlainText(), QString(997, QChar('e')) + "\nfg");
    QTest::keyClicks(describe, "z");
    QTest::keyClick(describe, Qt::Key_Return);
    EXPECT_EQ(describe->toPlainText().size(), 1000);
}

// ---- layout ------------------------------------------------------------------------------------------

TEST(KnowledgeEditLayoutTest, BarLayoutFollowsTheWindowHeight)
{
    const KnowledgeEditLayout design = KnowledgeEditDesignLayout();
    const KnowledgeEditLayout bar = KnowledgeEditLayoutFor(design, 4800);
    EXPECT_EQ(bar.frameEdit.height(), 3810);
    EXPECT_EQ(bar.txtDescribe.height(), 1710);
    EXPECT_EQ(bar.lblGoodsType.top(), design.txtDescribe.top() + 1710 + 100);
    EXPECT_EQ(bar.lblGoods.top(), bar.lblGoodsType.top());
    EXPECT_EQ(bar.cbGoodsType.top(), bar.lblGoodsType.top() + design.lblGoodsType.height() + 30);
    EXPECT_EQ(bar.cbGoods.top(), bar.cbGoodsType.top());
    EXPECT_EQ(bar.chkCommon.top(), bar.cbGoodsType.top());
    EXPECT_EQ(bar.btnConfirm.top(), design.frameEdit.top() + 3810 + 90);
    EXPECT_EQ(bar.btnCancel.top(), bar.btnConfirm.top());
    // Tops, lefts and widths the arithmetic does not name stay; the starting layout follows the same rule.
    EXPECT_EQ(bar.frameEdit.top(), design.frameEdit.top());
    EXPECT_EQ(bar.txtDescribe.top(), design.txtDescribe.top());
    EXPECT_EQ(bar.cbGoods.left(), design.cbGoods.left());
    const KnowledgeEditLayout again = KnowledgeEditLayoutFor(design, 7380);
    EXPECT_EQ(again.frameEdit, design.frameEdit);
    EXPECT_EQ(again.txtDescribe, design.txtDescribe);
    EXPECT_EQ(again.cbGoodsType, design.cbGoodsType);
    EXPECT_EQ(again.btnConfirm, design.btnConfirm);

    // Applied to the edit window at both heights, every field lies inside the frame without
    // overlapping another (the picture area keeps its place above the moved labels), and the
    // buttons lie inside the window below the frame.
    for (int height : {7380, 4800}) {
        SCOPED_TRACE(height);
        QWidget window;
        window.resize(TwipsToPixels(6970), TwipsToPixels(height));
        KnowledgeFields fields(&window, qvtest::DbConfig(), KnowledgeWindowKind::Edit, RunPlain);
        const KnowledgeEditLayout layout = KnowledgeEditLayoutFor(design, height);
        fields.ApplyEditLayout(layout);
        EXPECT_EQ(fields.txtDescribe()->geometry(), TwipsRectToPixels(layout.txtDescribe));
        EXPECT_EQ(fields.btnConfirm()->geometry(), TwipsRectToPixels(layout.btnConfirm));
        QWidget* frame = fields.frameEdit();
        const QList<QWidget*> inFrame = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(inFrame.size(), 12);
        for (int i = 0; i < inFrame.size(); ++i) {
            EXPECT_TRUE(frame->rect().contains(inFrame[i]->geometry())) << inFrame[i]->objectName().toStdString();
            for (int j = i + 1; j < inFrame.size(); ++j)
                EXPECT_FALSE(inFrame[i]->geometry().intersects(inFrame[j]->geometry()))
                    << inFrame[i]->objectName().toStdString() << " " << inFrame[j]->objectName().toStdString();
        }
        for (QWidget* button : {static_cast<QWidget*>(fields.btnConfirm()), static_cast<QWidget*>(fields.btnCancel())}) {
            EXPECT_TRUE(window.rect().contains(button->geometry()));
            EXPECT_GT(button->geometry().top(), frame->geometry().bottom());
        }
    }
}

}  // namespace
