#pragma once
// frmSelectContent ("选择热键内容"): picks the knowledge items one hot-key row sends. A checked list
// over v_knowledge on the program's list model (columns "编号", "知识标题", "所属大类", "所属小类",
// "常用", then the count row, which can never be ticked), filtered while the title is typed (name or
// pinyin initials) or by "查询" (name and the chosen big and small category). The rows whose ids
// the row's content holds are ticked when the window opens; "确定" writes the ticked ids, in list
// order, into the content box it was opened for (at most ten) and closes. Nothing is saved here.
//
// Controls by objectName: txtTitle, cbGoodsType, cbGoods, txtGoodsTypeid, txtGoodsid (hidden),
// btnQuery, ListView1, btnComfirm, Label5.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "browse/catalogue_format.h"
#include "hotkeys/hot_key_rules.h"
#include "ui/browse/list_model.h"
#include "ui/browse/list_view.h"
#include "ui/common/services.h"

class QComboBox;
class QLineEdit;
class XPCmdButton;

// The picker's list model: the program's list model with a tick in the first column of every row
// but the count row. Every new fill clears the ticks.
class PickerListModel : public BrowseListModel {
    Q_OBJECT
public:
    explicit PickerListModel(QObject* parent = nullptr);
    bool Ticked(int row) const;  // 0-based
    // Ticks or clears a row; a tick on the count row is taken back at once (false).
    bool SetTicked(int row, bool ticked);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool IsCountRow(int row) const;
    std::vector<char> m_ticks;
};

// The picker's lists from what the catalogue holds (the rows, in order, of PickerQueryStatement
// and PickerTypingStatement of hot_key_rules.h): every knowledge item is listed without a read
// of the whole table from the shared file. "请输入标题" and an empty title search nothing.
ManagerListing PickerQueryListing(const QString& title, const QString& bigCategoryId, const QString& smallCategoryId,
                                  ListOrder order);
ManagerListing PickerTypingListing(const QString& title, ListOrder order);

class frmSelectContent : public QWidget {
    Q_OBJECT
public:
    // target: the content box of the row being edited: read by the opening fill,
    // written by "确定".
    frmSelectContent(const Services& services, QLineEdit* target);
    ~frmSelectContent() override;

    // Load: the dialog frame, the topmost rule, the columns, the category lists, and unless
    // DefaultShowHotKeyContent is "0" every item with the row's current ids ticked.
    void Load();
    // Load, show modally without an owner, return when it has closed.
    void Open();

    QLineEdit* txtTitle() const { return m_title; }
    QComboBox* cbGoodsType() const { return m_big; }
    QComboBox* cbGoods() const { return m_small; }
    QLineEdit* txtGoodsTypeid() const { return m_bigId; }
    QLineEdit* txtGoodsid() const { return m_smallId; }
    BrowseListView* ListView1() const { return m_list; }
    PickerListModel* Model() const { return m_model; }

    void btnQuery_Click();
    void btnComfirm_Click();
    // The ids of the ticked rows in list order.
    QList<qint64> TickedIds() const;

    // The header hook's question: refuse the start of a resize of "编号" and "常用".
    Q_INVOKABLE bool ListView1_HeaderEvent(int code, int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Fills the list with the listing's rows, those of the ids `ticked` ticked.
    void FillContentList(const ManagerListing& listing, const QList<qint64>& ticked = {});
    // Widens "编号" to show its tick box and an id of as many digits as `widestId` whole.
    void FitIdColumn(const QString& widestId);
    void BigCategoryChosen();
    void SmallCategoryChosen();
    void TitleChanged();
    // Under the window's error boundary: a failure is shown in the program's error format.
    bool Guarded(const std::function<void()>& fn);

    const Services& m_services;
    QPointer<QLineEdit> m_target;
    QLineEdit* m_title = nullptr;
    QComboBox* m_big = nullptr;
    QComboBox* m_small = nullptr;
    QLineEdit* m_bigId = nullptr;
    QLineEdit* m_smallId = nullptr;
    XPCmdButton* m_query = nullptr;
    XPCmdButton* m_confirm = nullptr;
    BrowseListView* m_list = nullptr;
    PickerListModel* m_model = nullptr;
    bool m_loaded = false;
    bool m_hooked = false;
    class QEventLoop* m_loop = nullptr;
};
