#include "ui/managers/manager_window.h"

#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>
#include <stdexcept>

#include "app/qt_edge.h"
#include "app/typed_settings.h"
#include "controls/kind_pictures.h"
#include "ui/browse/key_moves.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"

// ---- CaptionFrame --------------------------------------------------------------------------------

CaptionFrame::CaptionFrame(QWidget* parent) : QFrame(parent) {}

void CaptionFrame::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    update();
}

void CaptionFrame::paintEvent(QPaintEvent*)
try {
    QStylePainter p(this);
    QStyleOptionGroupBox opt;
    opt.initFrom(this);
    opt.text = m_caption;
    opt.textAlignment = Qt::AlignLeft;
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.subControls = QStyle::SC_GroupBoxFrame;
    if (!m_caption.isEmpty())
        opt.subControls |= QStyle::SC_GroupBoxLabel;
    opt.textColor = palette().color(QPalette::WindowText);
    p.drawComplexControl(QStyle::CC_GroupBox, opt);
} catch (...) {
    ReportAtEdge();
}

// ---- ManagerWindow -------------------------------------------------------------------------------

namespace {

// The button numbers the managers keep for a press.
int ButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

}  // namespace

ManagerWindow::ManagerWindow(const Services& services, const QString& name, const QList<ManagerColumn>& columns,
                             QWidget* parent)
    : DataWindow(services, name, parent)
{
    if (!Descriptor().IsManager())
        throw std::invalid_argument("not a manager window: " + name.toStdString());
    m_frame = new CaptionFrame(this);
    m_frame->setObjectName(QStringLiteral("frameQuery"));
    if (Descriptor().role == qvdw::Role::Manager)
        m_frame->setCaption(QStringLiteral("查询"));
    m_list = CreateManagerList(m_frame, columns, Descriptor().lockedColumns,
                               [icons = m_icons](int index) { return *icons ? (*icons)(index) : QIcon(); });
    for (const ManagerColumn& c : columns)
        m_cellCount = std::max(m_cellCount, c.subItem - 1);
    m_list->viewport()->installEventFilter(this);
    // A row the keys highlight is taken as a click takes it: the name box and the buttons follow
    // the highlight, and 删除 or 编辑 acts on the row highlighted.
    FollowKeyMoves(this, m_list, [this](const QModelIndex& index) { TakeRow(index.row() + 1, 1); });
}

void ManagerWindow::SetListPictures(const QStringList& names)
{
    QList<QIcon> icons;
    for (const QString& name : names)
        icons.append(QIcon(qvskin::KindPicture(name, 16)));
    SetListIcons([icons](int index) { return index >= 1 && index <= icons.size() ? icons.at(index - 1) : QIcon(); });
}

int ManagerWindow::RowCount() const
{
    return m_list->listModel()->rowCount();
}

ManagerRow ManagerWindow::RowAt(int index) const
{
    return ManagerRow::FromListRow(m_list->listModel()->row(index), m_cellCount);
}

std::optional<ManagerRow> ManagerWindow::CurrentRow() const
{
    const int current = m_list->currentRow();
    if (current < 1 || current > RowCount())
        return std::nullopt;
    return RowAt(current);
}

std::optional<ManagerRow> ManagerWindow::RowById(const QString& id) const
{
    const int i = id.isEmpty() ? 0 : m_list->listModel()->indexOfKey(id);
    if (i == 0)
        return std::nullopt;
    return RowAt(i);
}

int ManagerWindow::LoadList(DbKind db, const QString& sql, const QVariantList& params, const ManagerRowReader& reader)
{
    int rows = -1;
    if (!RunGuarded([&] { rows = FillManagerList(m_list->listModel(), db, sql, params, reader); },
                    qvdw::Handler::Other))
        LoadFailed();
    // Also after an error: a failure while the rows were read has emptied the list.
    WriteCount();
    return rows;
}

int ManagerWindow::LoadList(const ManagerListing& listing, ManagerRowFormatMaker format)
{
    int rows = -1;
    // A table of a million rows that the catalogue lacks (changed since it was read) is read, and
    // searched, aside while the window answers (FillManagerList).
    if (!RunGuarded([&] { rows = FillManagerList(m_list->listModel(), listing, format); }, qvdw::Handler::Other))
        LoadFailed();
    WriteCount();
    return rows;
}

void ManagerWindow::AddRow(const ManagerRow& row)
{
    BrowseListModel* model = m_list->listModel();
    const qvdw::NewRowPlace place =
        qvdw::NewRowPosition(Descriptor(), services().config->NewRowsAtEnd(), model->rowCount());
    model->insertRow(place.row + 1, row.ToListRow());
    if (place.scroll)
        m_list->scrollTo(model->index(place.row, 0));
    WriteCount();
}

bool ManagerWindow::UpdateRowById(const QString& id, const ManagerRow& row)
{
    BrowseListModel* model = m_list->listModel();
    const int i = id.isEmpty() ? 0 : model->indexOfKey(id);
    if (i == 0)
        return false;
    model->setRow(i, row.ToListRow());
    return true;
}

