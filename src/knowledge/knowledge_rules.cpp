#include "knowledge/knowledge_rules.h"

KnowledgeCheck CheckKnowledgeInput(const KnowledgeInput& input)
{
    if (input.existing && input.key.trimmed().isEmpty())
        return KnowledgeCheck::Fail(kKnowledgeSelectRecordMessage, KnowledgeField::None);
    if (input.title.trimmed().isEmpty())
        return KnowledgeCheck::Fail(kKnowledgeEnterTitleMessage, KnowledgeField::Title);
    if (input.description.trimmed().isEmpty())
        return KnowledgeCheck::Fail(kKnowledgeEnterDescriptionMessage, KnowledgeField::Description);
    if (input.bigCategoryIndex <= 0)
        return KnowledgeCheck::Fail(kKnowledgeChooseBigMessage, KnowledgeField::BigCategory);
    if (input.smallCategoryIndex <= 0)
        return KnowledgeCheck::Fail(kKnowledgeChooseSmallMessage, KnowledgeField::SmallCategory);
    return KnowledgeCheck::Pass();
}

std::optional<QString> PictureExtension(const QString& path)
{
    const QString trimmed = path.trimmed();
    const QString name = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype first = name.indexOf(QLatin1Char('.'));
    if (first < 0)
        return std::nullopt;
    const qsizetype second = name.indexOf(QLatin1Char('.'), first + 1);
    return name.mid(first + 1, second < 0 ? -1 : second - first - 1);
}

bool IsPlainExtension(const QString& extension)
{
    if (extension.isEmpty() || extension.size() > kPlainExtensionMaxLength)
        return false;
    for (const QChar c : extension) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.') || c.isSpace() ||
            c.category() == QChar::Other_Control || c.isNull())
            return false;
    }
    return true;
}

namespace {
constexpr qint64 kMegabyte = 1024 * 1024;
constexpr qint64 kHalfMegabyte = kMegabyte / 2;
}  // namespace

qint64 PictureSizeMB(qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    const qint64 whole = bytes / kMegabyte;
    const qint64 rest = bytes % kMegabyte;
    if (rest > kHalfMegabyte || (rest == kHalfMegabyte && whole % 2 == 1))
        return whole + 1;
    return whole;
}

bool PictureTooBig(qint64 bytes, int maxMb)
{
    return PictureSizeMB(bytes) > maxMb;
}

qint64 LargestPictureBytes(int maxMb)
{
    if (maxMb < 0)
        return -1;
    // maxMb and a half rounds to maxMb when maxMb is even, to maxMb + 1 when it is odd.
    const qint64 base = qint64(maxMb) * kMegabyte + kHalfMegabyte;
    return maxMb % 2 == 0 ? base : base - 1;
}

QString PictureTooBigMessage(int maxMb)
{
    return QStringLiteral("图片不能大于") + QString::number(maxMb) + QStringLiteral("M！");
}

KnowledgePicture KnowledgePicture::Loaded(qint64 id, bool hasStored, const QString& extname, const QString& cachedPath)
{
    KnowledgePicture p;
    p.m_id = id;
    p.m_hasStored = hasStored;
    p.m_extname = hasStored ? extname : QString();
    p.m_cachedPath = hasStored ? cachedPath : QString();
    return p;
}

void KnowledgePicture::Choose(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    m_pending = Pending::Replace;
    m_chosenPath = path.trimmed();
}

void KnowledgePicture::Clear()
{
    m_pending = Pending::Remove;
    m_chosenPath.clear();
}

QString KnowledgePicture::shownPath() const
{
    switch (m_pending) {
    case Pending::Replace: return m_chosenPath;
    case Pending::Keep: return m_cachedPath;
    case Pending::Remove: break;
    }
    return {};
}

bool KnowledgePicture::hasPictureAfterSave() const
{
    switch (m_pending) {
    case Pending::Replace: return true;
    case Pending::Keep: return m_hasStored;
    case Pending::Remove: break;
    }
    return false;
}

bool KnowledgePicture::writesPicture() const
{
    if (isNewItem())
        return m_pending == Pending::Replace;
    return m_pending != Pending::Keep;
}

QString KnowledgePicture::viewTarget() const
{
    if (m_pending == Pending::Replace)
        return m_chosenPath;
    return m_cachedPath;
}
