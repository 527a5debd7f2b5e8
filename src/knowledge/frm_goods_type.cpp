/*
 * Describes the big categories in one kind row and builds the New, Edit and manager windows from
 * it, leaving their behaviour to the shared category windows except for the manager's delete,
 * which goes through the knowledge category delete.
 */
#include "knowledge/frm_goods_type.h"

#include "app/globals.h"
#include "app/typed_settings.h"
#include "knowledge/knowledge_category_delete.h"

const CategoryKind& BigCategoryKind()
{
    static const CategoryKind kind = [] {
        CategoryKind k;
        // Only rows of type with itemid 2 are big categories; goods holds the rows that belong to
        // them.
        k.tables = {DbKind::Shared, QStringLiteral("type"), QStringLiteral("goods"), 2};
        k.recordKeyPrefix = QStringLiteral("G");
        k.panelList = BrowseList::Query;
        k.bar = CategoryBar::Big;
        k.managerWindow = QStringLiteral("frmGoodsType");
        k.newWindow = QStringLiteral("frmGoodsTypeNew");
        k.editWindow = QStringLiteral("frmGoodsTypeEdit");
        k.categoryIdBox = &BrowseSelection::txtBigid;
        k.nameLimit = 20;
        k.texts.selectToEdit = QStringLiteral("请选择要编辑的大类!");
        k.texts.selectToDelete = QStringLiteral("请选择要删除的大类!");
        k.texts.deleteRecordsFirst = qvgoods::BigChildrenFirstText();
        k.texts.confirmDelete = qvgoods::BigConfirmText();
        k.texts.confirmDeleteWithRecords = qvgoods::BigConfirmWithChildrenText();
        // Id 7 gets the key T207, the form that BigKey in frm_goods.cpp also builds. If the
        // prefixes differed, a new small category would not find its parent node.
        k.node = CategoryNode{QStringLiteral("T20"), QStringLiteral("I2"), 5};
        k.barInKnowledgeModeOnly = true;
        k.refuseBlankName = true;
        return k;
    }();
    return kind;
}

frmGoodsTypeNew::frmGoodsTypeNew(const Services& services, QWidget* parent)
    : CategoryDialog(services, BigCategoryKind(), BigCategoryKind().newWindow, parent)
{
}

frmGoodsTypeEdit::frmGoodsTypeEdit(const Services& services, QWidget* parent)
    : CategoryDialog(services, BigCategoryKind(), BigCategoryKind().editWindow, parent)
{
}

frmGoodsType::frmGoodsType(const Services& services, QWidget* parent)
    : CategoryManagerWindow(services, BigCategoryKind(), BigCategoryKind().managerWindow, parent)
{
}

CategoryManagerWindow::ChosenDelete frmGoodsType::DeleteChosen(qint64 id)
{
    // Lets the delete ask and report through this window.
    const CategoryDeleteDialogue dialogue{[this](const QString& q) { return Confirm(q); },
                                          [this](const QString& m) { Message(m); }};
    switch (DeleteKnowledgeCategory({KnowledgeCategoryLevel::Big, id, {}, {}}, services().config->CategoryDeleteMode(),
                                    g_UserGrade, dialogue, services().views, Host(), services().run)) {
    case CategoryDeleteResult::Refused: return ChosenDelete::Refused;
    // The row leaves the list only after the delete has reported success.
    case CategoryDeleteResult::Deleted: RemoveRowById(QString::number(id)); return ChosenDelete::Deleted;
    // Every other result keeps the row in the list.
    default: return ChosenDelete::Kept;
    }
}
