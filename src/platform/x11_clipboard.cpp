// The X11 desktop's clipboard, through Qt: the content set last notes when another program fetches it.
#include "platform/x11_desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "app/qt_edge.h"
#include "platform/x11_trap.h"

namespace qv {

// ---- clipboard -------------------------------------------------------------------------------

// What the content on the clipboard shares with the desktop: the number of the content set last
// and whether another program fetched it.
struct X11Desktop::ClipboardState {
    quint64 serial = 0;
    bool fetched = false;
};

namespace {

// Clipboard content that notes when its data is fetched: Qt asks it for the data when another
// program requests the selection (the list of formats alone does not count).
class FetchNotingMimeData : public QMimeData {
public:
    FetchNotingMimeData(std::shared_ptr<X11Desktop::ClipboardState> state, quint64 serial)
        : m_state(std::move(state)), m_serial(serial)
    {}

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    try {
        if (m_state->serial == m_serial)
            m_state->fetched = true;
        return QMimeData::retrieveData(mimeType, type);
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    std::shared_ptr<X11Desktop::ClipboardState> m_state;
    quint64 m_serial;
};

}  // namespace

void X11Desktop::PutMimeData(QMimeData* mime)
{
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setMimeData(mime);
    else
        delete mime;
}

static FetchNotingMimeData* NewContent(std::shared_ptr<X11Desktop::ClipboardState>& state)
{
    if (!state)
        state = std::make_shared<X11Desktop::ClipboardState>();
    ++state->serial;
    state->fetched = false;
    return new FetchNotingMimeData(state, state->serial);
}

void X11Desktop::SetClipboardText(const QString& text)
{
    QMimeData* mime = NewContent(m_clipboard);
    mime->setText(text);
    PutMimeData(mime);
}

void X11Desktop::SetClipboardImage(const QImage& image)
{
    QMimeData* mime = NewContent(m_clipboard);
    mime->setImageData(image);
    PutMimeData(mime);
}

void X11Desktop::SetClipboardFiles(const QStringList& paths)
{
    QList<QUrl> urls;
    QByteArray gnome("copy");
    for (const QString& p : paths) {
        QUrl u = QUrl::fromLocalFile(p);
        urls << u;
        gnome += '\n' + u.toEncoded();
    }
    QMimeData* mime = NewContent(m_clipboard);
    mime->setUrls(urls);
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    PutMimeData(mime);
}

bool X11Desktop::ClipboardFetched()
{
    return m_clipboard && m_clipboard->fetched;
}

QString X11Desktop::ClipboardText()
{
    const QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

}  // namespace qv
