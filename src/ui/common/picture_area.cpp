/*
 * Keeps one row's picture state and the image box in step: the handlers change the pending
 * picture, and the private Show draws the box from it, preferring a file path to bytes in memory.
 * Loading a row goes through the store's cache, while a picked file is checked for size and
 * readability before the state accepts it.
 */
#include "ui/common/picture_area.h"

#include <QFileInfo>

#include "app/chosen_file_rules.h"
#include "app/qt_edge.h"
#include "controls/image_box.h"
#include "platform/desktop.h"
#include "ui/common/data_window.h"
#include "ui/common/file_pickers.h"

QString PictureChooserFilter()
{
    // Two chooser entries, split by ";;" as Qt's file dialogs expect, with the JPEG one first.
    return AnyCaseFilter(QStringLiteral("图片文件(*.jpg;*.jpeg)"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}) +
           QStringLiteral(";;") +
           AnyCaseFilter(QStringLiteral("图片文件(*.gif;*.bmp;*.png)"),
                         {QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("png")});
}

PictureArea::PictureArea(DataWindow* window, PictureStore store, Choice choice)
    : QObject(window), m_window(window), m_store(std::move(store)), m_box(new AlphaImageBox(window))
{
    setObjectName(QStringLiteral("pictureArea"));
    if (choice == Choice::Allowed) {
        m_box->setCursor(Qt::PointingHandCursor);
        connect(m_box, &AlphaImageBox::clicked, this, Guarded(this, &PictureArea::PictureClick));
    }
}

void PictureArea::Reset()
{
    m_picture = PendingPicture();
    Show();
}

void PictureArea::ShowStored(qint64 id, bool hasPicture, const QString& extname)
{
    m_picture = PendingPicture::Loaded(id, hasPicture, extname, QString());
    // Empties the box and the remembered bytes first, so if the caching below throws, the previous
    // row's picture is not left on display.
    Show();
    const StoredPicture stored = CacheStoredPicture(m_store, id, hasPicture, extname);
    m_picture = PendingPicture::Loaded(id, hasPicture, extname, stored.cachedPath);
    Show(stored.bytes);
}

void PictureArea::ShowLoaded(const PendingPicture& picture, const StoredPicture& stored)
{
    m_picture = picture;
    Show(stored.bytes);
}

void PictureArea::Show(const QByteArray& bytes)
{
    // Kept even when a path wins below, because PictureClick hands them back to redraw after a
    // failed load.
    m_shownBytes = bytes;
    const QString path = m_picture.shownPath();
    if (!path.isEmpty())
        m_box->LoadFile(path);
    else if (!bytes.isEmpty())
        m_box->LoadBytes(bytes);
    else
        m_box->ShowPicture(QPixmap());
}

void PictureArea::PictureClick()
{
    m_window->RunGuarded(
        [this] {
            const Services& s = m_window->services();
            if (!s.filePicker)
                return;
            const QString path = s.filePicker->ChooseFile(m_window, kPictureChooserTitle, PictureChooserFilter()).trimmed();
            // Trimmed beforehand, so a path of blanks counts as no choice, like the text "cancel".
            if (path.isEmpty() || path == QStringLiteral("cancel"))
                return;
            if (TooBigForLimit(QFileInfo(path).size(), m_store.limitMb())) {
                m_window->Message(m_store.TooBigMessage());
                return;
            }
            // A file the box cannot show (no picture, or one declaring more pixels than the
            // budget) is not taken: it could not be sent either. The picture shown stays.
            if (!m_box->LoadFile(path)) {
                m_window->Message(kChosenPictureUnreadableMessage);
                // The state is still the old one, since Choose runs only after a successful load;
                // redrawing from it undoes whatever the failed load did to the box.
                Show(m_shownBytes);
                return;
            }
            m_picture.Choose(path);
        },
        qvdw::Handler::Picture);
}

void PictureArea::ClearClick()
{
    m_picture.Clear();
    // Called without bytes, this also forgets the remembered ones, so a later failed choice cannot
    // bring the removed picture back.
    Show();
}

void PictureArea::ViewClick()
{
    // Only the opening runs inside the guard; the topmost state is dropped after it, even when
    // there was nothing to open.
    m_window->RunGuarded([this] {
        const QString target = m_picture.viewTarget();
        // A picture no program on the desktop opens is said so: nothing else would show.
        if (!target.isEmpty() && m_window->services().desktop &&
            !m_window->services().desktop->OpenDocument(target))
            m_window->Message(kNoPictureViewerMessage);
    });
    // The program that shows the picture may come in front of the window from now on.
    m_window->SetTopmost(false);
}
