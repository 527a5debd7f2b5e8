#pragma once
// The picture box of the knowledge windows (imgPhoto): shows a picture file scaled to the box, or a
// given picture (the placeholder), and reports a click.
//
// A file is decoded at the size it is shown (QImageReader with a scaled size and an allocation
// limit), never at full size: a large photo costs the box's pixels, not the photo's.
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

class AlphaImageBox : public QWidget {
    Q_OBJECT
public:
    explicit AlphaImageBox(QWidget* parent = nullptr);

    // The most memory one decode may take, in megabytes (QImageReader::setAllocationLimit): an 8K
    // screenshot fits, a file that claims a far larger picture is refused before it is decoded.
    static constexpr int kAllocationLimitMB = 256;

    // Shows the picture file at path scaled to the box (aspect kept). A file that cannot be read
    // or decoded shows the placeholder again and returns false.
    bool LoadFile(const QString& path);
    // The same for a picture held in memory (a stored picture that has no cached copy).
    bool LoadBytes(const QByteArray& bytes);
    // Shows the given picture (the placeholder) centred, scaled down when larger than the box; a
    // null pixmap shows the placeholder of SetPlaceholder.
    void ShowPicture(const QPixmap& picture);

    // The picture shown when nothing else is (picPhoto); DefaultPlaceholder() until set.
    void SetPlaceholder(const QPixmap& picture);
    const QPixmap& placeholder() const { return m_placeholder; }

    // What the box shows now: the file or bytes it loaded (false for the placeholder).
    bool showsLoadedPicture() const { return m_loaded; }
    // The picture as decoded (a resize decodes the source again at the next paint).
    const QPixmap& picture() const { return m_picture; }

    // A drawn picture inviting to choose a picture: a framed landscape with a "+" badge.
    static QPixmap DefaultPlaceholder(const QSize& size = QSize(96, 96));

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;

private:
    // Decodes the loaded source (m_path, else m_bytes) at the box's size into a QImage.
    QImage DecodeSource() const;
    bool Load();
    // After a resize: decodes the source again for the new size (at the next paint).
    void Refit();
    QString m_path;
    QByteArray m_bytes;
    QSize m_decodedFor;
    QPixmap m_placeholder;
    QPixmap m_picture;
    bool m_loaded = false;
    bool m_pressed = false;
};
