/*
 * Shows the About window and the notice of a new version. Both work from CurrentUpdateOffer: at
 * the start CheckForUpdate decides whether the notice appears, and later the About window's check
 * button either shows an answer text or opens the notice. Labels serve as buttons through event
 * filters that share LabelClickOf. While the About window lives, the wheel service is removed and
 * run->subWindowOpen is set; Unload puts both back.
 */
#include "settings/frm_about.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app/globals.h"
#include "app/messages.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/twips.h"
#include "chat/shell_open.h"
#include "controls/dialog_frame.h"
#include "platform/desktop.h"
#include "ui/common/message_boxes.h"
#include "ui/common/services.h"
#include "ui/main/jc_button.h"

namespace {

// The maker as the About window names it, and its contacts.
const char* const kMakerName = "Oskavel";
const char* const kMakerQQ = "oskavel_kf";
const char* const kMakerWeiXin = "oskavel_wx";

constexpr uint32_t kLabelColor = 0x404040;
constexpr uint32_t kHoverColor = 0x56DFA;

// Red is in the lowest byte and blue in the third, the reverse of the usual RRGGBB. So kHoverColor
// 0x56DFA gives red 0xFA = 250, green 0x6D = 109, blue 0x05 = 5, an orange; 0xC0 alone is a dark
// red.
QColor Bgr(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void Place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, uint32_t color = kLabelColor)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Keeps Qt from detecting markup in the text and rendering it as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Bgr(color));
    label->setPalette(pal);
    return label;
}

// The green buttons of these windows.
JcButton* GreenButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new JcButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setBackColor(0xC0FFC0);
    b->setForeColor(0x404040);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

