// Renders the drawn button, the picture scroll bar, the tray pictures and the tooltip window in
// each of their states into PNG files under the shot folder, for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>

#include "controls/cls_tooltip.h"
#include "controls/drawn_pictures.h"
#include "controls/tray_notify.h"
#include "controls/vert_scroll.h"
#include "controls/xbutton.h"
#include "test_support.h"

namespace {

QPoint g_cursor;

void Send(QWidget* w, QEvent::Type t, QPoint local, Qt::MouseButton b, Qt::MouseButtons held)
{
    g_cursor = w->mapToGlobal(local);
    QMouseEvent e(t, QPointF(local), QPointF(g_cursor), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Lays pictures out in a row with captions under them and saves the sheet (and a 3x copy).
class Sheet {
public:
    void add(const QString& label, const QImage& img) { m_items.push_back({label, img}); }
    QImage compose() const
    {
        const int pad = 10;
        int w = pad, h = 0;
        for (auto& it : m_items) {
            w += std::max(it.img.width(), 70) + pad;
            h = std::max(h, it.img.height());
        }
        QImage sheet(w, h + 3 * pad + 14, QImage::Format_RGB32);
        sheet.fill(QColor(0xFF, 0xFF, 0xFF));
        QPainter p(&sheet);
        QFont f;
        f.setPixelSize(10);
        p.setFont(f);
        int x = pad;
        for (auto& it : m_items) {
            p.drawImage(x, pad, it.img);
            p.setPen(Qt::black);
            p.drawText(QRect(x, pad + h + 4, std::max(it.img.width(), 70), 14), Qt::AlignLeft, it.label);
            x += std::max(it.img.width(), 70) + pad;
        }
        return sheet;
    }
    void save(const QString& name) const
    {
        const QImage img = compose();
        const QString dir = qvtest::ShotDir();
        ASSERT_TRUE(img.save(dir + "/" + name + ".png"));
        ASSERT_TRUE(img.scaled(img.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(dir + "/" + name + "_x3.png"));
        // each state alone, enlarged 4 times, for a close look
        QDir().mkpath(dir + "/" + name);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const QImage& one = m_items[i].img;
            ASSERT_TRUE(one.scaled(one.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .save(QString("%1/%2/%3.png").arg(dir, name).arg(i, 2, 10, QChar('0'))));
        }
    }

private:
    struct Item { QString label; QImage img; };
    std::vector<Item> m_items;
};

QImage Snap(QWidget* w) { return w->grab().toImage(); }

TEST(RenderDrawn, XButtonStates)
{
    XButton::SetCursorSource([] { return g_cursor; });
    QWidget host;
    host.resize(400, 100);
    auto make = [&host] {
        auto* b = new XButton(&host);
        b->setGeometry(10, 10, 80, 24);
        b->setBackColor(qvdraw::RGBValue(0xF5, 0xF5, 0xF5));
        b->setMouseOnColor(qvdraw::RGBValue(0xE5, 0xF1, 0xFB));
        b->setMouseDownColor(qvdraw::RGBValue(0xCC, 0xE4, 0xF7));
        b->setStyle3DColor1(0xFCF2EB);
        b->setStyle3DColor2(0x808080);
        b->setForeColor(0x333333);
        b->setCaption(QString::fromUtf8("手机配件"));
        b->show();
        return b;
    };
    host.show();
    Sheet sheet;
    XButton* b = make();
    b->SetButton();
    sheet.add("plain", Snap(b));
    Send(b, QEvent::MouseMove, {20, 10}, Qt::NoButton, Qt::NoButton);
    sheet.add("hover", Snap(b));
    Send(b, QEvent::MouseButtonPress, {20, 10}, Qt::LeftButton, Qt::LeftButton);
    sheet.add("pressed", Snap(b));
    Send(b, QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
    sheet.add("released", Snap(b));
    b->setEnabled(false);
    sheet.add("disabled", Snap(b));

    XButton* sel = make();
    sel->setBackColor(qvdraw::RGBValue(0x1E, 0x78, 0xD2)); // a host marks the selected category
    sel->setForeColor(0xFFFFFF);
    sel->SetButton();
    sheet.add("selected", Snap(sel));

    XButton* frame1 = make();
    frame1->setStyleColor(0xC0A080);
    frame1->setIfDraw(true);
    sheet.add("frame", Snap(frame1));
    XButton* frame2 = make();
    frame2->setStyleColor(0xFFFFFF);
    frame2->setStyleColor2(0x808080);
    frame2->setIfDraw(true);
    sheet.add("frame 2 col", Snap(frame2));

    XButton* fold = make();
    fold->setGeometry(10, 10, 20, 20);
    fold->setCaption(QString::fromUtf8("▼"));
    fold->SetButton();
    sheet.add("fold ▼", Snap(fold));

    XButton* close = make();
    close->setGeometry(10, 10, 24, 22);
    QFont f = close->font();
    f.setPointSize(12);
    close->setFont(f);
    close->setCaption(QString::fromUtf8("×"));
    close->SetButton();
    sheet.add("close ×", Snap(close));

    const QPixmap pic = qvdraw::TipTitleIcon(1);
    XButton* side = make();
    side->setGeometry(10, 10, 110, 30);
    side->setPicture(pic);
    sheet.add("pic + caption", Snap(side));
    XButton* stacked = make();
    stacked->setGeometry(10, 10, 80, 44);
    stacked->setStyle(1);
    stacked->setPicture(pic);
    sheet.add("stacked", Snap(stacked));
    stacked->setEnabled(false);
    sheet.add("stacked off", Snap(stacked));
    sheet.save("xbutton_states");
    XButton::SetCursorSource(nullptr);
}

TEST(RenderDrawn, VertScrollStates)
{
    QWidget host;
    host.resize(200, 200);
    host.show();
    Sheet sheet;
    auto make = [&host] {
        auto* bar = new VertScroll(&host);
        bar->setGeometry(0, 0, 14, 122);
        bar->show();
        return bar;
    };
    VertScroll* top = make();
    sheet.add("top", Snap(top));
    VertScroll* mid = make();
    mid->SetValue(50);
    sheet.add("50", Snap(mid));
    VertScroll* bottom = make();
    bottom->SetValue(100);
    sheet.add("100", Snap(bottom));
    VertScroll* pressed = make();
    pressed->SetValue(30);
    QWidget* thumb = pressed->findChild<QWidget*>("Image2");
    Send(thumb, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    sheet.add("pressed", Snap(pressed));
    Send(thumb, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    sheet.save("vert_scroll_states");

    Sheet pics;
    for (int i = 0; i < VertScroll::kPictureCount; ++i)
        pics.add(QString("Picture%1").arg(i), VertScroll::DefaultPicture(i).toImage());
    pics.save("vert_scroll_pictures");
}

TEST(RenderDrawn, TrayPictures)
{
    trayNotify tray;
    Sheet sheet;
    sheet.add("control", tray.ControlPicture().toImage());
    sheet.add("tray icon", qvdraw::TrayIconPicture().toImage());
    QImage small = qvdraw::TrayIconPicture().toImage().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sheet.add("icon 16", small);
    sheet.save("tray_pictures");
}

TEST(RenderDrawn, TooltipLooks)
{
    QWidget host;
    host.resize(200, 100);
    host.show();
    Sheet sheet;
    auto snapTip = [&sheet](TipWindow* w, const QString& label) {
        w->ShowAt(QPoint(300, 300), false);
        QImage img(w->size(), QImage::Format_RGB32);
        img.fill(QColor(0xD0, 0xD0, 0xD0)); // what lies behind the window
        QPainter p(&img);
        if (!w->mask().isEmpty())
            p.setClipRegion(w->mask());
        p.drawImage(0, 0, Snap(w));
        p.end();
        sheet.add(label, img);
    };
    clsTooltip tip;
    tip.setStyle(1);
    tip.setTopMost(1);
    tip.setTipText(QString::fromUtf8("这是一条没有显示完整的长文本：快递单号查询"));
    tip.Create(&host);
    snapTip(tip.Window(), "balloon");
    tip.setTitle(QString::fromUtf8("提示"));
    tip.setIcon(1);
    snapTip(tip.Window(), "balloon + title");
    tip.setIcon(2);
    snapTip(tip.Window(), "warning");
    tip.setIcon(3);
    snapTip(tip.Window(), "error");
    clsTooltip rect;
    rect.setStyle(0);
    rect.setTipText("A plain rectangular tip");
    rect.Create(&host);
    snapTip(rect.Window(), "rectangle");
    rect.setBackColor(0xE1FFFF);
    rect.setForeColor(0x800000);
    snapTip(rect.Window(), "colours");
    tip.Destroy();
    rect.Destroy();
    sheet.save("tooltip_looks");
}

} // namespace
