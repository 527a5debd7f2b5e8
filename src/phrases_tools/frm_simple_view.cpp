#include "phrases_tools/frm_simple_view.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/twips.h"
#include "app/typed_settings.h"
#include "browse/selection.h"
#include "controls/xp_cmd_button.h"
#include "ui/common/combo_database.h"
#include "ui/common/twips_controls.h"

namespace {

// Places in twips: the frame on the window, the fields in the frame.
constexpr QRect kFrame1(120, 480, 5080, 2460);
constexpr QRect kLabel2(120, 240, 600, 255);
constexpr QRect kTxtContent(720, 200, 4200, 1560);
// On the drop-down's row, its height: the text stands level with the drop-down's.
constexpr QRect kLblGoods(120, 1890, 600, 315);
constexpr QRect kCbType(720, 1890, 2400, 315);
constexpr QRect kBtnCopy(3960, 3090, 1200, 330);

}  // namespace

frmSimpleView::frmSimpleView(const Services& services, QWidget* parent)
    : DataWindow(services, QStringLiteral("frmSimpleView"), parent)
{
    using qvui::NewButton;
    using qvui::NewLabel;
    using qvui::Placed;
    m_Frame1 = Placed(new QFrame(this), "Frame1", kFrame1);

    m_Label2 = NewLabel(m_Frame1, "Label2", QStringLiteral("内容："), kLabel2);
    m_txtContent = Placed(new QPlainTextEdit(m_Frame1), "txtContent", kTxtContent);
    m_txtContent->setReadOnly(true);
    m_txtContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_lblGoods = NewLabel(m_Frame1, "lblGoods", QStringLiteral("分类："), kLblGoods);
    m_cbType = qvui::NewComboBox(m_Frame1, "cbType", kCbType);
    // It shows the phrase's category; the user cannot change it.
    m_cbType->setEnabled(false);

    m_btnCopy = NewButton(this, "btnCopy", QStringLiteral("复制"), kBtnCopy);
    OnClick(m_btnCopy, [this] { btnCopy_Click(); });
}

QWidget* frmSimpleView::MainTextBox()
{
    return m_txtContent;
}

void frmSimpleView::LoadOwn()
{
    FillComboShared(QStringLiteral("请选择分类"), QStringLiteral("name"), QStringLiteral("simpletype"), m_cbType,
                    services().config->Order());
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return;
    // The text is the selected row's text as the main window holds it.
    if (sel->g_PanelItemOpenFrom == OpenFrom::Own)
        m_txtContent->setPlainText(sel->txtLv2Caption.trimmed());
    else if (sel->g_PanelItemOpenFrom == OpenFrom::Query)
        m_txtContent->setPlainText(sel->txtLvCaption.trimmed());
    if (const std::optional<qint64> id = ItemId())
        SelectComboByIdShared(*id, QStringLiteral("typename"), QStringLiteral("v_simple"), m_cbType);
}

void frmSimpleView::btnCopy_Click()
{
    const QString text = m_txtContent->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    CopyTextAndClose(text, QStringLiteral("复制成功!"));
}
