#pragma once
// Reads and writes of knowledge items for the New, Edit, View and manager windows. Every value is
// bound; the ids come from the insert itself. Errors are thrown: DbError from the database layer,
// KnowledgeError (knowledge_rules.h) for a chosen file that cannot be stored; both are numbered
// errors the windows' error boundary reports with the label their descriptor gives.
//
// The picture column is never read to learn whether an item has a picture: the reads ask
// "pic is not null" and length(pic), which SQLite answers without loading the bytes.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "chat/picture_store.h"
#include "knowledge/knowledge_rules.h"

class clsPYLib;

// ---- checks ------------------------------------------------------------------------------------
// Whether another row of `knowledge` has this title (trimmed, bound): across the whole table, any
// category, compared as the name column compares (without regard to the case of the letters A-Z).
// exceptId: the row of the item being changed, which may keep its own title.
bool KnowledgeTitleTaken(const QString& title, std::optional<qint64> exceptId);

// All checks before a row is written, in their order: CheckKnowledgeInput, then the title's
// uniqueness ("此标题已经存在!", the focus stays). A database error is thrown.
KnowledgeCheck ValidateKnowledge(const KnowledgeInput& input);

// ---- writing -----------------------------------------------------------------------------------
// The fields a save writes besides the picture, as the window holds them (trimmed when written).
struct KnowledgeValues {
    QString title;        // name (pycode is made from it)
    QString description;  // description
    qint64 bigCategoryId = 0;    // typeid (txtGoodsTypeid)
    qint64 smallCategoryId = 0;  // goodsid (txtGoodsid)
    bool common = false;         // commonflag: 1 ticked, 0 not
};

// A chosen picture read for storage.
struct ChosenPictureBytes {
    // TooBig: the file is now larger than the limit (nothing was read); NotPicture: its bytes are
    // no usable picture (not kept).
    PictureRefusal refusal = PictureRefusal::None;
    QByteArray bytes;
    QString extname;
};

// Reads the chosen file for storage: the extension by PictureExtension (no "." in the name:
// KnowledgeError kKnowledgeErrorNoExtension, before the file is opened), then at most
// LargestPictureBytes(maxMb) + 1 bytes; a file that grew past the limit since it was chosen gives
// TooBig (the window shows its picture store's TooBigMessage(), nothing is stored), one whose
// bytes are no longer a usable picture (ChosenPictureUsable: replaced since the choice, emptied)
// NotPicture (the window shows the chooser's kChosenPictureUnreadableMessage, nothing is stored). A
// missing or unreadable file: KnowledgeError kKnowledgeErrorFileNotFound / kKnowledgeErrorFileAccess.
ChosenPictureBytes ReadChosenPicture(const QString& path, int maxMb);
// The same read for the pictures of another store: its extension rule and its limit as it is now.
ChosenPictureBytes ReadChosenPicture(const PictureStore& store, const QString& path);

// "生成所有图片" over a store: writes the cached copy of every stored picture that has none yet,
// one picture at a time (streamed, never whole in memory). A picture whose extname may build no
// file name is counted and not written. A copy that cannot be written throws NumberedError
// kPictureCacheWriteError; DbError from the database.
struct StoredPicturesExport {
    int pictures = 0;  // every row with a stored picture
    int written = 0;   // the copies written now (the others were there already)
};
StoredPicturesExport ExportStoredPictures(const PictureStore& store);

// What a save did.
struct KnowledgeSaveResult {
    // The chosen file grew past g_MaxPicMB or is no picture any more: nothing was written.
    PictureRefusal pictureRefusal = PictureRefusal::None;
    qint64 id = 0;               // the row written
    bool hasPicture = false;     // whether the item has a picture now (icons 8/7, 2/1)
};

// Inserts a new item: name, description, typeid, then pic and extname when picture.writesPicture()
// (the chosen file read by ReadChosenPicture under g_MaxPicMB), goodsid, commonflag, pycode (the
// pinyin initials of the trimmed title) and username (g_UserName). The id is the one the insert
// gave the row. A picture state loaded with another row (the manager's edit area) gives the new
// item the picture it shows: the chosen file, or that row's stored picture read from the database
// (gone meanwhile: DbError kDbErrorNoRow, nothing written), or none after "清除".
KnowledgeSaveResult InsertKnowledge(const KnowledgeValues& fields, const PendingPicture& picture,
                                    const clsPYLib& pinyin);

// Changes the item picture.itemId(): name, description, typeid, pic and extname only when
// picture.writesPicture() (the chosen file, or Null and "" after "清除"), goodsid, commonflag and
// pycode; username stays. Exactly one row must change: a row deleted meanwhile throws
// DbError kDbErrorNoRow and nothing is written. After the row is written, the cached copy named by
// the id and the extname as loaded is deleted (the next load or send writes a fresh one). A state
// of a new item (id 0) throws DbError kDbErrorNoRow.
KnowledgeSaveResult UpdateKnowledge(const KnowledgeValues& fields, const PendingPicture& picture,
                                    const clsPYLib& pinyin);

// ---- reading -----------------------------------------------------------------------------------
// One row of v_knowledge as the windows load it; texts as stored ("" for Null), the windows trim.
struct KnowledgeRow {
    qint64 id = 0;
    QString title;        // name
    QString description;  // Description
    qint64 bigCategoryId = 0;    // typeid
    qint64 smallCategoryId = 0;  // goodsid
    QString bigCategoryName;     // TypeName
    QString smallCategoryName;   // goodsname
    int commonFlag = 0;          // commonflag
    bool hasPicture = false;     // pic is not Null
    QString extname;             // "" without a picture
    qint64 pictureSize = 0;      // length(pic), 0 without a picture
};

// The row of v_knowledge with this id, without its picture bytes. A row that is gone:
// DbError kDbErrorNoRow.
KnowledgeRow ReadKnowledgeRow(qint64 id);

// The names of a small category and of its big category (the New window's preselection from a
// small-category node; an item node takes them from ReadKnowledgeRow). "" for Null.
struct KnowledgeCategoryNames {
    QString bigCategoryName;    // typename
    QString smallCategoryName;  // goodsname
};
// From v_goods by the small category's id. A row that is gone: DbError kDbErrorNoRow.
KnowledgeCategoryNames ReadSmallCategoryNames(qint64 goodsId);

// The cache path of an item's stored picture: pic/<id>.<trimmed extname> under the program folder,
// "" when the extname is not plain.
QString KnowledgePictureCachePath(qint64 id, const QString& extname);

// Makes the stored picture of a loaded row ready (CacheStoredPicture over KnowledgePictureStore()).
StoredPicture CacheStoredPicture(const KnowledgeRow& row);

// The loaded item's picture state for the Edit window and the manager.
PendingPicture LoadedPicture(const KnowledgeRow& row, const StoredPicture& stored);
