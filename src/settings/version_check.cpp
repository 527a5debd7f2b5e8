/*
 * Compares dotted version numbers and turns the update offer into an answer for the user.
 * CheckUpdateAnswer makes the decision through CompareVersions; the start-up check and the message
 * text both build on its result, so they cannot disagree.
 */
#include "settings/version_check.h"

#include <QList>
#include <QStringList>

namespace {

// Splits the trimmed text into its numbers, or gives nothing if any piece is malformed.
std::optional<QList<qulonglong>> VersionParts(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QList<qulonglong> parts;
    for (const QString& piece : t.split(QLatin1Char('.'))) {
        // An empty piece comes from "1..2" or "2."; nine digits at most keep the conversion below
        // from overflowing.
        if (piece.isEmpty() || piece.size() > 9)
            return std::nullopt;
        // Compares with ASCII digits because QChar::isDigit would accept digits of other scripts.
        for (QChar c : piece)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        parts.append(piece.toULongLong());
    }
    return parts;
}

}  // namespace

std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const auto pa = VersionParts(a);
    const auto pb = VersionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    // For "2.0.10" against "2.1", the first parts tie, then 0 is below 1, so the result is -1 and
    // the 10 is never reached.
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong x = i < pa->size() ? pa->at(i) : 0;
        const qulonglong y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

UpdateAnswer CheckUpdateAnswer(const UpdateOffer& offer)
{
    if (offer.flag != QLatin1String("1"))
        return UpdateAnswer::NoNewVersion;
    if (offer.newest == QLatin1String("err"))
        return UpdateAnswer::VersionError;
    const std::optional<int> order = CompareVersions(offer.newest, offer.current);
    if (!order)
        return UpdateAnswer::VersionError;
    return *order > 0 ? UpdateAnswer::ShowNotice : UpdateAnswer::UpToDate;
}

bool UpdateNoticeAtStart(const UpdateOffer& offer)
{
    return CheckUpdateAnswer(offer) == UpdateAnswer::ShowNotice;
}

QString UpdateAnswerText(UpdateAnswer answer)
{
    switch (answer) {
    case UpdateAnswer::NoNewVersion:
        return QStringLiteral("没有新版本!");
    case UpdateAnswer::VersionError:
        return QStringLiteral("更新版本错误!");
    case UpdateAnswer::UpToDate:
        return QStringLiteral("当前已是最新本!");
    case UpdateAnswer::ShowNotice:
        break;
    }
    return QString();
}
