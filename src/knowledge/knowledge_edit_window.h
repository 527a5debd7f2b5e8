#pragma once
// What the knowledge New and Edit windows share on top of the data-window family: the edit area
// (knowledge_fields.h) with the picture box, the picture of the item (KnowledgePicture) and its
// handlers (choose by clicking the box, "清除", "查看"), and the checks before a save with the
// focus on the box a refused check names. The windows themselves add their Load steps and "确定".
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "knowledge/knowledge_fields.h"
#include "knowledge/knowledge_mirror.h"
#include "knowledge/knowledge_rules.h"
#include "knowledge/knowledge_store.h"
#include "ui/common/data_window.h"

class AlphaImageBox;
class clsPYLib;

// ---- the picture chooser's filters (plain) ------------------------------------------------------
// The filters of the picture chooser: jpg and jpeg first, then gif, bmp and png, each pattern
// matching its extension in any letter case (cat.JPG, cat.Png), also where the chooser compares
// names with case.
QString KnowledgePictureFilter();
// Whether a file name passes one of the filter's patterns, compared with case as the chooser does
// on this system.
bool KnowledgePictureFilterMatches(const QString& fileName);
// The chooser's title.
inline const QString kKnowledgePictureChooserTitle = QStringLiteral("打开");

class KnowledgeEditWindow : public DataWindow {
    Q_OBJECT
public:
    KnowledgeEditWindow(const Services& services, const QString& name, KnowledgeWindowKind kind);

    KnowledgeFields& fields() const { return *m_fields; }
    AlphaImageBox* imgPhoto() const { return m_imgPhoto; }
    const KnowledgePicture& picture() const { return m_picture; }

    // The handlers of the picture area: the box's click (choose a file), "清除" and "查看".
    void PictureClick();
    void ClearClick();
    void ViewClick();

protected:
    // The checks before a save, in their order; a refused one shows its message and moves the
    // focus. False when refused. A database error is thrown.
    bool Validate(bool existing, qint64 id);
    // The fields as a save writes them (the store trims them).
    KnowledgeValues SaveValues() const;
    // "确定" up to the written row: the checks (Validate), then `save` with the fields and the
    // picture; while it reads a chosen picture file (`readsFile`, which may take a while) the
    // buttons and the close are off. A picture that grew past the limit since it was chosen is
    // reported. Nothing when a check refused, the save failed (reported) or the picture was
    // refused; else what the save wrote.
    std::optional<KnowledgeSaveResult> ValidateAndSave(bool existing, qint64 id, bool readsFile,
                                                       const std::function<KnowledgeSaveResult()>& save);
    // The saved item as the main views show it.
    MirroredKnowledge SavedItem(const KnowledgeSaveResult& saved) const;
    // The pinyin table of the services (an empty one when there is none).
    const clsPYLib& Pinyin() const;
    // The box shows the placeholder.
    void ShowPlaceholder();
    // The box shows the file the picture state names (the chosen file or the cached copy), else
    // `bytes` (a stored picture shown from memory), else the placeholder.
    void ShowPicture(const QByteArray& bytes = {});
    QWidget* MainTextBox() override;

    KnowledgePicture m_picture;

private:
    KnowledgeFields* m_fields;
    AlphaImageBox* m_imgPhoto;
};
