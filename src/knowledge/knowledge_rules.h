#pragma once
// The rules every window that adds, changes or shows a knowledge item follows: the checks before
// a row is written (order, texts, the box that takes the focus) and the extension of a chosen
// picture. The size limit, the split of file names and the picture state of a row are shared
// with the other stored pictures and files (app/chosen_file_rules.h, chat/picture_store.h).
//
// Plain logic (Qt Core only). The uniqueness query and the reads and writes live in
// knowledge_store.h; ValidateKnowledge there runs these checks and then the query.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

#include "app/chosen_file_rules.h"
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
    // The items with one category box (the private items): its index is bigCategoryIndex, its
    // refusal this text, and there is no small category to check.
    QString chooseCategoryMessage = kKnowledgeChooseBigMessage;
    bool hasSmallCategory = true;
};

// The checks before the uniqueness test, in their order: the key (existing items only), the title,
// the description, the big category (chooseCategoryMessage), the small category (when it has one). A title or description of blanks is as
// empty as no text at all (the same message). The first failing check is returned.
KnowledgeCheck CheckKnowledgeInput(const KnowledgeInput& input);

// ---- the extension of a chosen picture ---------------------------------------------------------
// The extension stored in `extname` for a chosen file: the second dot-separated piece of its file
// name (SplitFileName: "/a/cat.jpg" -> "jpg", "/a/cat.large.png" -> "large", "/my.photos/cat.jpg"
// -> "jpg"; folders never contribute). std::nullopt when the name has no "." (such a file cannot
// be stored: KnowledgeError kKnowledgeErrorNoExtension at save).
std::optional<QString> PictureExtension(const QString& path);

// The largest picture the limit accepts (LargestBytesWithin), for the read of a chosen picture.
inline qint64 LargestPictureBytes(int maxMb)
{
    return LargestBytesWithin(maxMb);
}
