#pragma once
// The picture box of the knowledge windows (imgPhoto): shows a picture file scaled to the box, or a
// given picture (the placeholder), and reports a click.
//
// A picture is decoded once, when it is loaded: its declared size is checked against the pixel
// budget first (DecodePictureFile), a large one is decoded scaled down to kKeptSize, and a
// resize scales that kept image again without touching the file. Only a regular file is opened,
// without blocking, so a FIFO or a device named like a picture cannot hold the window.
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class AlphaImageBox : public QWidget {
    Q_OBJECT
public:
    explicit AlphaImageBox(QWidget* parent = nullptr);

    // The largest picture kept after a load: a larger one is decoded scaled down to fit inside it
    // (at most 16 MB of pixels, far more than any box shows).
    static constexpr int kKeptEdge = 2048;
    static constexpr QSize kKeptSize{kKeptEdge, kKeptEdge};

    // Shows the picture file at path scaled to the box (aspect kept). A file that cannot be read
    // or decoded, that is not a regular file, or whose picture declares more pixels than the
    // budget (kPictureBudgetPixels) shows the placeholder again and returns false.
    bool LoadFile(const QString& path);
    // The same for a picture held in memory (a stored picture that has no cached copy).
    bool LoadBytes(const QByteArray& bytes);
    // Shows the given picture (the placeholder) centred, scaled down when larger than the box; a
    // null pixmap shows the placeholder of SetPlaceholder.
    void ShowPicture(const QPixmap& picture);

    // The picture shown when nothing else is (placeholder()); DefaultPlaceholder() until set.
    void SetPlaceholder(const QPixmap& picture);
    const QPixmap& placeholder() const { return m_placeholder; }

    // What the box shows now: the file or bytes it loaded (false for the placeholder).
    bool showsLoadedPicture() const { return m_loaded; }
    // The picture as shown: the kept image scaled to the box (again at the next paint after a
    // resize), or the placeholder.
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
    bool Show(const QImage& decoded);
    // After a resize: scales the kept image to the new size (at the next paint).
    void Refit();
    QImage m_kept;
    QSize m_fittedFor;
    QPixmap m_placeholder;
    QPixmap m_picture;
    bool m_loaded = false;
    bool m_pressed = false;
};