bool ManagerWindow::RemoveRowById(const QString& id)
{
    BrowseListModel* model = m_list->listModel();
    const int i = id.isEmpty() ? 0 : model->indexOfKey(id);
    if (i == 0)
        return false;
    model->removeRow(i);
    // A row goes only by a delete, after which nothing is chosen: the list would otherwise move
    // its highlight to the next row while the edit area is empty and "编辑" and "删除" are off.
    DropHighlight();
    WriteCount();
    return true;
}

void ManagerWindow::DropHighlight()
{
    m_list->selectionModel()->clear();
}

void ManagerWindow::SetRowButtons(QWidget* edit, QWidget* del)
{
    m_editButton = edit;
    m_deleteButton = del;
}

void ManagerWindow::NothingLoaded()
{
    m_loadedId = 0;
    for (QWidget* button : {m_editButton, m_deleteButton})
        if (button)
            button->setEnabled(false);
}

void ManagerWindow::RowLoaded(qint64 id, bool deleteAllowed)
{
    m_loadedId = id;
    if (m_editButton)
        m_editButton->setEnabled(true);
    if (m_deleteButton)
        m_deleteButton->setEnabled(deleteAllowed);
}

bool ManagerWindow::EmptyListFocus()
{
    if (RowCount() != 0)
        return false;
    if (QWidget* box = MainTextBox())
        box->setFocus();
    return true;
}

bool ManagerWindow::RowLoadedOrSay(const QString& selectMessage)
{
    if (m_loadedId > 0)
        return true;
    Message(selectMessage);
    return false;
}

bool ManagerWindow::DeleteLoadedRow(const LoadedRowDelete& steps)
{
    if (EmptyListFocus() || !RowLoadedOrSay(steps.selectMessage))
        return false;
    if (steps.allowed && !steps.allowed())
        return false;
    if (!Confirm(steps.question))
        return false;
    const qint64 id = m_loadedId;
    const auto remove = [&] { steps.remove(id); };
    if (!(steps.busy ? RunBusy(remove) : RunGuarded(remove)))
        return false;
    NothingLoaded();
    return true;
}

void ManagerWindow::WriteCount()
{
    const int rows = RowCount();
    // A category manager without the label shows the count in the caption, as the item managers.
    auto* label = Descriptor().role == qvdw::Role::Manager ? nullptr : findChild<QLabel*>(QStringLiteral("LblCount"));
    if (label)
        label->setText(QString::number(rows));
    else
        m_frame->setCaption(ManagerCountCaption(rows));
}

bool ManagerWindow::eventFilter(QObject* watched, QEvent* event)
try {
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            m_MouseButton = ButtonNumber(me->button());
            m_pressedRow = m_list->rowAt(me->position().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease: ListMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
        default: break;
        }
    }
    return DataWindow::eventFilter(watched, event);
} catch (...) {
    ReportAtEdge();
    return {};
}

void ManagerWindow::ListMouseUp(const QPoint& pos)
{
    const int pressed = m_pressedRow;
    m_pressedRow = 0;
    const int row = m_list->rowAt(pos);
    if (row == 0 || row != pressed || row != m_list->currentRow())
        return;
    TakeRow(row, m_MouseButton);
}

void ManagerWindow::TakeRow(int row, int button)
{
    if (row < 1 || row > RowCount() || !qvdw::SelectionGate(Descriptor(), button, RowCount()))
        return;
    // A row of the catalogue reads its description now: a failed read is reported here.
    std::optional<ManagerRow> chosen;
    if (!RunGuarded([&] { chosen = RowAt(row); }, qvdw::Handler::Other))
        return;
    ChooseRow(*chosen);
}

void ManagerWindow::ChooseRow(const ManagerRow& row)
{
    // A search for what was typed before the row was taken is stale: the row's text replaces it.
    m_liveSearch.stop();
    const QScopedValueRollback taking(m_takingRow, true);
    // A handler of the member reads the database: its errors are reported, never passed into the
    // event loop.
    RunGuarded([&] { emit RowChosen(row); }, qvdw::Handler::Other);
}

void ManagerWindow::SetLiveSearch(QLineEdit* box, LiveSearchOn on, std::function<bool()> ticked,
                                  std::function<void()> search)
{
    m_liveSearchTicked = std::move(ticked);
    m_liveSearchRun = std::move(search);
    m_liveSearch.setSingleShot(true);
    m_liveSearch.setInterval(0);
    connect(&m_liveSearch, &QTimer::timeout, this, Guarded([this] {
        if (IsLoaded() && m_liveSearchTicked())
            RunGuarded(m_liveSearchRun, qvdw::Handler::Other);
    }));
    const auto changed = [this] {
        if (!m_takingRow && m_liveSearchTicked())
            m_liveSearch.start();
    };
    if (on == LiveSearchOn::Typing)
        connect(box, &QLineEdit::textEdited, this, Guarded(changed));
    else
        connect(box, &QLineEdit::textChanged, this, Guarded(changed));
}

void ManagerWindow::hideEvent(QHideEvent* event)
try {
    DataWindow::hideEvent(event);
    // The next Load starts without a press.
    if (!event->spontaneous()) {
        m_MouseButton = 0;
        m_pressedRow = 0;
    }
} catch (...) {
    ReportAtEdge();
}
