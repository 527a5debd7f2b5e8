/*
 * Builds a fixed-size modal window with two lines of text and one button, laid out in twips from a
 * handful of constants. The constructor creates the labels and the button that the other methods
 * change, so those methods work from then on. SetWork and SetRows may be called in any order and
 * as often as wanted, but BeginSaving belongs last, since nothing here turns the button or the
 * close on again.
 */
#include "maintenance/frm_import_progress.h"

#include <QFont>
#include <QLabel>

#include "app/twips.h"
#include "ui/common/message_boxes.h"
#include "ui/common/twips_controls.h"
#include "controls/dialog_frame.h"
#include "ui/common/close_switch.h"

namespace {

// The window and its controls, in twips: the frame's title band, two lines of text and the
// button below them on the right.
constexpr int kWidth = 4200;
constexpr int kBand = 450;
// The height grows with the band, 450 + 1500 = 1950 twips, and the text and button positions below
// follow from it.
constexpr int kHeight = kBand + 1500;
constexpr int kTextLeft = 300;
constexpr int kTextWidth = kWidth - 2 * kTextLeft;
constexpr int kLineHeight = 270;
constexpr int kWorkTop = kBand + 240;
constexpr int kRowsTop = kWorkTop + 360;
constexpr int kButtonWidth = 1000;
constexpr int kButtonHeight = 345;
// Measured up from the bottom edge: 1950 - 345 - 300 = 1305.
constexpr int kButtonTop = kHeight - kButtonHeight - 300;

}  // namespace

frmImportProgress::frmImportProgress(const Services& services, const QString& title, QWidget* parent)
    : PlacedDialog(parent)
{
    setObjectName(QStringLiteral("frmImportProgress"));
    setWindowTitle(title);
    setFont(QFont(QStringLiteral("Tahoma"), 9));
    setWindowModality(Qt::ApplicationModal);
    SetupDialogWindow(this, kWidth, kHeight);
    DialogTitleLabel(this)->setText(title);
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    // The flag is set before the window is shown, because Qt hides a visible window whose flags
    // change. Without a topCheck the window stays an ordinary one.
    if (services.topCheck && services.topCheck->MainWindowTopTicked())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_work = qvui::NewLabel(this, "lblWork", QString(), QRect(kTextLeft, kWorkTop, kTextWidth, kLineHeight));
    m_rows = qvui::NewLabel(this, "lblRows", RowsText(0), QRect(kTextLeft, kRowsTop, kTextWidth, kLineHeight));
    m_cancel = qvui::NewButton(this, "btnCancel", QStringLiteral("取消"),
                               QRect(kWidth - kTextLeft - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
    connect(m_cancel, &XPCmdButton::Click, this, &QDialog::reject);
}

QString frmImportProgress::RowsText(qint64 rows)
{
    return QStringLiteral("已读取%1行").arg(rows);
}

QString frmImportProgress::SavingText()
{
    return QStringLiteral("数据保存中...");
}

void frmImportProgress::BeginSaving()
{
    SetWork(SavingText());
    m_cancel->setEnabled(false);
    SetDialogCloseEnabled(this, false);
}

void frmImportProgress::SetWork(const QString& text)
{
    m_work->setText(text);
}

void frmImportProgress::SetRows(qint64 rows)
{
    m_rows->setText(RowsText(rows));
}
