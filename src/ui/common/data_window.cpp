#include "ui/common/data_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>
#include <QTreeView>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/globals.h"
#include "app/qt_edge.h"
#include "app/run_state.h"
#include "app/messages.h"
#include "app/twips.h"
#include "app/typed_settings.h"
#include "controls/dialog_skin.h"
#include "data/pylib.h"
#include "controls/kind_pictures.h"
#include "controls/xp_cmd_button.h"
#include "data/database.h"
#include "platform/desktop.h"
#include "browse/selection.h"
#include "ui/common/header_hook.h"
#include "ui/common/message_boxes.h"
#include "controls/dialog_frame.h"
#include "ui/common/close_switch.h"
#include "ui/common/control_tweaks.h"
#include "ui/common/window_activation.h"
#include "ui/common/window_placement.h"

namespace {

const qvdw::DataWindowDescriptor& DescriptorOf(const QString& name)
{
    const qvdw::DataWindowDescriptor* d = qvdw::FindDataWindow(name);
    if (!d)
        throw std::invalid_argument("not a data window: " + name.toStdString());
    return *d;
}

// The caret goes to the end of the main text box, where typing goes on. A line longer than its
// box keeps its start in view instead: a QLineEdit scrolls to its caret, so the caret at the end
// would show the text's last characters and cut the first visible glyph.
void CaretToEnd(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setCursorPosition(ShowsWholeText(line) ? int(line->text().size()) : 0);
    else if (auto* text = qobject_cast<QTextEdit*>(box))
        text->moveCursor(QTextCursor::End);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->moveCursor(QTextCursor::End);
}

// A text box the program fills shows its text from the start, as a box the user has not touched
// yet does: QLineEdit::setText leaves the caret, and with it the view, at the end of the text. A
// change the user types (textEdited comes just before its textChanged) and a box the user is in
// keep their caret.
void ShowFilledTextsFromStart(QWidget* window)
{
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        auto typed = std::make_shared<bool>(false);
        QObject::connect(edit, &QLineEdit::textEdited, edit, Guarded([typed] { *typed = true; }));
        QObject::connect(edit, &QLineEdit::textChanged, edit, Guarded([edit, typed] {
            if (!std::exchange(*typed, false) && !edit->hasFocus())
                edit->setCursorPosition(0);
        }));
    }
}

}  // namespace

QPointer<DataWindow> DataWindow::s_barWindow;

DataWindow::DataWindow(const Services& services, const QString& name, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), m_services(services), m_d(DescriptorOf(name))
{
    setObjectName(m_d.name);
    setWindowTitle(m_d.caption);
    // A data window closing never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The frame's elements (imgLogo, lblTitle, imgClose) exist from the start: a manager shows
    // its logo before it is set up.
    DialogFrame::Attach(this);
    if (QLabel* title = lblTitle())
        title->setText(m_d.title);
}

DataWindow::~DataWindow()
{
    // However the window ends, the state it changed at Load is given back. (The member's own
    // UnloadOwn has gone with the member by now: members that need it close before they go.)
    Unload();
}

QLabel* DataWindow::imgLogo() const
{
    return findChild<QLabel*>(QStringLiteral("imgLogo"));
}

QLabel* DataWindow::lblTitle() const
{
    return DialogTitleLabel(const_cast<DataWindow*>(this));
}

BrowseSelection* DataWindow::MainSelection() const
{
    return Host() ? Host()->MainSelection() : nullptr;
}

void DataWindow::Message(const QString& text)
{
    if (m_services.messages)
        m_services.messages->Message(text);
    else
        ShowProgramMessage(text);
}

bool DataWindow::Confirm(const QString& question)
{
    const QString answer = m_services.messages ? m_services.messages->Confirm(question) : AskConfirmation(question);
    return answer == QLatin1String("yes");
}

// ---- Load ----

void DataWindow::Load()
{
    if (m_loaded || GiveWayToOpenBarWindow())
        return;
    m_loaded = true;
    m_loading = true;
    m_loadFailed = false;
    m_mode = qvdw::Mode::Normal;
    ShowFilledTextsFromStart(this);
    if (m_d.IsManager())
        LoadManager();
    else if (m_d.HasBarMode())
        LoadBarEdit();
    else
        LoadDialog();
    m_loading = false;
    if (auto* cancel = findChild<XPCmdButton*>(QStringLiteral("btnCancel")))
        connect(cancel, &XPCmdButton::Click, this, &QWidget::close, Qt::UniqueConnection);
    // Bar mode is modeless: the main window and the bar are disabled or left as the descriptor
    // says, and the tracker may hide and show the window.
    setWindowModality(m_mode == qvdw::Mode::Bar ? Qt::NonModal : Qt::ApplicationModal);
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
        return;
    }
    show();
    if (m_mode == qvdw::Mode::Bar)
        raise();
}