bool IsLeft(QEvent* event, QEvent::Type type)
{
    return event->type() == type && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// A click on a label: the press is taken by the label (a label passes presses on to its window,
// which would then get the release), the release inside the label is the click.
enum class LabelClick {
    None,
    Pressed,
    Clicked,
};
LabelClick LabelClickOf(QWidget* label, QEvent* event)
{
    if (IsLeft(event, QEvent::MouseButtonPress))
        return LabelClick::Pressed;
    // The position is relative to the label, as rect() is. A release after dragging off the label
    // gives None, so the user can still back out of a click.
    if (IsLeft(event, QEvent::MouseButtonRelease) &&
        label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return LabelClick::Clicked;
    return LabelClick::None;
}

}  // namespace

UpdateOffer CurrentUpdateOffer()
{
    // The fields are filled by position: flag, newest version, current version. The globals are
    // read at each call, so a later check sees their present values.
    return {g_UpdateFlag, g_NewestVersion, g_CurrentVersion};
}

// ---- frmUpdate ----

frmUpdate::frmUpdate(const Services& services) : PlacedDialog(nullptr), m_services(services)
{
    setObjectName(QStringLiteral("frmUpdate"));
    SetupDialogWindow(this, 4780, 2310);
    m_title = DialogTitleLabel(this);
    const QString title = QStringLiteral("发现新版本 V") + g_NewestVersion;
    setWindowTitle(title);
    if (m_title)
        m_title->setText(title);

    m_update = GreenButton(this, "btnUpdate", QStringLiteral("现在更新"));
    // The left of 0 is provisional: the centring below puts a 1500 wide button in a 4780 wide
    // window at (4780 - 1500) / 2 = 1640 twips, apart from rounding to pixels.
    Place(m_update, 0, 900, 1500, 420);
    m_noUpdate = Label(this, "lblNoUpdate", QStringLiteral("暂不更新"));
    m_noUpdate->setCursor(Qt::PointingHandCursor);
    // Must come before the centring, which uses the width the label gets from its text here.
    m_noUpdate->adjustSize();
    m_noUpdate->move(0, TwipsToPixels(1560));
    // Both centred across the window.
    m_update->move((width() - m_update->width()) / 2, m_update->y());
    m_noUpdate->move((width() - m_noUpdate->width()) / 2, m_noUpdate->y());

    // Without tracking, Qt reports moves only while a button is held, and the hover colour would
    // not follow the plain pointer.
    setMouseTracking(true);
    m_noUpdate->setMouseTracking(true);
    m_noUpdate->installEventFilter(this);
    connect(m_update, &JcButton::clicked, this, Guarded(this, &frmUpdate::btnUpdate_Click));
}

void frmUpdate::btnUpdate_Click()
{
    if (m_services.desktop && m_services.messages)
        OpenWebAddress(*m_services.desktop, *m_services.messages, g_HomePageUrl);
    // The notice closes whether or not the address could be opened.
    close();
}

void frmUpdate::setNoUpdateHighlighted(bool on)
{
    // Remembered so that the Leave and window-move handlers repaint only when the label is
    // highlighted.
    m_noUpdateMarked = on;
    QPalette pal = m_noUpdate->palette();
    pal.setColor(QPalette::WindowText, Bgr(on ? kHoverColor : kLabelColor));
    m_noUpdate->setPalette(pal);
}

// Exceptions must not pass into Qt's event loop, so they are reported here; the false returned
// then lets the event go on to the label.
bool frmUpdate::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched == m_noUpdate) {
        // Hover events only change the colour and then go on to the base class; presses and clicks
        // are consumed below.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            setNoUpdateHighlighted(true);
        else if (event->type() == QEvent::Leave && m_noUpdateMarked)
            setNoUpdateHighlighted(false);
        else if (const LabelClick click = LabelClickOf(m_noUpdate, event); click != LabelClick::None) {
            if (click == LabelClick::Clicked)
                close();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

void frmUpdate::mouseMoveEvent(QMouseEvent* event)
try {
    // A move that reaches the window itself means the pointer is off the label, so this clears the
    // highlight even if no Leave was seen.
    if (m_noUpdateMarked)
        setNoUpdateHighlighted(false);
    QDialog::mouseMoveEvent(event);
} catch (...) {
    ReportAtEdge();
}

// ---- frmAbout ----

frmAbout::frmAbout(const Services& services, QWidget* owner) : PlacedDialog(owner), m_services(services)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于软件"));
    SetupDialogWindow(this, 4500, 2610);
    if (QLabel* title = DialogTitleLabel(this))
        title->setText(QStringLiteral("关于软件"));

    Place(Label(this, "lblMessage", QStringLiteral("软件开发：")), 600, 660, 1100, 255);
    Place(Label(this, "lblName", QString::fromLatin1(kMakerName)), 1700, 660, 2400, 255);
    Place(Label(this, "Label1", QStringLiteral("联系QQ：")), 600, 990, 1100, 255);
    m_qq = Label(this, "lblQQ", QString::fromLatin1(kMakerQQ));
    Place(m_qq, 1700, 990, 2400, 255);
    Place(Label(this, "Label2", QStringLiteral("微信：")), 600, 1320, 1100, 255);
    m_weiXin = Label(this, "lblWeiXin", QString::fromLatin1(kMakerWeiXin));
    Place(m_weiXin, 1700, 1320, 2400, 255);
    Place(Label(this, "Label3", QStringLiteral("点击标签可复制"), 0xC0), 600, 1650, 1800, 255);
    m_ver = Label(this, "lblVer", QString());
    Place(m_ver, 2500, 1650, 1800, 255);
    // Only these two labels react to clicks; eventFilter tests for the same two, so another
    // copyable label must be added in both places.
    for (QLabel* contact : {m_qq, m_weiXin}) {
        contact->setCursor(Qt::PointingHandCursor);
        contact->installEventFilter(this);
    }
    m_check = GreenButton(this, "btnCheckUpdate", QStringLiteral("检测更新"));
    Place(m_check, 900, 2010, 1200, 390);
    m_cancel = GreenButton(this, "btnCancel", QStringLiteral("取消"));
    Place(m_cancel, 2400, 2010, 1200, 390);
    connect(m_check, &JcButton::clicked, this, Guarded(this, &frmAbout::btnCheckUpdate_Click));
    connect(m_cancel, &JcButton::clicked, this, &QDialog::reject);
    // Restores the shared state as soon as the dialog finishes, even if the object lives on; the
    // destructor covers a window destroyed without finishing.
    connect(this, &QDialog::finished, this, Guarded([this] { Unload(); }));

    // Load.
    if (m_services.wheel)
        m_services.wheel->Remove();
    // Qt hides a visible window when its flags change, so this is done before the window is shown.
    if (m_services.topCheck && m_services.topCheck->MainWindowTopTicked())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_ver->setText(QStringLiteral("版本：") + g_CurrentVersion);
    if (m_services.run)
        m_services.run->subWindowOpen = true;
}

frmAbout::~frmAbout()
{
    Unload();
}

void frmAbout::Unload()
{
    // Normally reached twice, from finished and from the destructor. Without this the second call
    // would install the wheel again and could clear subWindowOpen after another window had set it.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_services.wheel)
        m_services.wheel->Install();
    if (m_services.run)
        m_services.run->subWindowOpen = false;
}

void frmAbout::btnCheckUpdate_Click()
{
    const UpdateAnswer answer = CheckUpdateAnswer(CurrentUpdateOffer());
    if (answer != UpdateAnswer::ShowNotice) {
        if (m_services.messages)
            m_services.messages->Message(UpdateAnswerText(answer));
        return;
    }
    // A set m_noticeOpener takes the place of the modal notice below.
    if (m_noticeOpener) {
        m_noticeOpener();
        return;
    }
    // Lives on the stack and blocks until closed, so it must not carry the delete-on-close
    // attribute that CheckForUpdate sets.
    frmUpdate notice(m_services);
    notice.exec();
}

void frmAbout::CopyLabelText(QLabel* label)
{
    if (!label)
        return;
    if (m_services.desktop)
        m_services.desktop->SetClipboardText(label->text().trimmed());
    if (m_services.messages)
        m_services.messages->Message(QStringLiteral("复制成功!"));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched == m_qq || watched == m_weiXin) {
        auto* label = static_cast<QLabel*>(watched);
        if (const LabelClick click = LabelClickOf(label, event); click != LabelClick::None) {
            if (click == LabelClick::Clicked)
                CopyLabelText(label);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

void ShowAboutWindow(const Services& services, QWidget* owner)
{
    frmAbout about(services, owner);
    about.exec();
}

// Returns null when no notice is due. Otherwise the window is shown without blocking and deletes
// itself when closed, so the caller must neither delete it nor use the pointer after that.
frmUpdate* CheckForUpdate(const Services& services)
{
    if (!UpdateNoticeAtStart(CurrentUpdateOffer()))
        return nullptr;
    auto* notice = new frmUpdate(services);
    notice->setAttribute(Qt::WA_DeleteOnClose, true);
    notice->show();
    return notice;
}
