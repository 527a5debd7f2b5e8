#include "platform/web_address.h"

#include <QUrl>

namespace qv {

QString OpenableWebAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1String("://")) && QUrl(text).scheme().isEmpty())
        text = QStringLiteral("http://") + text;
    // A blank inside (a file name with a space) is taken as a browser's address bar takes it and
    // sent encoded.
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace qv
