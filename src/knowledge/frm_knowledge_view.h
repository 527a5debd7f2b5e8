#pragma once
// frmKnowledgeView: one knowledge item, read-only (title, description, its big and small category
// and its picture), with buttons that copy the title, the description, both, or the picture.
// A View member of the data-window family; the key comes from frmMain.txtKey or frmMain.txtLvid
// by g_TreeItemOpenFrom. It writes nothing to the database; the picture's cached copy is written
// when missing.
#include <QString>

#include "ui/common/data_window.h"

class KnowledgeFields;
class PictureArea;

// What "复制图片" shows when the cached file cannot be loaded as a picture.
inline const QString kKnowledgeViewPictureUnreadableMessage = QStringLiteral("图片无法读取，未复制！");

class frmKnowledgeView : public DataWindow {
    Q_OBJECT
public:
    explicit frmKnowledgeView(const Services& services, QWidget* parent = nullptr);
    ~frmKnowledgeView() override;

    KnowledgeFields& fields() const { return *m_fields; }
    // The picture box and "查看" (the box only shows).
    PictureArea& pictureArea() const { return *m_area; }
    // The cached copy of the item's picture ("" when it has none, when its picture is
    // shown from memory because its extension may not name a file, and after the window closed).
    const QString& PicPath() const;

    // Loads and shows item `id`. A row that is gone throws before anything is shown.
    void LoadKnowledge(qint64 id);

    // The buttons; a button whose field is empty does nothing.
    void btnCopyCaption_Click();
    void btnCopyDescribe_Click();
    void btnCopyCaptionDescribe_Click();
    void btnCopyPic_Click();

protected:
    void LoadOwn() override;
    void UnloadOwn() override;

private:
    KnowledgeFields* m_fields = nullptr;
    PictureArea* m_area = nullptr;
};
