// What a pick does, the sent text, the cache names and the removal from the main views, as tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <sys/stat.h>

#include "app/typed_settings.h"
#include "app/globals.h"
#include "chat/cache_files.h"
#include "chat/send_picks.h"
#include "chat/send_text.h"
#include "chat/shell_open.h"
#include "platform/recording_desktop.h"
#include "test_support.h"
#include "browse/entry_keys.h"
#include "ui/common/recorded_message_boxes.h"

#include "qstring_print.h"

namespace {

// Holds the three settings that the ComposeSendText rows vary. They are passed as text, and each
// row builds its own object, so no value carries over from the row before.
struct SendSettings {
    SendSettings(const char* captionDesc, const char* one, const char* two)
    {
        config.SetText(SettingKey::SendCaptionDesc, captionDesc);
        config.SetText(SettingKey::EndNewLineOne, one);
        config.SetText(SettingKey::EndNewLineTwo, two);
    }
    Settings config;
};

TEST(ComposeSendText, FollowsKindCaptionSettingAndFinalLineBreaks)
{
    struct Case {
        const char* captionDesc;
        const char* one;
        const char* two;
        QChar kind;
        QString title, description, expected;
    };
    // The caption setting "0" drops the title, while "1" and "2" both keep it. Row three has an
    // empty description: the title, the break that joins the two parts and both final breaks give
    // three breaks in a row. Kind 'S' sends the title even under "0" and ignores the description.
    // The tab at the end of the last row survives, so a trim that strips all white space, like
    // QString::trimmed, would fail here.
    const Case cases[] = {
        {"1", "0", "0", 'W', " 标题 ", " 描述 ", "标题\r\n描述"},
        {"0", "0", "0", 'W', "标题", "描述", "描述"},
        {"2", "1", "0", 'K', "标题", "描述", "标题\r\n描述\r\n"},
        {"1", "1", "1", 'P', "标题", "", "标题\r\n\r\n\r\n"},        // empty description: title and one break
        {"1", "0", "1", 'W', "a", "b", "a\r\nb\r\n"},                // the second break alone
        {"1", "1", "1", 'S', "  短语 ", "ignored", "短语\r\n\r\n"},  // a phrase alone, whatever the setting
        {"0", "0", "0", 'S', "短语", "", "短语"},
        {"1", "0", "0", 'W', "t", "line1\r\nline2\t", "t\r\nline1\r\nline2\t"},  // only blanks trimmed
    };
    for (const Case& c : cases) {
        SendSettings s(c.captionDesc, c.one, c.two);
        EXPECT_EQ(ComposeSendText(s.config, c.kind, c.title, c.description), c.expected)
            << c.captionDesc << c.one << c.two << " " << c.kind.toLatin1();
    }
}

// The list is split at commas, and a piece that is not made of digits is dropped without spoiling
// its neighbours. "3, x,,5" loses "x" and the empty piece and keeps 3 and 5 in their order.
TEST(HotKeyIds, WholeNumbersOnly)
{
    EXPECT_EQ(ParseHotKeyIds("3, x,,5"), (QList<qint64>{3, 5}));
    EXPECT_EQ(ParseHotKeyIds(" 12 ,7"), (QList<qint64>{12, 7}));
    // There is no comma here, so the whole text is one piece and gives nothing. The digits inside
    // it must not be picked out.
    EXPECT_EQ(ParseHotKeyIds("1) or (1=1"), QList<qint64>{});
    // QString's own number conversion accepts a leading sign, so a plain conversion would let "-1"
    // and "+2" through. Signs, hex and decimals all have to be refused.
    EXPECT_EQ(ParseHotKeyIds("-1,+2,0x3,4.0"), QList<qint64>{});
    EXPECT_EQ(ParseHotKeyIds(""), QList<qint64>{});
}

// ---- picks ----

PickPlan P(SendAction a, UseCounter c, const char* view = "", int wait = 0, bool countEmpty = false)
{
    // The defaults of the parameters stand for the common row: no view, no wait and no counting
    // when empty. A table row spells these out only where its plan differs.
    PickPlan p;
    p.action = a;
    p.counter = c;
    p.view = QLatin1String(view);
    p.waitMs = wait;
    p.countWhenEmpty = countEmpty;
    return p;
}

TEST(PlanPick, EveryRowOfTheTables)
{
    using A = SendAction;
    using C = UseCounter;
    using S = PickSource;
    using H = PickHit;
    // One pick and the whole plan expected for it. The first letter of the key gives the kind of
    // item, button is the last mouse button pressed (2 for the right one), and sends tells whether
    // the pick should send or open a view. The flag matters for the C and E rows of the query
    // list.
    struct Case {
        S source;
        bool enter;
        H hit;
        const char* key;
        int button;
        bool sends;
        const char* flag;
        PickPlan expected;
    };
    // In a tree key such as T317 the first digit chooses the group (3 affairs, 4 express) and the
    // second chooses between a view (0) and a web address (1). The query list makes that second
    // choice by the row's flag. Enter after a right press does nothing in the Simple and File
    // lists but still acts in the tree, the query list, Tools, Personal and the bar, so these
    // cannot be folded into one rule.
    const Case cases[] = {
        // the tree
        {S::Tree, false, H::Label, "K5", 1, true, "", P(A::Text, C::Tree)},
        {S::Tree, false, H::Label, "C5", 1, false, "", P(A::View, C::Tree, "frmKnowledgeView")},
        {S::Tree, false, H::Icon, "K5", 1, true, "", P(A::Picture, C::Picture)},
        {S::Tree, false, H::Icon, "C5", 1, true, "", P(A::Picture, C::Picture)},  // common item: its picture
        {S::Tree, false, H::Icon, "K5", 1, false, "", P(A::None, C::None)},       // DbClickChat 0: not even counted
        {S::Tree, false, H::Nowhere, "K5", 1, true, "", P(A::None, C::None)},     // indentation, expand button
        {S::Tree, false, H::Label, "K5", 2, true, "", P(A::None, C::None)},       // after a right press
        {S::Tree, false, H::Label, "T317", 1, false, "", P(A::WebAddress, C::Tree)},
        {S::Tree, false, H::Label, "T307", 1, true, "", P(A::View, C::Tree, "frmAffairsView")},
        {S::Tree, false, H::Label, "T407", 1, true, "", P(A::View, C::Tree, "frmExpressView")},
        {S::Tree, false, H::Label, "T417", 1, true, "", P(A::WebAddress, C::Tree)},
        {S::Tree, false, H::Label, "T207", 1, true, "", P(A::None, C::Tree)},
        {S::Tree, false, H::Label, "G7", 1, true, "", P(A::None, C::Tree)},
        {S::Tree, true, H::Nowhere, "K5", 2, true, "", P(A::Text, C::Tree)},  // Enter: no hit, no button test
        {S::Tree, true, H::Label, "", 1, true, "", P(A::None, C::None)},
        // the query list
        {S::Query, false, H::Label, "W3", 1, true, "", P(A::Text, C::Use, "", 0, true)},
        {S::Query, false, H::Label, "S3", 1, true, "", P(A::Text, C::Use, "", 0, true)},
        {S::Query, false, H::Label, "F3", 1, true, "", P(A::StoredFile, C::Use, "", 0, true)},
        {S::Query, false, H::Label, "L3", 1, false, "", P(A::Launch, C::Use)},
        {S::Query, false, H::Label, "W3", 1, false, "", P(A::View, C::Use, "frmKnowledgeView")},
        {S::Query, false, H::Label, "S3", 1, false, "", P(A::View, C::Use, "frmSimpleView")},
        {S::Query, false, H::Label, "F3", 1, false, "", P(A::View, C::Use, "frmFileView")},
        {S::Query, false, H::Label, "P3", 1, false, "", P(A::View, C::Use, "frmPersonalView")},
        {S::Query, false, H::Label, "C03", 1, true, "0", P(A::View, C::Use, "frmAffairsView")},
        {S::Query, false, H::Label, "C13", 1, false, "1", P(A::WebAddress, C::Use)},
        {S::Query, false, H::Label, "E03", 1, false, "0", P(A::View, C::Use, "frmExpressView")},
        {S::Query, false, H::Label, "E13", 1, true, "1", P(A::WebAddress, C::Use)},
        {S::Query, false, H::Icon, "W3", 1, true, "", P(A::Picture, C::Picture)},
        {S::Query, false, H::Icon, "L3", 1, true, "", P(A::ToolFile, C::Picture)},
        {S::Query, false, H::Icon, "C03", 1, true, "0", P(A::None, C::None)},   // affair icon: nothing
        {S::Query, false, H::Icon, "S3", 1, true, "", P(A::None, C::Picture)},  // no picture counter for S
        {S::Query, false, H::Icon, "F3", 1, true, "", P(A::None, C::Picture)},
        {S::Query, false, H::Nowhere, "W3", 1, true, "", P(A::None, C::None)},
        {S::Query, true, H::Label, "W3", 2, true, "", P(A::Text, C::Use, "", 0, true)},
        // the panel lists
        {S::Simple, false, H::Nowhere, "S4", 1, true, "", P(A::Text, C::Use)},  // no hit test
        {S::Simple, false, H::Label, "S4", 1, false, "", P(A::View, C::Use, "frmSimpleView")},
        {S::Simple, true, H::Label, "S4", 2, true, "", P(A::None, C::None)},  // Enter after a right press
        {S::File, false, H::Icon, "F4", 1, true, "", P(A::StoredFile, C::Use)},
        {S::File, false, H::Label, "F4", 1, false, "", P(A::View, C::Use, "frmFileView")},
        {S::File, true, H::Label, "F4", 2, true, "", P(A::None, C::None)},
        {S::Tools, false, H::Label, "L4", 1, false, "", P(A::Launch, C::Use)},
        {S::Tools, false, H::Icon, "L4", 1, false, "", P(A::ToolFile, C::Use)},
        {S::Tools, false, H::Nowhere, "L4", 1, true, "", P(A::None, C::Use)},  // empty part: counts only
        {S::Tools, false, H::Label, "L4", 2, true, "", P(A::None, C::None)},
        {S::Tools, true, H::Label, "L4", 2, true, "", P(A::Launch, C::Use)},
        {S::Personal, false, H::Label, "P4", 1, true, "", P(A::Text, C::Use)},
        {S::Personal, false, H::Label, "P4", 1, false, "", P(A::View, C::Use, "frmPersonalView")},
        {S::Personal, false, H::Icon, "P4", 1, true, "", P(A::Picture, C::Picture)},
        {S::Personal, false, H::Nowhere, "P4", 1, true, "", P(A::None, C::None)},
        {S::Personal, true, H::Label, "P4", 2, false, "", P(A::View, C::Use, "frmPersonalView")},
        // the bar: always sends, waits 100 ms
        {S::Bar, false, H::Label, "W9", 1, false, "", P(A::Text, C::Result, "", 100, true)},
        {S::Bar, true, H::Label, "S9", 2, false, "", P(A::Text, C::Result, "", 100, true)},
        {S::Bar, false, H::Label, "F9", 1, true, "", P(A::StoredFile, C::Result, "", 100, true)},
        {S::Bar, true, H::Label, "L9", 1, false, "", P(A::Launch, C::Result)},
        {S::Bar, false, H::Icon, "W9", 1, false, "", P(A::Picture, C::ResultPicture, "", 100)},
        {S::Bar, false, H::Icon, "P9", 1, true, "", P(A::Picture, C::ResultPicture, "", 100)},
        // the tool's file goes through the copy operation, which pastes without the wait
        {S::Bar, false, H::Icon, "L9", 1, true, "", P(A::ToolFile, C::ResultPicture, "", 0)},
        {S::Bar, false, H::Icon, "S9", 1, true, "", P(A::None, C::ResultPicture)},
        {S::Bar, false, H::Nowhere, "W9", 1, true, "", P(A::None, C::None)},
        {S::Bar, false, H::Label, "W9", 2, true, "", P(A::None, C::None)},
    };
    for (const Case& c : cases) {
        // A new input for each row, so a field set for one pick cannot leak into the next.
        PickInput in;
        in.source = c.source;
        in.enter = c.enter;
        in.hit = c.hit;
        in.key = QString::fromLatin1(c.key);
        in.lastButton = c.button;
        in.sends = c.sends;
        in.rowFlag = QString::fromLatin1(c.flag);
        const PickPlan got = PlanPick(in);
        // The plans are compared as a whole, so a wrong wait or view fails the row even when the
        // action is right. The enums are cast to int for printing, and the message gives the
        // inputs first so that the failing row can be found in the table.
        EXPECT_EQ(got, c.expected) << "source " << int(c.source) << " enter " << c.enter << " hit " << int(c.hit)
                                   << " key " << c.key << " button " << c.button << " sends " << c.sends
                                   << " -> action " << int(got.action) << " counter " << int(got.counter) << " view "
                                   << got.view.toStdString() << " wait " << got.waitMs;
    }
}

// The same letter can mean different tables: C under Use counts in "type", but under Tree and
// Picture it counts in "knowledge". The counter therefore has to be looked at before the key is
// taken apart.
TEST(CounterFor, TableAndIdPerKey)
{
    using C = UseCounter;
    struct Case {
        C counter;
        const char* key;
        // An empty optional means that there is nothing to count for this pair, which is a valid
        // outcome and not an error.
        std::optional<CounterTarget> expected;
    };
    // The id is what remains after the letter and any leading marks. Under Use, C112 loses the
    // letter and one digit and gives 12; under Tree, T31107 loses the letter and two digits and
    // gives 107. Blanks around a key are ignored, but "W3 or 1=1" gives nothing, because all of
    // the rest must be a number. Tools and personal rows are counted in the personal database, the
    // others in the shared one.
    const Case cases[] = {
        {C::Use, "W12", CounterTarget{"knowledge", 12, DbKind::Shared}},
        {C::Use, "C112", CounterTarget{"type", 12, DbKind::Shared}},
        {C::Use, "E012", CounterTarget{"type", 12, DbKind::Shared}},
        {C::Use, "S3", CounterTarget{"simple", 3, DbKind::Shared}},
        {C::Use, "F3", CounterTarget{"file", 3, DbKind::Shared}},
        {C::Use, " L3 ", CounterTarget{"tools", 3, DbKind::Personal}},
        {C::Use, "P3", CounterTarget{"personal", 3, DbKind::Personal}},
        {C::Use, "K3", std::nullopt},
        {C::Use, "W3 or 1=1", std::nullopt},
        {C::Tree, "K7", CounterTarget{"knowledge", 7, DbKind::Shared}},
        {C::Tree, "C7", CounterTarget{"knowledge", 7, DbKind::Shared}},
        {C::Tree, "T31107", CounterTarget{"type", 107, DbKind::Shared}},
        {C::Tree, "T407", CounterTarget{"type", 7, DbKind::Shared}},
        {C::Tree, "T207", std::nullopt},
        {C::Tree, "G7", std::nullopt},
        {C::Picture, "C7", CounterTarget{"knowledge", 7, DbKind::Shared}},
        {C::Picture, "L7", CounterTarget{"tools", 7, DbKind::Personal}},
        {C::Picture, "S7", std::nullopt},
        {C::Result, "C17", std::nullopt},
        {C::Result, "L7", CounterTarget{"tools", 7, DbKind::Personal}},
        {C::ResultPicture, "K7", std::nullopt},
        {C::ResultPicture, "P7", CounterTarget{"personal", 7, DbKind::Personal}},
        {C::None, "W1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CounterFor(c.counter, c.key), c.expected) << int(c.counter) << " " << c.key;
}

// ---- cache names ----

TEST(CacheNames, OneNameDirectlyInItsFolder)
{
    // The path functions take no base folder, yet their results must begin with this one, so it
    // has to exist before the first of them is called.
    qvtest::TempProgramFolder folder;
    const QString base = folder.path();
    // The title is cut at its first dot, so "report.final" becomes "report" before the extension
    // is added.
    EXPECT_EQ(StoredFileCachePath("report.final", "docx"), base + "/file/report.docx");
    EXPECT_EQ(StoredFileCachePath("说明书", ""), base + "/file/说明书");
    // The extension "无" counts as no extension, just like an empty one, so no dot is added.
    EXPECT_EQ(StoredFileCachePath("说明书", "无"), base + "/file/说明书");
    EXPECT_EQ(StoredFileCachePath("a b.c", "t x"), base + "/file/a b.t x");  // kept as seen
    // Each slash becomes "_" while the dots stay. With no separator left, the result is a single
    // name inside the folder and cannot climb out of it.
    EXPECT_EQ(StoredFileCachePath("x", "/../../etc/passwd"), base + "/file/x._.._.._etc_passwd");
    EXPECT_EQ(StoredFileCachePath("..", ""), QString());  // the stem before the first "." is empty
    // The names tried for one stored file, here with id 7. Attempt 0 is the plain name, attempt 1
    // adds the id as "(7)", and attempt 2 adds a running number as well, "(7-2)".
    struct Candidate {
        QString title, extension;
        int attempt;
        QString name;
    };
    // The last row shows that a title with an empty stem still gets a name once the id is added:
    // ".." gives no path as a plain cache name, but attempt 1 gives "(7)".
    for (const Candidate& c : {Candidate{"report.final", "docx", 0, "report.docx"},
                               Candidate{"report.final", "docx", 1, "report(7).docx"},
                               Candidate{"report", "docx", 2, "report(7-2).docx"},
                               Candidate{"说明书", "无", 1, "说明书(7)"},
                               Candidate{"a/b", "x/y", 1, "a_b(7).x_y"},
                               Candidate{"..", "", 1, "(7)"}})
        EXPECT_EQ(StoredFileCopyCandidate(c.title, c.extension, 7, c.attempt), base + "/file/" + c.name)
            << c.title.toStdString() << " " << c.attempt;
    // "..", "." and an empty name would point at a folder and not at a file, so the answer is an
    // empty path. EnsureCacheFile refuses such a path.
    EXPECT_EQ(CachePath(CacheFolder::Files, "..", ""), QString());
    EXPECT_EQ(CachePath(CacheFolder::Files, ".", ""), QString());
    EXPECT_EQ(CachePath(CacheFolder::Files, "", ""), QString());
    // The zero character is added as a QChar because inside a literal it would end the text early.
    // It is replaced by "_" like a slash.
    EXPECT_EQ(CachePath(CacheFolder::Files, QString("a") + QChar(0) + "b", "txt"), base + "/file/a_b.txt");
    EXPECT_EQ(PictureCachePath(false, 12, "jpg"), base + "/pic/12.jpg");
    EXPECT_EQ(PictureCachePath(true, 12, "png"), base + "/ppic/12.png");
    // The id, the joining dot and the cleaned extension ".._x" together make "12..._x", which is
    // why three dots stand in a row.
    EXPECT_EQ(PictureCachePath(false, 12, "../x"), base + "/pic/12..._x");
}

TEST(CacheFiles, ReusedOnlyWhenTheBytesMatch)
{
    qvtest::TempProgramFolder folder;
    const QString path = PictureCachePath(false, 1, "jpg");
    QString error;
    ASSERT_TRUE(EnsureCacheFile(path, "one", &error)) << error.toStdString();
    EXPECT_EQ(folder.read("pic/1.jpg"), QByteArray("one"));
    const QDateTime written = QFileInfo(path).lastModified();
    {
        // The time is moved back by 100 seconds so that a second write would show even if it fell
        // within the same clock tick as the first. ReadWrite is used because opening with
        // WriteOnly alone would empty the file. The block closes the file before the next call
        // looks at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written.addSecs(-100), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(EnsureCacheFile(path, "one", &error));  // same bytes: not written again
    EXPECT_EQ(QFileInfo(path).lastModified(), written.addSecs(-100));
    ASSERT_TRUE(EnsureCacheFile(path, "two!", &error));  // stale content: rewritten
    EXPECT_EQ(folder.read("pic/1.jpg"), QByteArray("two!"));
    EXPECT_TRUE(DeleteCacheFile(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(DeleteCacheFile(path));  // missing: no error
}

// A value of several chunks reaches its cache file chunk by chunk: every read asks for one chunk
// at most and each byte of the value is read once (no second read to compare, no whole copy); the
// file is reused only when its bytes match, and a file of the same length with other bytes (left
// by another workstation) is rewritten wherever it differs.
TEST(CacheFiles, StreamedChunkByChunkAndReusedOnlyWhenEveryByteMatches)
{
    qvtest::TempProgramFolder folder;
    const QString path = PictureCachePath(false, 7, "jpg");
    // Two and a half chunks make the last read shorter than the others, so the end of the value is
    // tested as well as the full chunks.
    QByteArray value(int(2 * kCacheChunkBytes + kCacheChunkBytes / 2), Qt::Uninitialized);
    // The product alone repeats every 256 bytes, so a chunk taken from a wrong offset could look
    // right. The slowly growing second term breaks that repetition.
    for (int i = 0; i < value.size(); ++i)
        value[i] = char((i * 131 + i / 977) & 0xff);
    // Flipping one bit is sure to change the byte and keeps the length, so only a comparison of
    // the contents can notice it.
    auto changedAt = [&](qint64 at) {
        QByteArray b = value;
        b[int(at)] = char(b[int(at)] ^ 0x01);
        return b;
    };
    // Gives the inode number of the file at the path, or 0 when there is none. The number stays
    // the same while a file is left alone and changes when another file takes its place. Writing
    // into the old file would keep the number and fail the rows that expect a rewrite.
    auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Case {
        const char* what;
        std::optional<QByteArray> before;  // the file there before, if any
        bool rewritten;
    };
    const Case cases[] = {
        {"no file yet", std::nullopt, true},
        {"the same bytes", value, false},
        {"another length", value.left(value.size() - 1), true},
        {"same length, first byte differs", changedAt(0), true},
        {"same length, differs in the last chunk", changedAt(value.size() - 1), true},
        {"same length, differs in the middle chunk", changedAt(kCacheChunkBytes + 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left, so that the first row really starts without a file
        // and the others start with exactly their own bytes.
        QFile::remove(path);
        if (c.before) {
            // Makes the folder here so that the row does not depend on an earlier one having
            // created it.
            QDir().mkpath(QFileInfo(path).absolutePath());
            folder.write("pic/7.jpg", *c.before);
        }
        const ino_t before = inode();
        qint64 largest = 0;
        QList<QPair<qint64, qint64>> reads;
        // Serves the value from memory and notes each request. The notes let the checks below see
        // how the value was read, which the finished file alone would not show.
        const ChunkSource source{value.size(), [&](qint64 offset, char* into, qint64 n, QString*) {
                                     largest = std::max(largest, n);
                                     reads.append({offset, n});
                                     std::memcpy(into, value.constData() + offset, size_t(n));
                                     return true;
                                 }};
        QString error;
        ASSERT_TRUE(EnsureCacheFile(path, source, &error)) << error.toStdString();
        EXPECT_TRUE(folder.read("pic/7.jpg") == value);
        EXPECT_LE(largest, kCacheChunkBytes);
        // Read in order, each byte once.
        qint64 next = 0;
        // Each read must start where the one before ended, which rules out gaps, repeats and going
        // back. Together with the check of the final position this proves that the value was read
        // exactly once, in the reused row as well as in the rewritten ones.
        for (const auto& [offset, n] : reads) {
            EXPECT_EQ(offset, next);
            next = offset + n;
        }
        EXPECT_EQ(next, value.size());
        // Without an earlier file there is no inode to compare, so the first row is judged by its
        // contents alone.
        if (c.before) {
            EXPECT_EQ(inode() != before, c.rewritten);
        }
    }
}

TEST(CacheFiles, AValueThatCannotBeReadLeavesTheOldFile)
{
    qvtest::TempProgramFolder folder;
    QDir().mkpath(folder.file("pic"));
    folder.write("pic/8.jpg", "old");
    const QByteArray value(int(kCacheChunkBytes * 2), 'x');
    // The first chunk is delivered and the second fails, so the error comes when part of the value
    // has already been handed over. That is the case in which a half-written file could replace
    // the old one. Copying from the start of the value is right because only offset 0 gets that
    // far.
    const ChunkSource failing{value.size(), [&](qint64 offset, char* into, qint64 n, QString* error) {
                                  if (offset > 0) {
                                      *error = "gone";
                                      return false;
                                  }
                                  std::memcpy(into, value.constData(), size_t(n));
                                  return true;
                              }};
    QString error;
    EXPECT_FALSE(EnsureCacheFile(PictureCachePath(false, 8, "jpg"), failing, &error));
    // The source's own text must reach the caller unchanged.
    EXPECT_EQ(error, "gone");
    EXPECT_EQ(folder.read("pic/8.jpg"), QByteArray("old"));
    EXPECT_EQ(QDir(folder.file("pic")).entryList(QDir::Files), QStringList{"8.jpg"});  // no temporary left
}

TEST(CacheFiles, FailedWriteIsReportedAndLeavesTheOldFile)
{
    qvtest::TempProgramFolder folder;
    // "file" is a plain file, so its folder cannot be made.
    folder.write("file", "x");
    QString error;
    EXPECT_FALSE(EnsureCacheFile(StoredFileCachePath("a", "txt"), "data", &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty path is what the naming functions return for a title that gives no name, so it must
    // end in a failure and not in a write somewhere else.
    EXPECT_FALSE(EnsureCacheFile(QString(), "data", &error));
    // The name is taken by a folder: the write fails and the folder is left as it was.
    const QString path = PictureCachePath(false, 2, "jpg");
    // The inner folder keeps the taken name from being an empty directory and gives the last check
    // something to look for.
    ASSERT_TRUE(QDir().mkpath(path + "/inner"));
    EXPECT_FALSE(EnsureCacheFile(path, "new", &error));
    EXPECT_TRUE(QFileInfo(path + "/inner").isDir());
}

// A copy that never replaces: names held by other bytes, a link or a folder are passed over and
// left as they are; a name holding the bytes is reused wherever it stands in the row, else the
// first free name is written; when every name is held the copy fails and says so.
TEST(CacheFiles, APlacedCopyTakesTheFirstFitAndNeverReplaces)
{
    qvtest::TempProgramFolder folder;
    QDir().mkpath(folder.file("file"));
    // Attempt 1 has no usable name. The search must step over the empty path and go on to the next
    // attempt, not stop there.
    auto pathOf = [&](int attempt) { return attempt == 1 ? QString() : folder.file(QString("file/n%1").arg(attempt)); };
    folder.write("outside", "outside");
    folder.write("file/n0", "other");
    // The link points at a file outside the cache folder. Writing through it would change that
    // file, which the later check of "outside" would show.
    ASSERT_TRUE(QFile::link(folder.file("outside"), folder.file("file/n2")));
    QDir().mkpath(folder.file("file/n3"));
    const QByteArray bytes("mine");
    QString error;
    // Five attempts mean n0 to n4. n0 holds other bytes, attempt 1 has no name, n2 is a link and
    // n3 is a folder, so the last one, n4, is the first that can be written.
    EXPECT_EQ(PlaceCacheCopy(pathOf, 5, BytesSource(bytes), &error), folder.file("file/n4"));
    EXPECT_EQ(folder.read("file/n4"), bytes);
    EXPECT_EQ(folder.read("file/n0"), "other");
    EXPECT_EQ(folder.read("outside"), "outside");
    EXPECT_EQ(FindCacheCopy(pathOf, 5, BytesSource(bytes), &error), folder.file("file/n4"));
    // Now n0 is free and comes before n4, which already holds the bytes. Taking the first free
    // name at once would leave two copies, so the whole row has to be searched for a match before
    // anything is written.
    QFile::remove(folder.file("file/n0"));
    EXPECT_EQ(PlaceCacheCopy(pathOf, 5, BytesSource(bytes), &error), folder.file("file/n4")) << "reused, not a new copy";
    EXPECT_FALSE(QFile::exists(folder.file("file/n0")));
    folder.write("file/n0", "other");
    folder.write("file/n4", "also other");
    // Emptied first, so that the text found after the next call must come from that call.
    error.clear();
    EXPECT_EQ(PlaceCacheCopy(pathOf, 5, BytesSource(bytes), &error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read("file/n4"), "also other");
    // With n4 overwritten by other bytes the lookup finds nothing either. A name that was right
    // before is no proof of its contents.
    EXPECT_EQ(FindCacheCopy(pathOf, 5, BytesSource(bytes), &error), QString());
}

// The rule itself is tested with the desktop layer; here the road through the program's box.
TEST(WebAddress, RefusedAddressShowsTheMessageAndOpensNothing)
{
    qv::RecordingDesktop desktop;
    qvui::RecordedMessageBoxes messages;
    // The blanks at both ends are dropped and the one inside becomes %20. Both calls share the
    // recorders, so the lists below must hold exactly one opened address and one message.
    EXPECT_TRUE(OpenWebAddress(desktop, messages, " http://example.com/a b "));
    EXPECT_FALSE(OpenWebAddress(desktop, messages, "ftp://example.com"));
    EXPECT_EQ(desktop.Calls("OpenUrl"), QStringList{"OpenUrl http://example.com/a%20b"});
    EXPECT_EQ(messages.messages, QStringList{kWebAddressRefusedMessage});
}

// An address the desktop has no program for is not dropped without a word.
TEST(WebAddress, AddressNoProgramCanOpenShowsTheMessage)
{
    qv::RecordingDesktop desktop;
    // The recorder now answers that opening failed. The address is accepted and does reach the
    // desktop, so the message must differ from the one for a refused address.
    desktop.openUrlResult = false;
    qvui::RecordedMessageBoxes messages;
    EXPECT_FALSE(OpenWebAddress(desktop, messages, "www.example.com"));
    EXPECT_EQ(desktop.Calls("OpenUrl"), QStringList{"OpenUrl http://www.example.com"});
    EXPECT_EQ(messages.messages, QStringList{kNoWebOpenerMessage});
}

// A relative tool path names a file of the program folder, whatever folder the program was
// started from.
TEST(LaunchTool, RelativePathsAreTakenFromTheProgramFolder)
{
    qvtest::TempProgramFolder program;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // An ASSERT inside the lambda leaves only the lambda. The calls are therefore wrapped in
    // ASSERT_NO_FATAL_FAILURE, which ends the test when a tool could not be written.
    const auto writeTool = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    };
    ASSERT_NO_FATAL_FAILURE(writeTool(program.file("relative-tool.sh")));
    // The same name exists in both folders, so a lookup from the wrong one would still succeed,
    // and only the path in the recorded call gives it away. "only-here.sh" covers the opposite
    // case: its bare name must be refused although the current folder has it, while its full path
    // works.
    ASSERT_NO_FATAL_FAILURE(writeTool(elsewhere.filePath("relative-tool.sh")));
    ASSERT_NO_FATAL_FAILURE(writeTool(elsewhere.filePath("only-here.sh")));
    ASSERT_TRUE(QDir(program.path()).mkdir("docs"));
    program.write("docs/guide.txt", "x");
    // The current folder belongs to the whole process, so it must be put back for the tests that
    // follow. The destructor does this even when an ASSERT returns early. As the object is
    // declared after the temporary folders, it is destroyed first, and the process has left
    // "elsewhere" before that folder is removed.
    struct WorkingFolder {
        QString started = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(started); }
    } restore;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));

    struct Case {
        QString path;
        QString call;  // the desktop's call, "" when refused with the message
    };
    const QString root = QFileInfo(program.path()).canonicalFilePath();
    const Case cases[] = {
        {"relative-tool.sh", "LaunchProgram " + root + "/relative-tool.sh"},
        {" ./relative-tool.sh ", "LaunchProgram " + root + "/relative-tool.sh"},
        {"docs/guide.txt", "OpenDocument " + root + "/docs/guide.txt"},
        {elsewhere.filePath("only-here.sh"), "LaunchProgram " + elsewhere.filePath("only-here.sh")},
        {"only-here.sh", ""},
    };
    for (const Case& c : cases) {
        qv::RecordingDesktop desktop;
        qvui::RecordedMessageBoxes messages;
        const bool ok = LaunchTool(desktop, messages, c.path);
        // The whole log is taken, not the calls of one name, so an extra call of another kind also
        // fails the size check.
        const QStringList calls = desktop.log;
        EXPECT_EQ(ok, !c.call.isEmpty()) << c.path.toStdString();
        // This must be an ASSERT, because the code below reads calls[0] and an empty list has no
        // such element.
        ASSERT_EQ(calls.size(), c.call.isEmpty() ? 0 : 1) << c.path.toStdString();
        if (c.call.isEmpty()) {
            EXPECT_EQ(messages.messages, QStringList{kPathNotFoundMessage}) << c.path.toStdString();
        } else {
            // Compared without symbolic links in the temporary folder's path.
            const qsizetype space = calls[0].indexOf(' ');
            // canonicalFilePath gives an empty text for a file that does not exist, so a call with
            // a wrong path cannot match by accident.
            EXPECT_EQ(calls[0].left(space) + ' ' + QFileInfo(calls[0].mid(space + 1)).canonicalFilePath(), c.call)
                << c.path.toStdString();
            EXPECT_TRUE(messages.messages.isEmpty()) << c.path.toStdString();
        }
    }
}

}  // namespace
