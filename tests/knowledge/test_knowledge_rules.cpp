// The plain rules of knowledge items: the checks in their order, the extension of a chosen file,
// the size limit and the picture state a window keeps for one item.
#include <gtest/gtest.h>
#include <functional>

#include "chat/picture_store.h"
#include "knowledge/knowledge_rules.h"

#include "qstring_print.h"

namespace {

// Whether the check passes is not a field of its own: the test derives it from the message being
// empty.
struct CheckCase {
    const char* name;
    KnowledgeInput input;
    QString message;  // "" when every check passes
    KnowledgeField focus;
};

// An input that passes every check. The indexes are above 0 because 0 counts as nothing chosen,
// and existing is left at its default, which stands for a new item, so no key is needed.
KnowledgeInput Filled()
{
    KnowledgeInput in;
    in.title = "标题";
    in.description = "描述";
    in.bigCategoryIndex = 1;
    in.smallCategoryIndex = 2;
    return in;
}

// Starts from the filled input and spoils only what a case is about, so the message can be traced
// to that change.
KnowledgeInput With(std::function<void(KnowledgeInput&)> change)
{
    KnowledgeInput in = Filled();
    change(in);
    return in;
}

TEST(KnowledgeChecks, OrderTextsAndFocus)
{
    // The order is key, title, description, big category, small category, and the first failure
    // decides. The second case also has an empty title and big index 0, yet it gives the message
    // about the record and no focus.
    const CheckCase cases[] = {
        {"filled", Filled(), "", KnowledgeField::None},
        {"an existing item without key comes first",
         With([](auto& i) { i.existing = true; i.key = ""; i.title = ""; i.bigCategoryIndex = 0; }),
         kKnowledgeSelectRecordMessage, KnowledgeField::None},
        {"a key of blanks is no key", With([](auto& i) { i.existing = true; i.key = "  "; }),
         kKnowledgeSelectRecordMessage, KnowledgeField::None},
        {"a new item has no key to check", With([](auto& i) { i.key = ""; }), "", KnowledgeField::None},
        {"existing with a key", With([](auto& i) { i.existing = true; i.key = "K12"; i.id = 12; }), "",
         KnowledgeField::None},
        {"title before description", With([](auto& i) { i.title = ""; i.description = ""; }),
         kKnowledgeEnterTitleMessage, KnowledgeField::Title},
        {"a title of blanks is empty", With([](auto& i) { i.title = "   "; }), kKnowledgeEnterTitleMessage,
         KnowledgeField::Title},
        {"a title of ideographic blanks and tabs", With([](auto& i) { i.title = QString::fromUtf8("\u3000\t "); }),
         kKnowledgeEnterTitleMessage, KnowledgeField::Title},
        {"a description of blanks and line breaks", With([](auto& i) { i.description = " \r\n "; }),
         kKnowledgeEnterDescriptionMessage, KnowledgeField::Description},
        {"big category before small", With([](auto& i) { i.bigCategoryIndex = 0; i.smallCategoryIndex = 0; }),
         kKnowledgeChooseBigMessage, KnowledgeField::BigCategory},
        {"an empty big list", With([](auto& i) { i.bigCategoryIndex = -1; }), kKnowledgeChooseBigMessage,
         KnowledgeField::BigCategory},
        {"small category", With([](auto& i) { i.smallCategoryIndex = 0; }), kKnowledgeChooseSmallMessage,
         KnowledgeField::SmallCategory},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KnowledgeCheck check = CheckKnowledgeInput(c.input);
        EXPECT_EQ(check.ok, c.message.isEmpty());
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.focus, c.focus);
    }
}

TEST(KnowledgeChecks, TextsAreTheWindowsOwn)
{
    // The cases above compare with the constants, so a changed wording would pass there. The texts
    // are written out here to catch it.
    EXPECT_EQ(kKnowledgeSelectRecordMessage, QStringLiteral("请选择要编辑的记录!"));
    EXPECT_EQ(kKnowledgeEnterTitleMessage, QStringLiteral("请输入标题!"));
    EXPECT_EQ(kKnowledgeEnterDescriptionMessage, QStringLiteral("请输入描述!"));
    EXPECT_EQ(kKnowledgeChooseBigMessage, QStringLiteral("请选择大类!"));
    EXPECT_EQ(kKnowledgeChooseSmallMessage, QStringLiteral("请选择小类!"));
    EXPECT_EQ(kKnowledgeTitleExistsMessage, QStringLiteral("此标题已经存在!"));
}

