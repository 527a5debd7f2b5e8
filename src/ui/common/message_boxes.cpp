#include "ui/common/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QtMath>

#include "app/file_utils.h"
#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/messages.h"
#include "app/paths.h"
#include "app/typed_settings.h"
#include "app/twips.h"
#include "controls/dialog_frame.h"
#include "controls/dialog_skin.h"
#include "controls/xp_check_box.h"
#include "controls/xp_cmd_button.h"

QString g_ConfirmTitle;

namespace {

// A skinned command button of the boxes, named and captioned as in their design.
XPCmdButton* BoxButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new XPCmdButton(QString::fromLatin1(name), parent);
    b->setCaption(caption);
    return b;
}

// The boxes' font, for the window and for the message alike. The faces the box layout was
// measured with (Tahoma for the window, SimSun for the message) are not on this system and fall back to faces whose
// line heights differ; both stand in with the CJK face the program installs, whose 9-point line
// keeps the box arithmetic (one line under 420 twips, two lines at or over it). The message is
// measured in the font it is drawn in, so the label always holds its text.
QFont BoxFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(9);
    return f;
}

// Every label of a box shows its text as it is: a folder or file name in a message never turns
// into markup.
void PlainTextLabels(QDialog* box)
{
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

QString DisplayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void Place(QWidget* w, const QRect& twips)
{
    w->setGeometry(TwipsRectToPixels(twips));
}

int ClampTwips(int v)
{
    return qBound(0, v, qvui::kMaxBoxTwips);
}

void PlaySoundIfWanted(const qvui::BoxSupport& support, bool numeric)
{
    if (!support.sound || !support.settings)
        return;
    const QString path = qvui::BoxSoundPath();
    if (qvui::BoxSoundWanted(support.settings->MessageSound(), numeric) && FileExists(path))
        support.sound->play(path);
}

// What both boxes are made of before their buttons: a modal skinned dialog titled "提示" with
// the information icon `imgIcon` and the one-line-per-line message label `lblMessage`.
void BuildBox(QDialog* box, const QString& name, QLabel*& icon, QLabel*& message)
{
    box->setObjectName(name);
    box->setFont(BoxFont());
    box->setWindowTitle(QStringLiteral("提示"));
    box->setModal(true);
    DialogFrame::Attach(box);
    DialogTitleLabel(box)->setText(QStringLiteral("提示"));

    icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(qvskin::DialogInfoIcon());
    icon->setScaledContents(true);

    message = new QLabel(box);
    message->setObjectName(QStringLiteral("lblMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(false);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// The box's text, its long lines broken so that the box is no wider than the work area of its
// screen (a message naming a long path would otherwise run off the screen).
QString TextWithinScreen(const QWidget* box, const QString& text, const QFont& font)
{
    const QScreen* screen = box->screen();
    if (!screen)
        return text;
    return qvui::WrapBoxText(text, font,
                             screen->availableGeometry().width() * kTwipsPerPixel - qvui::kBoxTextMarginTwips);
}

// Sizes and lays out a box for its text and shows the text.
void LayOutBox(QDialog* box, const qvui::BoxLayout& l, QLabel* icon, QLabel* message, QWidget* buttons,
               const QString& text)
{
    SetupDialogWindow(box, l.window.width(), l.window.height());
    Place(icon, l.icon);
    Place(message, l.label);
    Place(buttons, l.buttons);
    message->setText(DisplayText(text));
}

// Keeps a box from being answered by a key the user pressed before it appeared. A key still held
// from answering an earlier box (of this program or of one that just ended) repeats into the window
// that takes the focus next: a box that opens then would close on a repeat before anyone saw it.
// X sends each repeat as a release and a press with the same time; Qt marks only some of them as
// repeats, so a press at the very time of the same key's release counts as one too. Repeats are
// dropped; a fresh press or a click answers.
class HeldKeyFilter : public QObject {
public:
    explicit HeldKeyFilter(QWidget* box) : QObject(box)
    {
        box->installEventFilter(this);
        for (QWidget* child : box->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    try {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key event travels from the focused button up to the box: each sees the same event.
        if (type == QEvent::KeyRelease) {
            m_releasedKey = key->nativeScanCode();
            m_releaseTime = key->timestamp();
            return key->isAutoRepeat();
        }
        return key->isAutoRepeat() ||
               (m_releaseTime != 0 && key->nativeScanCode() == m_releasedKey && key->timestamp() == m_releaseTime);
    } catch (...) {
        ReportAtEdge();
        return {};
    }

private:
    quint32 m_releasedKey = 0;
    quint64 m_releaseTime = 0;  // 0: no release with a time seen yet
};

// Return, Enter and space press the box's button that has the keyboard focus, as they press a push
// button anywhere on the desktop; Return and Enter press 确定 when no button of the box has it.
// True when a button was pressed.
bool PressButtonByKey(QDialog* box, QKeyEvent* e, XPCmdButton* ok)
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((!enter && key != Qt::Key_Space) || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<XPCmdButton*>(box->focusWidget());
    if (!button && enter)
        button = ok;
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    emit button->Click();
    return true;
}

}  // namespace

namespace qvui {

QSize MeasureBoxText(const QString& text, const QFont& font)
{
    // Fractional metrics, rounded up per line: a label lays its lines out at the font's exact
    // line height (14.06 px for a 9-point face is drawn 15 px high), never shorter.
    const QFontMetricsF fm(font);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    qreal widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, fm.horizontalAdvance(line));
    const int lineHeight = qCeil(qMax(fm.height(), fm.lineSpacing()));
    return QSize(qCeil(widest) * kTwipsPerPixel, int(lines.size()) * lineHeight * kTwipsPerPixel);
}

QString WrapBoxText(const QString& text, const QFont& font, int widthTwips)
{
    const QFontMetricsF fm(font);
    auto fits = [&](const QString& line, qsizetype n) {
        return qCeil(fm.horizontalAdvance(line.left(n))) * kTwipsPerPixel <= widthTwips;
    };
    QStringList out;
    bool broken = false;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        while (!fits(line, line.size())) {
            broken = true;
            // The longest start that fits: found by doubling, then halving the gap.
            qsizetype good = 0, bad = 1;
            while (bad < line.size() && fits(line, bad))
                good = bad, bad = qMin(bad * 2, line.size());
            while (bad - good > 1) {
                const qsizetype mid = (good + bad) / 2;
                (fits(line, mid) ? good : bad) = mid;
            }
            qsizetype cut = qMax<qsizetype>(good, 1);
            if (line.at(cut - 1).isHighSurrogate())
                cut = cut > 1 ? cut - 1 : cut + 1;
            const qsizetype separator =
                qMax(line.lastIndexOf(QLatin1Char('/'), cut - 1), line.lastIndexOf(QLatin1Char('\\'), cut - 1));
            if (separator > 0)
                cut = separator + 1;
            out << line.left(cut);
            line.remove(0, cut);
        }
        out << line;
    }
    return broken ? out.join(QLatin1Char('\n')) : text;
}

BoxLayout MessageBoxLayout(QSize text)
{
    BoxLayout l;
    l.window = QSize(ClampTwips(text.width() + kBoxTextMarginTwips), ClampTwips(text.height() + 1530));
    l.label = QRect(1095, 750, text.width() + 300, text.height());
    l.icon = QRect(375, text.height() >= 420 ? l.label.top() + 10 : 610, 480, 480);
    const int buttonWidth = 1215;
    l.buttons = QRect((l.window.width() - buttonWidth) / 2, l.label.top() + text.height() + 190, buttonWidth, 360);
    return l;
}

BoxLayout ConfirmBoxLayout(QSize text)
{
    BoxLayout l;
    l.window = QSize(ClampTwips(text.width() + kBoxTextMarginTwips), ClampTwips(text.height() + 1530));
    l.label = QRect(1140, 700, text.width() + 300, text.height());
    l.icon = QRect(420, text.height() >= 420 ? l.label.top() + 10 : 560, 480, 480);
    const int rowWidth = 2325;
    l.buttons = QRect((l.window.width() - rowWidth) / 2, l.label.top() + text.height() + 200, rowWidth, 360);
    return l;
}

SoundEffectPlayer::SoundEffectPlayer(QString moduleFolder) : m_moduleFolder(std::move(moduleFolder)) {}

SoundEffectPlayer::~SoundEffectPlayer()
{
    delete m_effect.data();
}

void SoundEffectPlayer::play(const QString& wavPath)
{
    if (!qApp)
        return;
    if (!m_module) {
        const QString folder = m_moduleFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_moduleFolder;
        m_module = std::make_unique<OnDemandLibrary>(folder + QStringLiteral("/quorvel-sound.so"));
    }
    const auto make = m_module->resolve<QObject* (*)(QObject*)>("qv_sound_effect_new");
    const auto start = m_module->resolve<void (*)(QObject*, const QString*)>("qv_sound_effect_play");
    if (!make || !start)
        return;
    if (!m_effect)
        m_effect = make(qApp);
    start(m_effect.data(), &wavPath);
}

QString BoxSoundPath()
{
    return JoinProgramPath(ProgramFolder(), QStringLiteral("sound.wav"));
}

bool BoxSoundWanted(Settings::BoxSound sound, bool numeric)
{
    return sound == Settings::BoxSound::Always || (numeric && sound == Settings::BoxSound::NumberedOnly);
}

bool BoxSupport::mainShown() const
{
    return run && run->mainShown;
}

bool BoxSupport::barEditWindowOpen() const
{
    return run && run->bottomEditForm != 0;
}

bool BoxSupport::mainWindowTopTicked() const
{
    return topCheck ? topCheck->MainWindowTopTicked() : MainWindowTopCheck().MainWindowTopTicked();
}

bool MainWindowTopCheck::MainWindowTopTicked() const
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("frmMain"))
            continue;
        QObject* chk = w->findChild<QObject*>(QStringLiteral("chkTop"));
        if (!chk)
            return false;
        if (auto* box = qobject_cast<XPCheckBox*>(chk))
            return box->Value() == 1;
        const QVariant value = chk->property("Value");
        if (value.isValid())
            return value.toInt() == 1;
        if (auto* button = qobject_cast<QAbstractButton*>(chk))
            return button->isChecked();
        return false;
    }
    return false;
}

QWidget* DefaultBoxOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain") && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace qvui

// ---- frmMessage ----

frmMessage::frmMessage(QWidget* owner, const qvui::BoxSupport& support) : PlacedDialog(owner)
{
    BuildBox(this, QStringLiteral("frmMessage"), m_icon, m_message);
    m_message->setFont(BoxFont());

    auto* ok = BoxButton("btnComfirm", QStringLiteral("确定"), this);
    connect(ok, &XPCmdButton::Click, this, &QDialog::accept);
    m_ok = ok;

    PlainTextLabels(this);
    Load(support);
    new HeldKeyFilter(this);
}

void frmMessage::keyPressEvent(QKeyEvent* e)
try {
    if (!PressButtonByKey(this, e, qobject_cast<XPCmdButton*>(m_ok)))
        PlacedDialog::keyPressEvent(e);
} catch (...) {
    ReportAtEdge();
}

void frmMessage::Load(const qvui::BoxSupport& support)
{
    const QString text = TextWithinScreen(this, g_MessageText, m_message->font());
    if (!g_MessageTitle.isEmpty())
        setWindowTitle(g_MessageTitle);
    const qvui::BoxLayout l = qvui::MessageBoxLayout(qvui::MeasureBoxText(text, m_message->font()));
    LayOutBox(this, l, m_icon, m_message, m_ok, text);
    PlaySoundIfWanted(support, false);
    if (support.barEditWindowOpen() || (support.mainShown() && support.mainWindowTopTicked()))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// ---- frmComfirm ----

frmComfirm::frmComfirm(QWidget* owner, const qvui::BoxSupport& support) : PlacedDialog(owner)
{
    BuildBox(this, QStringLiteral("frmComfirm"), m_icon, m_message);

    m_location = new QWidget(this);
    m_location->setObjectName(QStringLiteral("picLocation"));
    QPalette pal = m_location->palette();
    pal.setColor(QPalette::Window, qvskin::DialogBackColor());
    m_location->setPalette(pal);
    m_location->setAutoFillBackground(true);
    m_location->resize(TwipsToPixels(2325), TwipsToPixels(360));

    auto* ok = BoxButton("btnComfirm", QStringLiteral("确定"), m_location);
    Place(ok, QRect(0, 0, 1100, 360));
    connect(ok, &XPCmdButton::Click, this, Guarded([this] {
        m_yes = true;
        accept();
    }));
    m_ok = ok;

    auto* cancel = BoxButton("btnCancel", QStringLiteral("取消"), m_location);
    Place(cancel, QRect(1230, 0, 1095, 360));
    connect(cancel, &XPCmdButton::Click, this, &QDialog::reject);
    m_cancel = cancel;

    PlainTextLabels(this);
    Load(support);
    new HeldKeyFilter(this);
}

void frmComfirm::keyPressEvent(QKeyEvent* e)
try {
    if (!PressButtonByKey(this, e, qobject_cast<XPCmdButton*>(m_ok)))
        PlacedDialog::keyPressEvent(e);
} catch (...) {
    ReportAtEdge();
}

void frmComfirm::Load(const qvui::BoxSupport& support)
{
    const QString text = TextWithinScreen(this, g_ConfirmText, m_message->font());
    if (!g_ConfirmTitle.isEmpty())
        setWindowTitle(g_ConfirmTitle);
    const qvui::BoxLayout l = qvui::ConfirmBoxLayout(qvui::MeasureBoxText(text, m_message->font()));
    LayOutBox(this, l, m_icon, m_message, m_location, text);
    PlaySoundIfWanted(support, true);
    if (support.mainShown() && support.mainWindowTopTicked())
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_run = support.run;
    if (g_ConfirmText == ExitQuestion() && m_run)
        m_run->subWindowOpen = true;
}

frmComfirm::~frmComfirm()
{
    // Destroyed while still open (its owner went away): the question was not confirmed.
    if (isVisible()) {
        g_ConfirmAnswer = QStringLiteral("no");
        if (g_ConfirmText == ExitQuestion() && m_run)
            m_run->subWindowOpen = false;
    }
}

void frmComfirm::done(int result)
try {
    // Only the confirm button answers "yes"; Esc, 取消, the close image and the window
    // manager's close all end here with "no".
    g_ConfirmAnswer = (result == QDialog::Accepted && m_yes) ? QStringLiteral("yes") : QStringLiteral("no");
    m_yes = false;
    if (g_ConfirmText == ExitQuestion() && m_run)
        m_run->subWindowOpen = false;
    QDialog::done(result);
} catch (...) {
    ReportAtEdge();
}

// ---- showing ----

void ShowMessageBox(const qvui::BoxSupport& support, QWidget* owner)
{
    if (!owner)
        owner = qvui::DefaultBoxOwner();
    QPointer<frmMessage> box = new frmMessage(owner, support);
    box->exec();
    delete box.data();
}

QString ShowConfirmBox(const qvui::BoxSupport& support, QWidget* owner)
{
    if (!owner)
        owner = qvui::DefaultBoxOwner();
    QPointer<frmComfirm> box = new frmComfirm(owner, support);
    box->exec();
    delete box.data();
    return g_ConfirmAnswer == QLatin1String("yes") ? QStringLiteral("yes") : QStringLiteral("no");
}

std::unique_ptr<QMessageBox> MakeSystemMessageBox(const QString& text, const QString& caption, SystemIcon icon)
{
    auto box =
        std::make_unique<QMessageBox>(icon == SystemIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                                      caption, QString(), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    new HeldKeyFilter(box.get());
    return box;
}

void ShowSystemMessageBox(const QString& text, const QString& caption, SystemIcon icon)
{
    MakeSystemMessageBox(text, caption, icon)->exec();
}

namespace qvui {

void ProgramMessageBoxes::Message(const QString& text, const QString& title)
{
    g_MessageText = text;
    if (!title.isEmpty())
        g_MessageTitle = title;
    ShowMessageBox(m_support);
}

QString ProgramMessageBoxes::Confirm(const QString& text)
{
    g_ConfirmText = text;
    return ShowConfirmBox(m_support);
}

}  // namespace qvui
