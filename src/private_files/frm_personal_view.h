#pragma once
// frmPersonalView "私人知识-查看": one private item, read-only, with buttons that copy its title,
// its description, both (a CR LF between them) or its picture (as a picture, also a PNG), each
// then closing the window; "查看" opens the cached picture in the desktop's viewer and drops the
// window's topmost state. It writes nothing to the database; the cached copy is written when
// missing and stays for later sends.
#include "private_files/personal_fields.h"
#include "ui/common/data_window.h"

// What "复制图片" shows when the cached file cannot be loaded as a picture.
inline const QString kPersonalViewPictureUnreadableMessage = QStringLiteral("图片无法读取，未复制！");

class frmPersonalView : public DataWindow {
    Q_OBJECT
public:
    explicit frmPersonalView(const Services& services, QWidget* parent = nullptr);

    PersonalFields& fields() const { return *m_fields; }
    // The cached copy of the item's picture ("" when it has none or it is shown from memory).
    const QString& PicPath() const;

    void btnCopyCaption_Click();
    void btnCopyDescribe_Click();
    void btnCopyCaptionDescribe_Click();
    void btnCopyPic_Click();

protected:
    void LoadOwn() override;

private:
    PersonalFields* m_fields;
};