TEST(KnowledgeExtension, SecondPartOfTheFileName)
{
    // The result is the part between the first and second dot of the file name, so "cat.large.png"
    // gives "large". Dots in folder names do not count, and the case of the letters is kept.
    const struct {
        QString path;
        std::optional<QString> extension;
    } cases[] = {
        {"/home/u/cat.jpg", QString("jpg")},
        {"/home/u/cat.large.png", QString("large")},
        {"/home/u/my.photos/cat.jpg", QString("jpg")},
        {"/home/u/my.photos/cat", std::nullopt},
        {"  /home/u/cat.JPG  ", QString("JPG")},
        {"cat.gif", QString("gif")},
        {"/home/u/.hidden", QString("hidden")},
        {"/home/u/cat.", QString("")},
        {"/home/u/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // No dot gives no value and "cat." gives an empty text. The optional keeps the two apart,
        // so they must not be merged.
        EXPECT_EQ(PictureExtension(c.path), c.extension);
    }
}

// The state after a series of user steps: what the box shows, what the save writes, what "查看" opens.
TEST(KnowledgePictureState, StepsOfTheWindows)
{
    const QString cached = "/prog/pic/7.jpg";
    // An item with a stored picture whose copy lies at the cached path. The second value says
    // whether it has a picture; none below is a saved item without one.
    const PendingPicture stored = PendingPicture::Loaded(7, true, "jpg", cached);
    const PendingPicture none = PendingPicture::Loaded(8, false, "", "");
    // The saved item without a picture and the new item differ when cleared: the first still
    // writes the removal, the second writes nothing, even if a file was chosen in between.
    // Clearing a stored picture empties the box, but the view target goes back to the cached copy.
    const struct {
        const char* name;
        PendingPicture start;
        std::function<void(PendingPicture&)> steps;
        QString shown;
        bool writes;
        bool hasAfter;
        QString view;
    } cases[] = {
        {"stored, untouched", stored, [](auto&) {}, cached, false, true, cached},
        {"stored, cleared: view still opens the cached copy", stored, [](auto& p) { p.Clear(); }, "", true, false,
         cached},
        {"stored, replaced", stored, [](auto& p) { p.Choose(" /h/new.png "); }, "/h/new.png", true, true, "/h/new.png"},
        {"stored, replaced then cleared", stored, [](auto& p) { p.Choose("/h/new.png"); p.Clear(); }, "", true, false,
         cached},
        {"stored, cleared then chosen", stored, [](auto& p) { p.Clear(); p.Choose("/h/n.gif"); }, "/h/n.gif", true, true,
         "/h/n.gif"},
        {"a cancelled choice changes nothing", stored, [](auto& p) { p.Choose(""); }, cached, false, true, cached},
        {"no picture, cleared: the removal is still written", none, [](auto& p) { p.Clear(); }, "", true, false, ""},
        {"no picture, untouched", none, [](auto&) {}, "", false, false, ""},
        {"new item, nothing chosen", PendingPicture(), [](auto&) {}, "", false, false, ""},
        {"new item, chosen", PendingPicture(), [](auto& p) { p.Choose("/h/a.jpg"); }, "/h/a.jpg", true, true,
         "/h/a.jpg"},
        {"new item, chosen then cleared", PendingPicture(), [](auto& p) { p.Choose("/h/a.jpg"); p.Clear(); }, "",
         false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps work on a copy, so the start state is still there for the last two
        // comparisons.
        PendingPicture p = c.start;
        c.steps(p);
        EXPECT_EQ(p.shownPath(), c.shown);
        EXPECT_EQ(p.writesPicture(), c.writes);
        EXPECT_EQ(p.hasPictureAfterSave(), c.hasAfter);
        EXPECT_EQ(p.viewTarget(), c.view);
        // Choosing and clearing must leave the item id and the stored extension alone, even when a
        // .jpg is replaced by a .png.
        EXPECT_EQ(p.itemId(), c.start.itemId());
        EXPECT_EQ(p.storedExtname(), c.start.storedExtname());  // names the copy deleted after an update
    }
}

}  // namespace
