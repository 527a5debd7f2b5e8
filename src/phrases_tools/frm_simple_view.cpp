#include "phrases_tools/frm_simple_view.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/twips.h"
#include "controls/xp_cmd_button.h"
#include "platform/desktop.h"
#include "ui/browse/selection.h"
#include "ui/common/combo_database.h"

namespace {

// Places in twips: the frame on the window, the fields in the frame.
constexpr QRect kFrame1(120, 480, 5080, 2460);
constexpr QRect kLabel2(120, 240, 600, 255);
constexpr QRect kTxtContent(720, 200, 4200, 1560);
constexpr QRect kLblGoods(120, 1950, 600, 255);
constexpr QRect kCbType(720, 1890, 2400, 315);
constexpr QRect kBtnCopy(3960, 3090, 1200, 330);

}  // namespace

frmSimpleView::frmSimpleView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmSimpleView"), parent)
{
    m_Frame1 = new QFrame(this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    m_Frame1->setGeometry(TwipsRectToPixels(kFrame1));

    m_Label2 = new QLabel(QStringLiteral("内容："), m_Frame1);
    m_Label2->setObjectName(QStringLiteral("Label2"));
    m_Label2->setGeometry(TwipsRectToPixels(kLabel2));
    m_txtContent = new QPlainTextEdit(m_Frame1);
    m_txtContent->setObjectName(QStringLiteral("txtContent"));
    m_txtContent->setReadOnly(true);
    m_txtContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtContent->setGeometry(TwipsRectToPixels(kTxtContent));

    m_lblGoods = new QLabel(QStringLiteral("分类："), m_Frame1);
    m_lblGoods->setObjectName(QStringLiteral("lblGoods"));
    m_lblGoods->setGeometry(TwipsRectToPixels(kLblGoods));
    m_cbType = new QComboBox(m_Frame1);
    m_cbType->setObjectName(QStringLiteral("cbType"));
    m_cbType->setGeometry(TwipsRectToPixels(kCbType));
    // It shows the phrase's category; the user cannot change it.
    m_cbType->setEnabled(false);

    m_btnCopy = new XPCmdButton(QStringLiteral("btnCopy"), this);
    m_btnCopy->setCaption(QStringLiteral("复制"));
    m_btnCopy->setGeometry(TwipsRectToPixels(kBtnCopy));
    connect(m_btnCopy, &XPCmdButton::Click, this, [this] { RunGuarded([this] { btnCopy_Click(); }); });
}

QWidget* frmSimpleView::MainTextBox()
{
    return m_txtContent;
}

void frmSimpleView::LoadOwn()
{
    FillComboShared(QStringLiteral("请选择分类"), QStringLiteral("name"), QStringLiteral("simpletype"), m_cbType);
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return;
    // The text is the selected row's text as the main window holds it.
    if (sel->g_PanelItemOpenFrom == QLatin1String("1"))
        m_txtContent->setPlainText(sel->txtLv2Caption.trimmed());
    else if (sel->g_PanelItemOpenFrom == QLatin1String("2"))
        m_txtContent->setPlainText(sel->txtLvCaption.trimmed());
    bool ok = false;
    const qint64 id = Id().toLongLong(&ok);
    if (ok)
        SelectComboByIdShared(id, QStringLiteral("typename"), QStringLiteral("v_simple"), m_cbType);
}

void frmSimpleView::btnCopy_Click()
{
    const QString text = m_txtContent->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    if (services().desktop)
        services().desktop->SetClipboardText(text);
    Message(QStringLiteral("复制成功!"));
    close();
}
