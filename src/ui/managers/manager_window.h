#pragma once
// ManagerWindow: what every manager window shares beyond the data-window life cycle. It holds the
// list frame frameQuery with ListView1 in it (built from the manager's columns, its locked columns
// from the descriptor), keeps the count where the manager shows it, places a new row by the Sort
// setting and reports a chosen row once, through RowChosen, after the selection gate.
//
//     class frmSimpleType : public ManagerWindow {
//     public:
//         explicit frmSimpleType(const Services& s)
//             : ManagerWindow(s, QStringLiteral("frmSimpleType"), {{"编号", 0, 1}, {"名称", 2410, 2}})
//         {
//             PlaceTwips(frameQuery(), 120, 450, 3000, 6825);   // the member places frame and list
//             ... LblCount, the name box, the buttons ...
//             connect(this, &ManagerWindow::RowChosen, this, [this](const ManagerRow& r) { ... });
//         }
//     protected:
//         void LoadOwn() override { LoadList(DbKind::Shared, sql, {}, ReadCategoryListRow); }
//     };
//
// Count: an item manager writes "查询-N" into frameQuery's caption; a category manager writes N
// into its label "LblCount" (the member creates it; the base finds it by name).
//
// Choosing a row: a press on the list stores its button in m_MouseButton (1 left, 2 right,
// 4 middle); a press selects the row under it whatever the button. When the button is released
// over the row it was pressed on, which is the current row, that is a click: it acts only when
// the selection gate passes (left button and a list with rows) and then takes the row
// (ChooseRow): RowChosen under the window's error boundary. Keyboard moves emit nothing.
//
// Live search: a manager with a search box that searches as its text changes ("查询" ticked) sets
// it up once with SetLiveSearch. Changes that come in a row search once, after the last of them
// (a zero timer). The text a taken row puts into the box searches nothing: a search then would
// refill the list and drop the row just loaded, so "编辑" and "删除" would find no row.
//
//     SetLiveSearch(txtCaption, LiveSearchOn::EveryChange, [this] { return chkQuery->Value() != 0; },
//                   [this] { LoadList(...); NothingLoaded(); });
#include <QFrame>
#include <QList>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "ui/browse/list_model.h"
#include "ui/common/data_window.h"
#include "ui/managers/manager_list.h"
#include "browse/manager_item_list.h"

class BrowseListView;
class QLineEdit;

// A frame with a caption drawn in its top border, as the managers' list frame shows it.
class CaptionFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit CaptionFrame(QWidget* parent = nullptr);
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};

class ManagerWindow : public DataWindow, public ManagerRowList {
    Q_OBJECT
public:
    // `name` must be a manager (item or category) of DataWindowTable().
    ManagerWindow(const Services& services, const QString& name, const QList<ManagerColumn>& columns,
                  QWidget* parent = nullptr);

    // Runs the statement with its bound values on the database and replaces the list's rows with
    // what `reader` makes of the result rows, under the error boundary (Handler::Other); then
    // writes the count. A statement that fails leaves the list as it was. The number of rows, or
    // -1 after an error (which was reported).
    int LoadList(DbKind db, const QString& sql, const QVariantList& params, const ManagerRowReader& reader);
    // The same from the catalogue: the listing's rows in the form `format` makes.
    int LoadList(const ManagerListing& listing, ManagerRowFormatMaker format);

    // A new row: appended when Sort is "1", else first; scrolled into view when appended, or
    // always for the managers that do so; the count rewritten.
    void AddRow(const ManagerRow& row) override;
    // Replaces the row with this id (its id may change with the new row). False when not there.
    bool UpdateRowById(const QString& id, const ManagerRow& row) override;
    // Removes the row with this id and rewrites the count; no row is highlighted afterwards. False
    // when not there.
    bool RemoveRowById(const QString& id) override;

    int RowCount() const;
    // The list's current row, nothing when it has none. A row of the catalogue reads its
    // description: throws DbError when it cannot.
    std::optional<ManagerRow> CurrentRow() const;
    // The row with this id, nothing when it is not listed (DbError as CurrentRow).
    std::optional<ManagerRow> RowById(const QString& id) const override;
    // The button of the last press on the list: 0 none since Load, 1 left, 2 right, 4 middle.
    int MouseButton() const { return m_MouseButton; }
    // The id of the row an item manager has loaded into its edit area; 0 when none is loaded.
    qint64 LoadedId() const { return m_loadedId; }

    // Takes a row as a left click on it does: RowChosen under the error boundary. A live search
    // still pending is dropped, and the changes the row makes to the search box search nothing.
    void ChooseRow(const ManagerRow& row);

    // Which changes of the search box run the live search: every change of its text, or only
    // the user's typing.
    enum class LiveSearchOn {
        EveryChange,
        Typing
    };
    // The live search on `box`: while `ticked()` holds, the changes named by `on` run `search`
    // (under the error boundary, once the window is loaded), except while a row is taken.
    void SetLiveSearch(QLineEdit* box, LiveSearchOn on, std::function<bool()> ticked, std::function<void()> search);
    // A change has started a live search that has not run yet.
    bool LiveSearchPending() const { return m_liveSearch.isActive(); }

