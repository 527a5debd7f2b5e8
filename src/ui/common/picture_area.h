#pragma once
// PictureArea: the picture of the row a data window works on, over a picture store
// (chat/picture_store.h): the picture box imgPhoto, the pending picture (what is stored, what the
// next save writes), and the handlers a user meets: a click on the box chooses a picture (the
// chooser "打开" with the picture filter; a file above the store's limit is refused with the
// store's message and changes nothing), "清除" removes it, "查看" opens the chosen file or else
// the cached copy of the stored one and then drops the window's topmost state for good. Loading
// a row caches its stored picture in the store's folder and shows it.
//
// The window owns the area (a QObject child) and places imgPhoto; the handlers run under the
// window's error boundary (the picture choice with the picture label). A view window makes it
// without the choice: the box then only shows.
//
//     m_area = new PictureArea(this, KnowledgePictureStore(), PictureArea::Choice::Allowed);
//     fields->SetPictureBox(m_area->imgPhoto());
//     connect(lblClear, ..., m_area, &PictureArea::ClearClick);
#include <QObject>
#include <QString>

#include "chat/picture_store.h"

class AlphaImageBox;
class DataWindow;

// The picture chooser's filter: "图片文件(*.jpg;*.jpeg)", then "图片文件(*.gif;*.bmp;*.png)", each
// matching its extensions in any letter case (AnyCaseFilter).
QString PictureChooserFilter();
inline const QString kPictureChooserTitle = QStringLiteral("打开");
// "查看" on a picture the desktop has no program to open with.
inline const QString kNoPictureViewerMessage = QStringLiteral("没有可以打开此图片的程序！");

class PictureArea : public QObject {
    Q_OBJECT
public:
    enum class Choice {
        Allowed,  // a click on the box chooses a picture (New, Edit, manager)
        None,     // the box only shows (View)
    };
    PictureArea(DataWindow* window, PictureStore store, Choice choice);

    AlphaImageBox* imgPhoto() const { return m_box; }
    const PendingPicture& picture() const { return m_picture; }
    const PictureStore& store() const { return m_store; }

    // A new row: nothing stored, nothing chosen; the box shows the placeholder.
    void Reset();
    // Row `id` as loaded: its stored picture (when it has one) is cached in the store's folder
    // and shown, from memory when its extname may build no file name. Until the copy is there
    // the state names the row without a shown file, so a save still targets it. Throws
    // NumberedError when the copy cannot be written, DbError from the database.
    void ShowStored(qint64 id, bool hasPicture, const QString& extname);

    // A row read before (the picture state and the stored picture made ready): replaces the
    // state whole and shows it; nothing is read and nothing throws.
    void ShowLoaded(const PendingPicture& picture, const StoredPicture& stored);

    // The box's click, "清除" and "查看".
    void PictureClick();
    void ClearClick();
    void ViewClick();

private:
    // The box shows the file the state names, else `bytes`, else the placeholder.
    void Show(const QByteArray& bytes = {});

    DataWindow* m_window;
    PictureStore m_store;
    AlphaImageBox* m_box;
    PendingPicture m_picture;
    QByteArray m_shownBytes;  // a stored picture shown from memory (no cached copy)
};
