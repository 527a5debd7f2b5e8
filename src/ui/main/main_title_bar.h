#pragma once
// The main window's title bar: lblTitle, btnXiFu, imgLogo and the three title-bar pictures
// (imgMin, imgGoUp, imgClose) with their looks, and picMini, the strip picture the window
// collapses to. It makes its controls on the window, shows the pictures' looks as the pointer
// presses, moves and releases, and reports the clicks; what a click does is the window's.
#include <QList>
#include <QObject>

#include "main_logic/main_modes.h"
#include "main_logic/screen_edge.h"

class JcButton;
class QEvent;
class QLabel;
class QWidget;

class MainTitleBar : public QObject {
    Q_OBJECT
public:
    explicit MainTitleBar(QWidget& window);

    QLabel* lblTitle() const { return m_lblTitle; }
    JcButton* btnXiFu() const { return m_btnXiFu; }
    QLabel* imgLogo() const { return m_imgLogo; }
    QLabel* imgMin() const { return m_imgMin; }
    QLabel* imgGoUp() const { return m_imgGoUp; }
    QLabel* imgClose() const { return m_imgClose; }
    QLabel* picMini() const { return m_picMini; }
    // The controls the window's layout places, in the order they are stacked from below.
    QList<QWidget*> Controls() const;

    const TitleButtons& ButtonState() const { return m_buttons; }
    // A move over the window body without a button: a picture whose press went elsewhere shows
    // its normal look again.
    void BodyMove();
    // The three pictures' normal look (the start's).
    void ShowNormalPictures();

    // The strip: picMini painted for a window `widthTwips` wide collapsed at `where`, shown over
    // the whole window; hidden again; its size kept to the window's.
    void ShowStrip(Collapse where, int widthTwips);
    void HideStrip();
    void CoverWindow();

signals:
    // A left click on imgMin, imgGoUp or imgClose (released over the picture).
    void minClicked();
    void goUpClicked();
    void closeClicked();
    // A double-click on imgLogo.
    void logoDoubleClicked();
    // A click on lblTitle, with any button.
    void titleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showLooks();
    bool pictureEvent(QObject* watched, QEvent* e);

    QWidget& m_window;
    QLabel* m_lblTitle = nullptr;
    JcButton* m_btnXiFu = nullptr;
    QLabel* m_imgLogo = nullptr;
    // picMini: the strip picture, shown over the whole window while it is collapsed.
    QLabel* m_picMini = nullptr;
    QLabel* m_imgMin = nullptr;
    QLabel* m_imgGoUp = nullptr;
    QLabel* m_imgClose = nullptr;
    TitleButtons m_buttons;
};
