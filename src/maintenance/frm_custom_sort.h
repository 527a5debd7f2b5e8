#pragma once
// "自定义排序": the custom sort-order editor. The tree of scopes on the left (the item roots with
// the big and small categories, and the groups of phrase, file, tool and private categories),
// the rows of the chosen scope in the middle ("编号" hidden, "名称", "序号") and the number palette
// on the right. The user picks a number (a palette label, or typed into txtNum and copied: the
// clipboard then holds "pelqo" and the number), clicks the "序号" cells that should take it,
// renumbers all rows by a click on the "序号" header (after a name sort by the "名称" header if
// wanted) or clears them, and saves. What a scope is and how it is saved is plain logic
// (custom_sort_logic.h); the window shows it.
//
// It follows the data-window life cycle (DataWindow) as a manager does: beside the main window,
// as tall as it, topmost when its always-on-top box is ticked, the wheel hook off and
// the run's subWindowOpen set while open, every column of its list fixed.
#include <QList>
#include <QString>

#include "maintenance/custom_sort_logic.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/data_window.h"

class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class XPCmdButton;
class clsTooltip;

class frmCustomSort : public DataWindow {
    Q_OBJECT
public:
    explicit frmCustomSort(const Services& services, QWidget* parent = nullptr);
    ~frmCustomSort() override;

    QTreeWidget* TreeView1() const { return m_TreeView1; }
    BrowseListView* ListView1() const { return m_ListView1; }
    QLabel* lblCount() const { return m_lblCount; }
    QLabel* lblNum(int index) const { return m_lblNum.value(index); }
    QLineEdit* txtNum() const { return m_txtNum; }
    XPCmdButton* btnCopy() const { return m_btnCopy; }
    XPCmdButton* btnSave() const { return m_btnSave; }
    XPCmdButton* btnClear() const { return m_btnClear; }
    XPCmdButton* btnClose() const { return m_btnClose; }
    clsTooltip* Tooltip() const { return m_Tooltip; }
    // The current scope key (txtKey).
    QString SortScopeKey() const;
    // The button last pressed on the tree (qvsort::kTree*).
    int TreeButton() const { return m_TreeButton; }
    // The list's rows from top to bottom as the cells show them.
    QList<qvsort::SortRow> Rows() const;
    // The tree node with this key; null when there is none.
    QTreeWidgetItem* Node(const QString& key) const;

    // ---- handlers (the events call them; tests may too) ----
    // A node chosen: the scope by the node and the button last pressed, and its rows.
    void TreeView1_NodeClick(const QString& nodeKey);
    // A click on the header of column 1..3.
    void ListView1_ColumnClick(int column);
    // A click on the list at a point of its viewport.
    void ListView1_Click(const QPoint& viewportPos);
    // The pointer over the list at a point of its viewport: the tooltip for long names.
    void ListView1_MouseMove(const QPoint& viewportPos);
    void lblNum_Click(int index);
    void btnCopy_Click();
    void btnClear_Click();
    void btnSave_Click();

protected:
    void LoadOwn() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutForHeight();
    void InitTreeIcons();
    void LoadSortTree();
    void FillSortList(const qvsort::SortScope& scope);
    void SetRows(const QList<qvsort::SortRow>& rows);
    // Shows the list's rows, and the "序号" column as wide as `digits` digits.
    void ShowRows(BrowseListModel::PreparedRows list, qsizetype digits);
    // The list's rows of `rows`, and the digits of their widest number (any thread).
    static QList<ListRowData> ListRows(const QList<qvsort::SortRow>& rows);
    static qsizetype WidestNumber(const QList<qvsort::SortRow>& rows);
    // Widens the "序号" column to show a number of `digits` digits whole.
    void FitNumberColumn(qsizetype digits);
    // Writes the numbers of `rows` into the scope `scopeKey`; "保存成功!" once they are written.
    void SaveSortNumbers(const QString& scopeKey, const QList<qvsort::SortRow>& rows);
    void PutNumberText(const QString& number);
    void ShowLabelPressed(QLabel* label, bool pressed);

    QFrame* m_FrameTree = nullptr;
    QWidget* m_picTree = nullptr;
    QTreeWidget* m_TreeView1 = nullptr;
    QFrame* m_frameLV = nullptr;
    BrowseListView* m_ListView1 = nullptr;
    QFrame* m_frameSort = nullptr;
    QList<QLabel*> m_lblNum;
    QLineEdit* m_txtNum = nullptr;
    QLineEdit* m_txtKey = nullptr;
    XPCmdButton* m_btnCopy = nullptr;
    XPCmdButton* m_btnSave = nullptr;
    XPCmdButton* m_btnClose = nullptr;
    XPCmdButton* m_btnClear = nullptr;
    QWidget* m_picCount = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblCount = nullptr;
    QLabel* m_Label1 = nullptr;
    QList<QIcon> m_imgList;
    clsTooltip* m_Tooltip = nullptr;

    int m_TreeButton = qvsort::kTreeNone;
    bool m_treePointer = false;  // a press on the tree is being handled: the node follows on release
    bool m_treeFocusing = false;  // the tree takes the focus: its first node becomes current unchosen
    QTreeWidgetItem* m_pressedNode = nullptr;
    // The numbers of the scope's rows as read from the file or last saved there.
    qvsort::SortNumbersRead m_read;
    qvsort::SortColumn m_sortColumn = qvsort::SortColumn::Id;
    bool m_ascending = true;
};