    BrowseListView* ListView1() const { return m_list; }
    QFrame* frameQuery() const { return m_frame; }
    // The icons of the list's rows by imgList index (none until set).
    void SetListIcons(BrowseIconProvider icons) { *m_icons = std::move(icons); }
    // The icons of the list's rows from the menu form's pictures: index 1 shows the first name.
    void SetListPictures(const QStringList& names);

signals:
    // A left click on the list's current row of a list with rows.
    void RowChosen(const ManagerRow& row);

protected:
    // ---- an item manager's loaded row ----
    // A left click loads a row into the edit area; "编辑" and "删除" act on the row last loaded,
    // whatever the list's selection shows, and are off while none is.

    // Fills the list from a statement (anything with `sql` and `params`), as LoadList.
    template <typename Statement>
    int Fill(DbKind db, const Statement& statement, const ManagerRowReader& reader)
    {
        return LoadList(db, statement.sql, statement.params, reader);
    }
    // No row of the list is highlighted (nor current): what a dropped choice shows.
    void DropHighlight();
    // The buttons that act on the loaded row ("编辑", "删除").
    void SetRowButtons(QWidget* edit, QWidget* del);
    // Nothing is loaded: the id 0, both buttons off.
    void NothingLoaded();
    // The row of this id is loaded: both buttons on, "删除" only when `deleteAllowed`.
    void RowLoaded(qint64 id, bool deleteAllowed = true);
    // Only the id changes (a load that starts, or a refilled list); the buttons keep their state.
    void SetLoadedId(qint64 id) { m_loadedId = id; }
    // "编辑" and "删除" on an empty list only put the focus into the main text box: true then.
    bool EmptyListFocus();
    // With no row loaded shows `selectMessage` and gives false.
    bool RowLoadedOrSay(const QString& selectMessage);

    // "删除" of an item manager. Its steps, in this order, each of which may end it:
    struct LoadedRowDelete {
        QString selectMessage;                  // shown when no row is loaded
        std::function<bool()> allowed = {};     // when given: false ends it without a word
        QString question;                       // must be answered "yes"
        std::function<void(qint64 id)> remove;  // deletes the loaded row, under the error boundary
        bool busy = false;                      // a long delete: under RunBusy
    };
    // An empty list only puts the focus into the main text box; then the steps above; after the
    // delete nothing is loaded. True when the row is deleted: the member then clears its edit
    // area. A delete that failed has been reported and leaves the row loaded.
    //     const auto remove = [this](qint64 id) { DeleteItem(AffairWrites(), id, &m_patches, services().views); };
    //     if (DeleteLoadedRow({.selectMessage = ..., .question = ..., .remove = remove}))
    //         ClearForNext();
    bool DeleteLoadedRow(const LoadedRowDelete& steps);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void WriteCount();
    void ListMouseUp(const QPoint& pos);
    // Takes the list's row (1-based) as chosen by a click of `button` (1: the left one, as a key
    // move counts) when the window's gate lets that button choose.
    void TakeRow(int row, int button);
    ManagerRow RowAt(int index) const;

    CaptionFrame* m_frame = nullptr;
    BrowseListView* m_list = nullptr;
    int m_cellCount = 0;  // the cells a row holds: up to the highest sub-item a column shows
    // Shared with the list's model, which may still ask for icons while the window's base class
    // hides the list on destruction, after this class's members are gone.
    std::shared_ptr<BrowseIconProvider> m_icons = std::make_shared<BrowseIconProvider>();
    int m_MouseButton = 0;
    qint64 m_loadedId = 0;
    QWidget* m_editButton = nullptr;
    QWidget* m_deleteButton = nullptr;
    int m_pressedRow = 0;  // the row under the last press, 1-based; 0 none
    bool m_takingRow = false;  // ChooseRow runs: changes to the search box do not search
    QTimer m_liveSearch;
    std::function<bool()> m_liveSearchTicked;
    std::function<void()> m_liveSearchRun;
};

// A manager's rows as an item kind's list (manager_item_list.h): each item's row made by `rowOf`,
// found by the item's id. A manager holds one as a member over itself:
//     ManagerItemRows<AffairItem> m_patches{*this, &AffairManagerRow};
template <typename Item>
class ManagerItemRows : public ManagerItemList<Item> {
public:
    using RowOf = ManagerRow (*)(const Item&);
    ManagerItemRows(ManagerRowList& rows, RowOf rowOf) : m_rows(rows), m_rowOf(rowOf) {}
    void AddRow(const Item& item) override { m_rows.AddRow(m_rowOf(item)); }
    bool UpdateRow(const Item& item) override { return m_rows.UpdateRowById(ManagerRowKey(item.id), m_rowOf(item)); }
    bool RemoveRow(typename ManagerItemList<Item>::IdArg id) override
    {
        return m_rows.RemoveRowById(ManagerRowKey(id));
    }

private:
    ManagerRowList& m_rows;
    RowOf m_rowOf;
};
