#include "knowledge/knowledge_edit_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/globals.h"
#include "controls/image_box.h"
#include "controls/xp_check_box.h"
#include "data/database.h"
#include "data/pylib.h"
#include "platform/desktop.h"
#include "ui/common/limited_edit.h"
#include "ui/common/window_utils.h"

namespace {

// A wildcard for an extension in any letter case: "jpg" -> "*.[jJ][pP][gG]".
QString AnyCasePattern(const QString& extension)
{
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension)
        pattern += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    return pattern;
}

QString FilterGroup(const QString& label, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << AnyCasePattern(e);
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(' '));
}

const QStringList kFilterGroups[] = {{QStringLiteral("jpg"), QStringLiteral("jpeg")},
                                     {QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("png")}};

}  // namespace

QString KnowledgePictureFilter()
{
    QStringList groups;
    for (const QStringList& g : kFilterGroups)
        groups << FilterGroup(QStringLiteral("图片文件"), g);
    return groups.join(QStringLiteral(";;"));
}

bool KnowledgePictureFilterMatches(const QString& fileName)
{
    // The patterns as the filter string carries them, compared with case.
    static const QRegularExpression patternsOf(QStringLiteral("\\(([^)]*)\\)"));
    const QString filter = KnowledgePictureFilter();
    for (auto it = patternsOf.globalMatch(filter); it.hasNext();) {
        for (const QString& pattern : it.next().captured(1).split(' ', Qt::SkipEmptyParts)) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
            if (re.match(fileName).hasMatch())
                return true;
        }
    }
    return false;
}

KnowledgeEditWindow::KnowledgeEditWindow(const Services& services, const QString& name, KnowledgeWindowKind kind)
    : DataWindow(services, name)
{
    m_fields = new KnowledgeFields(this, kind, [this](const std::function<void()>& fn) { RunGuarded(fn, qvdw::Handler::Other); });
    m_imgPhoto = new AlphaImageBox;
    m_imgPhoto->setCursor(Qt::PointingHandCursor);
    m_fields->SetPictureBox(m_imgPhoto);
    connect(m_imgPhoto, &AlphaImageBox::clicked, this, &KnowledgeEditWindow::PictureClick);
    connect(m_fields, &KnowledgeFields::lblClearClicked, this, &KnowledgeEditWindow::ClearClick);
    connect(m_fields, &KnowledgeFields::lblViewClicked, this, &KnowledgeEditWindow::ViewClick);
}

QWidget* KnowledgeEditWindow::MainTextBox()
{
    return m_fields->txtCaption();
}

const clsPYLib& KnowledgeEditWindow::Pinyin() const
{
    static const clsPYLib empty;
    return services().pinyin ? *services().pinyin : empty;
}

void KnowledgeEditWindow::ShowPlaceholder()
{
    m_imgPhoto->ShowPicture(QPixmap());
}

void KnowledgeEditWindow::ShowPicture(const QByteArray& bytes)
{
    const QString path = m_picture.shownPath();
    if (!path.isEmpty())
        m_imgPhoto->LoadFile(path);
    else if (!bytes.isEmpty())
        m_imgPhoto->LoadBytes(bytes);
    else
        ShowPlaceholder();
}

void KnowledgeEditWindow::PictureClick()
{
    RunGuarded(
        [this] {
            if (!services().filePicker)
                return;
            const QString path =
                services()
                    .filePicker->ChooseFile(this, kKnowledgePictureChooserTitle, KnowledgePictureFilter())
                    .trimmed();
            if (path.isEmpty() || path == QStringLiteral("cancel"))
                return;
            if (PictureTooBig(QFileInfo(path).size(), g_MaxPicMB)) {
                Message(PictureTooBigMessage(g_MaxPicMB));
                return;
            }
            m_picture.Choose(path);
            // A file the box cannot decode stays chosen; the box shows the placeholder for it.
            ShowPicture();
        },
        qvdw::Handler::Picture);
}

void KnowledgeEditWindow::ClearClick()
{
    m_picture.Clear();
    ShowPlaceholder();
}

void KnowledgeEditWindow::ViewClick()
{
    RunGuarded([this] {
        const QString target = m_picture.viewTarget();
        if (!target.isEmpty() && services().desktop)
            services().desktop->OpenDocument(target);
    });
    // The program that shows the picture may come in front of the window from now on.
    SetTopmost(false);
}

bool KnowledgeEditWindow::Validate(bool existing, qint64 id)
{
    KnowledgeInput in;
    in.existing = existing;
    in.key = Key();
    in.id = id;
    in.title = m_fields->txtCaption()->text();
    in.description = m_fields->txtDescribe()->toPlainText();
    in.bigCategoryIndex = m_fields->cbGoodsType()->currentIndex();
    in.smallCategoryIndex = m_fields->cbGoods()->currentIndex();
    const KnowledgeCheck check = ValidateKnowledge(in);
    if (check.ok)
        return true;
    Message(check.message);
    QWidget* focus = nullptr;
    switch (check.focus) {
    case KnowledgeField::Title: focus = m_fields->txtCaption(); break;
    case KnowledgeField::Description: focus = m_fields->txtDescribe(); break;
    case KnowledgeField::BigCategory: focus = m_fields->cbGoodsType(); break;
    case KnowledgeField::SmallCategory: focus = m_fields->cbGoods(); break;
    case KnowledgeField::None: break;
    }
    if (focus && focus->isEnabled())
        focus->setFocus();
    return false;
}

KnowledgeValues KnowledgeEditWindow::SaveValues() const
{
    KnowledgeValues v;
    v.title = m_fields->txtCaption()->text();
    v.description = m_fields->txtDescribe()->toPlainText();
    v.bigCategoryId = m_fields->categoryIds().txtGoodsTypeid.trimmed().toLongLong();
    v.smallCategoryId = m_fields->categoryIds().txtGoodsid.trimmed().toLongLong();
    v.common = m_fields->chkCommon() && m_fields->chkCommon()->Value() == 1;
    return v;
}

std::optional<KnowledgeSaveResult>
KnowledgeEditWindow::ValidateAndSave(bool existing, qint64 id, bool readsFile,
                                     const std::function<KnowledgeSaveResult()>& save)
{
    bool valid = false;
    if (!RunGuarded([this, &valid, existing, id] { valid = Validate(existing, id); }) || !valid)
        return std::nullopt;
    KnowledgeSaveResult saved;
    auto write = [&saved, &save] { saved = save(); };
    const bool ok = readsFile ? RunBusy(write) : RunGuarded(write);
    if (!ok)
        return std::nullopt;
    if (saved.refusedTooBig) {
        Message(PictureTooBigMessage(g_MaxPicMB));
        return std::nullopt;
    }
    return saved;
}

MirroredKnowledge KnowledgeEditWindow::SavedItem(const KnowledgeSaveResult& saved) const
{
    MirroredKnowledge item;
    item.id = QString::number(saved.id);
    item.title = m_fields->txtCaption()->text().trimmed();
    item.description = m_fields->txtDescribe()->toPlainText().trimmed();
    item.bigCategoryId = m_fields->categoryIds().txtGoodsTypeid.trimmed();
    item.smallCategoryId = m_fields->categoryIds().txtGoodsid.trimmed();
    item.common = m_fields->chkCommon()->Value() == 1;
    item.hasPicture = saved.hasPicture;
    return item;
}
