// Renders the bare dialog frame and both boxes with the colour-key shape as transparency and
// checks the shape: corners cut out, body shown. With QV_SHOT_DIR set the pictures are saved as
// PNG files there for inspection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "app/globals.h"
#include "controls/dialog_frame.h"
#include "controls/dialog_skin.h"
#include "test_support.h"
#include "ui/common/message_boxes.h"

namespace {

// The window as the screen shows it: its rendering, cut by its shape.
QImage Shot(QWidget* w)
{
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion shape = w->mask();
    if (!shape.isEmpty())
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!shape.contains(QPoint(x, y)))
                    img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return img;
}

void Save(QWidget* w, const QString& name)
{
    const QImage img = Shot(w);
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        const QString path = qvtest::ShotDir() + "/" + name;
        EXPECT_TRUE(img.save(path)) << path.toStdString();
    }
    // Corners are cut out; the middle of the body shows.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << name.toStdString();
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0) << name.toStdString();
    EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() - 3)), 255) << name.toStdString();
}

TEST(BoxRender, DialogFrameAndBothBoxes)
{
    qvtest::TempProgramFolder folder;
    {
        QWidget dialog;
        dialog.setWindowTitle(QStringLiteral("新增知识"));
        SetupDialogWindow(&dialog, 6000, 4500);
        Save(&dialog, "dialog_frame.png");
    }
    if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
        qvskin::DialogSkinImage().save(qvtest::ShotDir() + "/dialog_skin.png");
        // Close image looks, enlarged for inspection.
        QImage looks(3 * 30, 20, QImage::Format_ARGB32);
        looks.fill(QColor(0x2B, 0x68, 0xAB));
        QPainter p(&looks);
        for (int i = 1; i <= 3; ++i)
            p.drawPixmap((i - 1) * 30, 1, qvskin::DialogClosePicture(i));
        p.end();
        looks.scaled(looks.size() * 4).save(qvtest::ShotDir() + "/dialog_close_looks.png");
    }
    {
        g_MessageText = QStringLiteral("保存成功！");
        frmMessage box;
        Save(&box, "message_box.png");
    }
    {
        g_MessageText = QStringLiteral(
            "错误号为：3021\r\n错误描述为：BOF 或 EOF 中有一个是“真”，或者当前记录已被删除。\r\n请重新打开窗口。");
        frmMessage box;
        Save(&box, "message_box_3_lines.png");
    }
    {
        g_ConfirmText = ExitQuestion();
        frmComfirm box;
        Save(&box, "confirm_box.png");
        box.done(QDialog::Rejected);
    }
    {
        g_ConfirmText = QStringLiteral("此分类下的所有的记录将被\r\n一起删除,您确定要删除此分类吗?");
        frmComfirm box;
        Save(&box, "confirm_box_2_lines.png");
    }
}

}  // namespace
