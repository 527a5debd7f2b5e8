#pragma once
// What the knowledge New and Edit windows share on top of the data-window family: the edit area
// (knowledge_fields.h), the picture area over the knowledge items' store (ui/common/
// picture_area.h) in the place of imgPhoto, and the checks before a save with the focus on the
// box a refused check names. The windows themselves add their Load steps and "确定".
#include <QString>
#include <functional>
#include <optional>

#include "knowledge/knowledge_fields.h"
#include "knowledge/knowledge_mirror.h"
#include "knowledge/knowledge_rules.h"
#include "knowledge/knowledge_store.h"
#include "ui/common/data_window.h"
#include "ui/common/picture_area.h"

class clsPYLib;

class KnowledgeEditWindow : public DataWindow {
    Q_OBJECT
public:
    KnowledgeEditWindow(const Services& services, const QString& name, KnowledgeWindowKind kind);

    KnowledgeFields& fields() const { return *m_fields; }
    PictureArea& pictureArea() const { return *m_area; }

protected:
    // The fields as a save writes them (the store trims them).
    KnowledgeValues SaveValues() const;
    // "确定" up to the written row: the checks in their order (a refused one shows its message and
    // moves the focus), then `save` with the fields and the picture. The title check and the write
    // wait for the file aside while the window answers (a table of a million rows, a commit behind
    // other connections' reads, a chosen picture file read): the buttons and the close are off
    // meanwhile. A picture that grew past the limit since it was chosen is reported. Nothing when
    // a check refused, the save failed (reported) or the picture was refused; else what the save
    // wrote.
    std::optional<KnowledgeSaveResult> ValidateAndSave(bool existing, qint64 id,
                                                       const std::function<KnowledgeSaveResult()>& save);
    // The saved item as the main views show it.
    MirroredKnowledge SavedItem(const KnowledgeSaveResult& saved) const;
    QWidget* MainTextBox() override;

private:
    KnowledgeFields* m_fields;
    PictureArea* m_area;
};
