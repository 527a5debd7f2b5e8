#pragma once
// The rules every window that adds, changes or shows a knowledge item follows: the checks before
// a row is written (order, texts, the box that takes the focus), the extension of a chosen
// picture, the size limit of pictures, and the picture state of one item while a window is open.
//
// Plain logic (Qt Core only). The uniqueness query and the reads and writes live in
// knowledge_store.h; ValidateKnowledge there runs these checks and then the query.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

#include "app/numbered_error.h"

// ---- texts -------------------------------------------------------------------------------------
inline const QString kKnowledgeSelectRecordMessage = QStringLiteral("请选择要编辑的记录!");
inline const QString kKnowledgeEnterTitleMessage = QStringLiteral("请输入标题!");
inline const QString kKnowledgeEnterDescriptionMessage = QStringLiteral("请输入描述!");
inline const QString kKnowledgeChooseBigMessage = QStringLiteral("请选择大类!");
inline const QString kKnowledgeChooseSmallMessage = QStringLiteral("请选择小类!");
inline const QString kKnowledgeTitleExistsMessage = QStringLiteral("此标题已经存在!");

// ---- errors ------------------------------------------------------------------------------------
// A failure of the knowledge roads that is not the database's own (DbError): a chosen file that
// cannot be read or has no extension, a row that is gone. The windows' error boundary reports it
// with its own number, as a database error.
class KnowledgeError : public NumberedError {
public:
    using NumberedError::NumberedError;
};

// Error numbers of KnowledgeError.
constexpr int kKnowledgeErrorNoExtension = 9;   // the chosen file's name has no "."
constexpr int kKnowledgeErrorFileNotFound = 53;  // the chosen file is gone
constexpr int kKnowledgeErrorFileAccess = 75;    // the chosen file cannot be read

// ---- checks ------------------------------------------------------------------------------------
// The box that takes the focus after a refused check.
enum class KnowledgeField {
    None,  // the focus stays where it is
    Title,
    Description,
    BigCategory,
    SmallCategory,
};

// The result of the checks: ok, or the message to show and where the focus goes.
struct KnowledgeCheck {
    bool ok = true;
    QString message;
    KnowledgeField focus = KnowledgeField::None;

    static KnowledgeCheck Pass() { return {}; }
    static KnowledgeCheck Fail(const QString& message, KnowledgeField focus) { return {false, message, focus}; }
};

// What the checks look at, as the window holds it.
struct KnowledgeInput {
    // Changing an existing item: its key (the edit window's txtKey, the manager's txtid) must not
    // be empty, and the uniqueness test leaves out the row `id`.
    bool existing = false;
    QString key;
    qint64 id = 0;
    QString title;        // txtCaption as typed
    QString description;  // txtDescribe as typed
    int bigCategoryIndex = 0;    // cbGoodsType's current index; 0 (the prompt entry) or less: none
    int smallCategoryIndex = 0;  // cbGoods's current index, likewise
};

// The checks before the uniqueness test, in their order: the key (existing items only), the title,
// the description, the big category, the small category. A title or description of blanks is as
// empty as no text at all (the same message). The first failing check is returned.
KnowledgeCheck CheckKnowledgeInput(const KnowledgeInput& input);

// ---- the extension of a chosen picture ---------------------------------------------------------
// The extension stored in `extname` for a chosen file: the file-name part after the last "/" of the
// trimmed path, split at ".", the second of the parts ("/a/cat.jpg" -> "jpg", "/a/cat.large.png" ->
// "large", "/my.photos/cat.jpg" -> "jpg"; folders never contribute). std::nullopt when the name has
// no "." (such a file cannot be stored: KnowledgeError kKnowledgeErrorNoExtension at save).
std::optional<QString> PictureExtension(const QString& path);

// Whether an extension may take part in a file name (the cache copy "<id>.<extname>"): 1 to 16
// characters, none of them a separator ("/" or "\"), ".", a control character or a blank. A row
// whose extname is not plain gets no cache file; its picture is shown from memory.
constexpr int kPlainExtensionMaxLength = 16;
bool IsPlainExtension(const QString& extension);

// ---- the size limit ----------------------------------------------------------------------------
// The size in megabytes as the limit compares it: bytes / 1024 / 1024, rounded to the nearest
// whole number, a half to the even neighbour.
qint64 PictureSizeMB(qint64 bytes);
// Whether a picture of this many bytes is refused under the limit maxMb (size > maxMb).
bool PictureTooBig(qint64 bytes, int maxMb);
// The largest byte count the limit accepts (-1 when none is: a negative limit).
qint64 LargestPictureBytes(int maxMb);
// "图片不能大于" maxMb "M！"
QString PictureTooBigMessage(int maxMb);

// ---- the picture state of one item -------------------------------------------------------------
// The picture of the item a window works on: what is stored (loaded with the item) and what the
// next save does with it. It replaces the loose txtPhoto / txtFlag / txtExtName / m_PicPath fields:
//   shownPath()      txtPhoto: the file the box shows (the chosen file, the cached copy, or "")
//   writesPicture()  txtFlag "1": the update writes pic and extname
//   storedExtname()  txtExtName: names the cached copy deleted after an update
//   cachedPath()     m_PicPath: the cached copy of the stored picture ("" when none)
class KnowledgePicture {
public:
    enum class Pending {
        Keep,     // the stored picture stays as it is (nothing written)
        Replace,  // the chosen file is written at the next save
        Remove,   // the picture is removed at the next save (pic Null, extname "")
    };

    // A new item (the New window): nothing stored; a chosen file is written with the insert.
    KnowledgePicture() = default;
    // A loaded item: its id, whether a picture is stored, the extname as loaded ("" without one)
    // and the path of its cached copy ("" when there is none, also when the picture is shown from
    // memory because its extname is not plain).
    static KnowledgePicture Loaded(qint64 id, bool hasStored, const QString& extname, const QString& cachedPath);

    qint64 itemId() const { return m_id; }  // 0 for a new item
    bool isNewItem() const { return m_id == 0; }
    bool hasStored() const { return m_hasStored; }
    const QString& storedExtname() const { return m_extname; }
    const QString& cachedPath() const { return m_cachedPath; }
    Pending pending() const { return m_pending; }
    // The chosen file (Replace only; "" otherwise).
    const QString& chosenPath() const { return m_chosenPath; }

    // The user accepted a file (its size passed the limit): it replaces whatever is there. A blank
    // path (a cancelled dialog) changes nothing.
    void Choose(const QString& path);
    // "清除": the picture goes at the next save, also when there was none.
    void Clear();

    // The file the picture box shows: the chosen file; with Keep, the cached copy; else "".
    QString shownPath() const;
    // Whether the item has a picture once saved (the icons 8/7 and 2/1 of the views).
    bool hasPictureAfterSave() const;
    // Whether the save writes pic and extname: an existing item only after a choice or "清除";
    // a new item when a file was chosen.
    bool writesPicture() const;
    // What "查看" opens: the chosen file, else the cached copy of the stored picture (also after
    // "清除"), else "" (nothing opens).
    QString viewTarget() const;

private:
    qint64 m_id = 0;
    bool m_hasStored = false;
    QString m_extname;
    QString m_cachedPath;
    Pending m_pending = Pending::Keep;
    QString m_chosenPath;
};