bool DataWindow::GiveWayToOpenBarWindow()
{
    if (m_services.run->bottomEditForm == 0 || !m_d.HasBarMode() ||
        qvdw::DataWindowMode(m_d, SourceValue()) != qvdw::Mode::Bar)
        return false;
    if (DataWindow* open = s_barWindow) {
        open->raise();
        if (m_services.desktop)
            m_services.desktop->ActivateWindow(qv::WindowId(open->winId()));
        else
            open->activateWindow();
    }
    return true;
}

void DataWindow::Open()
{
    Load();
    if (!m_loaded)
        return;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

void DataWindow::LoadManager()
{
    ShowLogo();
    if (m_services.wheel)
        m_services.wheel->Remove();
    DataWindowHost* host = Host();
    QWidget* main = host ? host->MainWindow() : nullptr;
    const int mainHeight = host ? host->MainHeightTwips() : 0;
    const int height = qvdw::ManagerHeightTwips(m_d, mainHeight, g_OsVersion);
    // Placed while it still has its laid-out width (designWidthTwips); sized only afterwards.
    resize(TwipsToPixels(m_d.designWidthTwips), TwipsToPixels(height));
    if (main)
        PlaceBesideForm(main, this);
    SetupDialogWindow(this, m_d.widthTwips, height);
    if (m_d.marginA > 0) {
        if (QWidget* frame = findChild<QWidget*>(QStringLiteral("frameQuery"))) {
            frame->resize(frame->width(), TwipsToPixels(height - m_d.marginA));
            if (QWidget* list = findChild<QWidget*>(QStringLiteral("ListView1")))
                list->resize(list->width(), TwipsToPixels(height - m_d.marginA - m_d.marginB));
        }
    }
    TopmostStep(false);
    if (auto* list = findChild<QTreeView*>(QStringLiteral("ListView1")))
        HookListViewHeader(list);
    // A manager whose load failed (its file locked past the wait, say) would open with an empty
    // list or empty category boxes, which read as an empty database, until it is opened again: it
    // reports the error and stays closed.
    if (!RunGuarded([this] { LoadOwn(); }, qvdw::Handler::Other) || m_loadFailed)
        m_closeRequested = true;
    FinishNormalLoad();
}

void DataWindow::LoadDialog()
{
    SetupDialogWindow(this, m_d.widthTwips, m_d.heightTwips);
    ShowLogo();
    if (m_services.wheel)
        m_services.wheel->Remove();
    if (QWidget* main = Host() ? Host()->MainWindow() : nullptr)
        PlaceBesideForm(main, this);
    TopmostStep(false);
    ReadKey(SourceValue());
    RunGuarded([this] { LoadOwn(); }, qvdw::Handler::Other);
    CaretToEnd(MainTextBox());
    FinishNormalLoad();
}

void DataWindow::LoadBarEdit()
{
    SetupDialogWindow(this, m_d.widthTwips, m_d.heightTwips);
    ShowLogo();
    if (m_services.wheel)
        m_services.wheel->Remove();
    const OpenFrom source = SourceValue();
    m_mode = qvdw::DataWindowMode(m_d, source);
    ReadKey(source);
    if (m_mode == qvdw::Mode::Bar && m_d.barHeightTwips > 0) {
        resize(width(), TwipsToPixels(m_d.barHeightTwips));
        PaintSkinFrame(this, qvskin::DialogSkinPicture());
        LayoutForBar();
    }
    RunGuarded([this] { LoadOwn(); }, qvdw::Handler::Other);
    CaretToEnd(MainTextBox());

    const QString caption = qvdw::CaptionFor(m_d, m_mode);
    setWindowTitle(caption);
    if (m_d.barRetitles)
        if (QLabel* title = lblTitle())
            title->setText(caption);
    if (m_mode == qvdw::Mode::Normal) {
        if (QWidget* main = Host() ? Host()->MainWindow() : nullptr)
            PlaceBesideForm(main, this);
        TopmostStep(false);
        FinishNormalLoad();
        return;
    }
    QWidget* bar = Host() ? Host()->Bar() : nullptr;
    if (bar)
        PlaceAboveForm(bar, this);
    TopmostStep(true);
    m_services.run->bottomEditForm = m_d.barEditForm;
    s_barWindow = this;
    if (m_services.tracker)
        m_services.tracker->RegisterBottomEditForm(m_d.barEditForm, this);
    if (m_d.barDisablesMainAndBar) {
        m_disabledMain = Host() ? Host()->MainWindow() : nullptr;
        m_disabledBar = bar;
        if (m_disabledMain)
            m_disabledMain->setEnabled(false);
        if (m_disabledBar)
            m_disabledBar->setEnabled(false);
    }
}

void DataWindow::FinishNormalLoad()
{
    m_services.run->subWindowOpen = true;
    if (m_d.keepLittleSelection)
        m_services.run->keepLittleSelection = *m_d.keepLittleSelection;
}

void DataWindow::ShowLogo()
{
    if (QLabel* logo = imgLogo()) {
        logo->setPixmap(qvskin::KindPicture(m_d.logo, 16));
        logo->resize(16, 16);
        logo->setProperty("kindPicture", m_d.logo);
    }
}

void DataWindow::TopmostStep(bool always)
{
    if (!always) {
        if (!m_d.topmostWhenChecked || !m_services.topCheck || !m_services.topCheck->MainWindowTopTicked())
            return;
    }
    SetTopmost(true);
}

void DataWindow::SetTopmost(bool above)
{
    m_above = above;
    if (m_services.desktop)
        m_services.desktop->SetWindowAbove(qv::WindowId(winId()), above);
}

void DataWindow::showEvent(QShowEvent* event)
try {
    QWidget::showEvent(event);
    // The window manager forgets the state of a window that was hidden (withdrawn): give it
    // again before the window is mapped anew.
    if (m_above && !event->spontaneous() && m_shownOnce && m_services.desktop)
        m_services.desktop->SetWindowAbove(qv::WindowId(winId()), true);
    // Hidden while active and shown again at once (the chat window minimised and restored), the
    // focus may come back before the program has heard that it left.
    if (!event->spontaneous() && m_shownOnce)
        KeepActivationOnShow(this);
    m_shownOnce = true;
} catch (...) {
    ReportAtEdge();
}

OpenFrom DataWindow::SourceValue() const
{
    const BrowseSelection* sel = MainSelection();
    if (!sel)
        return OpenFrom::None;
    switch (m_d.keySource) {
    case qvdw::KeySource::TreeItemOpenFrom: return sel->g_TreeItemOpenFrom;
    case qvdw::KeySource::PanelItemOpenFrom: return sel->g_PanelItemOpenFrom;
    case qvdw::KeySource::None: break;
    }
    return OpenFrom::None;
}

void DataWindow::ReadKey(OpenFrom source)
{
    m_key.clear();
    const qvdw::KeyField field = qvdw::ResolveKeyField(m_d, source);
    const BrowseSelection* sel = MainSelection();
    QString value;
    switch (field) {
    case qvdw::KeyField::None: break;
    case qvdw::KeyField::MainTxtKey: value = sel ? sel->txtKey : QString(); break;
    case qvdw::KeyField::MainTxtLvid: value = sel ? sel->txtLvid : QString(); break;
    case qvdw::KeyField::MainTxtLv2id: value = sel ? sel->txtLv2id : QString(); break;
    case qvdw::KeyField::MainTxtLvToolid: value = sel ? sel->txtLvToolid : QString(); break;
    case qvdw::KeyField::MainTxtLvFileid: value = sel ? sel->txtLvFileid : QString(); break;
    case qvdw::KeyField::MainTxtPersonalId: value = sel ? sel->txtPersonalId : QString(); break;
    case qvdw::KeyField::BarTxtLvid:
        if (const BarSelection* bar = Host() ? Host()->BarFields() : nullptr)
            value = bar->txtLvid;
        break;
    }
    m_key = value.trimmed();
}

// ---- Unload ----

void DataWindow::closeEvent(QCloseEvent* event)
try {
    if (m_loading) {
        // A member's own Load asked to close: the family finishes its steps first.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (m_loaded)
        RunGuarded([this] { UnloadOwn(); }, qvdw::Handler::Other);
    Unload();
    if (m_loop)
        m_loop->quit();
} catch (...) {
    ReportAtEdge();
}

void DataWindow::Unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    if (m_services.wheel)
        m_services.wheel->Install();
    if (m_d.IsManager())
        if (auto* list = findChild<QTreeView*>(QStringLiteral("ListView1")))
            UnhookListViewHeader(list);
    if (m_mode == qvdw::Mode::Bar) {
        m_services.run->bottomEditForm = 0;
        if (s_barWindow == this)
            s_barWindow = nullptr;
        if (m_services.tracker)
            m_services.tracker->RegisterBottomEditForm(m_d.barEditForm, nullptr);
        if (m_disabledMain)
            m_disabledMain->setEnabled(true);
        if (m_disabledBar)
            m_disabledBar->setEnabled(true);
        m_disabledMain = nullptr;
        m_disabledBar = nullptr;
    } else {
        m_services.run->subWindowOpen = false;
    }
}

// ---- handlers ----

bool DataWindow::RunGuarded(const std::function<void()>& fn, qvdw::Handler handler)
{
    bool categoryGone = false;
    QString goneText;
    const bool ran = RunReportingErrors(
        [&] {
            try {
                fn();
            } catch (const NumberedError& e) {
                categoryGone = e.number() == kDbErrorCategoryGone;
                if (categoryGone)
                    goneText = e.description();
                throw;
            }
        },
        // A category deleted meanwhile is a fact for the user, not a fault: its sentence alone,
        // without the number the layer tells it by.
        [&](const QString& text) { Message(categoryGone ? goneText : text); }, qvdw::ErrorLabel(m_d, handler));
    // A save into a category deleted meanwhile: the boxes show the categories there are now.
    if (categoryGone && m_categoryRefill)
        RunGuarded(m_categoryRefill, qvdw::Handler::Other);
    return ran;
}

void DataWindow::LoadFailed()
{
    m_loadFailed = m_loadFailed || m_loading;
}

void DataWindow::OnClick(XPCmdButton* button, std::function<void()> handler, qvdw::Handler kind)
{
    connect(button, &XPCmdButton::Click, this, Guarded([this, handler = std::move(handler), kind] { RunGuarded(handler, kind); }));
}

void DataWindow::FinishAdd()
{
    if (qvdw::ShowAddSuccess(m_d, services().config->AddEditSuccessSaid()))
        Message(qvdw::AddSuccessText());
    if (!m_d.IsManager() && services().config->NewWindowClosesAfterAdd())
        close();
    else
        ClearForNext();
}

void DataWindow::FinishEdit()
{
    if (qvdw::ShowEditSuccess(m_d, services().config->AddEditSuccessSaid()))
        Message(qvdw::EditSuccessText());
    if (!m_d.IsManager())
        close();
}

void DataWindow::CopyTextAndClose(const QString& text, const QString& message)
{
    if (m_services.desktop)
        m_services.desktop->SetClipboardText(text);
    Message(message);
    close();
}

void DataWindow::EnableButtons(bool enabled)
{
    for (const QString& name : m_d.busyButtons)
        if (QWidget* button = findChild<QWidget*>(name))
            button->setEnabled(enabled);
    if (enabled)
        EnableCloseMenu(this);
    else
        DisableCloseMenu(this);
}

bool DataWindow::RunBusy(const std::function<void()>& fn, qvdw::Handler handler)
{
    // A button with the keyboard hands it on when it goes grey: it takes it back afterwards, unless
    // the keyboard went elsewhere meanwhile.
    const QPointer<QWidget> before = focusWidget();
    EnableButtons(false);
    const QPointer<QWidget> handedTo = focusWidget();
    // Shows the greyed buttons now, without handling any input meanwhile.
    repaint();
    const bool ok = RunGuarded(fn, handler);
    EnableButtons(true);
    // A close asked for meanwhile (the window manager's close button) was held back, not dropped:
    // the window closes now, without the steps that would follow the work (a check's box, a
    // success note).
    if (TakeRefusedClose(this)) {
        close();
        return false;
    }
    if (before && before != handedTo && focusWidget() == handedTo && before->isEnabled())
        before->setFocus();
    return ok;
}

const clsPYLib& DataWindow::Pinyin() const
{
    return PinyinOrEmpty(m_services.pinyin);
}
