/*
 * Builds the table that maps a window's name to the way it is opened, and opens view windows from
 * it. The menu host and ProgramViewWindows each build a table in their constructors and keep it
 * unchanged, then look names up with the services they were given. Most entries name only a window
 * class and share one way of opening; frmSet, frmHotKey and frmUser bring their own function.
 */
#include "program/view_windows.h"

#include "affairs_courier/frm_affairs.h"
#include "affairs_courier/frm_affairs_edit.h"
#include "affairs_courier/frm_affairs_new.h"
#include "affairs_courier/frm_affairs_view.h"
#include "affairs_courier/frm_express.h"
#include "affairs_courier/frm_express_edit.h"
#include "affairs_courier/frm_express_new.h"
#include "affairs_courier/frm_express_view.h"
#include "knowledge/frm_knowledge.h"
#include "maintenance/frm_custom_sort.h"
#include "knowledge/frm_goods.h"
#include "knowledge/frm_goods_type.h"
#include "knowledge/frm_knowledge_edit.h"
#include "knowledge/frm_knowledge_new.h"
#include "knowledge/frm_knowledge_view.h"
#include "phrases_tools/frm_simple.h"
#include "phrases_tools/frm_simple_edit.h"
#include "phrases_tools/frm_simple_new.h"
#include "phrases_tools/frm_simple_type.h"
#include "phrases_tools/frm_simple_view.h"
#include "phrases_tools/frm_tools.h"
#include "phrases_tools/frm_tools_edit.h"
#include "phrases_tools/frm_tools_new.h"
#include "phrases_tools/frm_tools_type.h"
#include "phrases_tools/frm_tools_view.h"
#include "private_files/frm_file.h"
#include "private_files/frm_file_edit.h"
#include "private_files/frm_file_new.h"
#include "private_files/frm_file_type.h"
#include "private_files/frm_file_view.h"
#include "private_files/frm_personal.h"
#include "private_files/frm_personal_edit.h"
#include "private_files/frm_personal_new.h"
#include "private_files/frm_personal_type.h"
#include "private_files/frm_personal_view.h"
#include "settings/frm_set.h"
#include "settings/frm_hot_key.h"
#include "settings/frm_user.h"

// Each call builds a fresh table. The openers of frmSet and frmHotKey call this function again to
// pass a table on, but only when they are run, not while the table is being filled, so the
// building does not recurse.
DataWindowOpeners ProgramDataWindowOpeners()
{
    DataWindowOpeners openers;
    // The string is the key callers pass to Open, and it is written separately from the class: a
    // misspelt key still compiles, but the window is then not found under its real name.
    // ProgramMenuHost::WindowOpen compares objectName with such a name, so key and objectName
    // should agree.
    openers.Add<frmKnowledge>(QStringLiteral("frmKnowledge"));
    openers.Add<frmKnowledgeNew>(QStringLiteral("frmKnowledgeNew"));
    openers.Add<frmKnowledgeEdit>(QStringLiteral("frmKnowledgeEdit"));
    openers.Add<frmKnowledgeView>(QStringLiteral("frmKnowledgeView"));
    // The category windows, here and below, come as a manager with its New and Edit windows; they
    // have no View entry. The same holds for frmGoods.
    openers.Add<frmGoodsType>(QStringLiteral("frmGoodsType"));
    openers.Add<frmGoodsTypeNew>(QStringLiteral("frmGoodsTypeNew"));
    openers.Add<frmGoodsTypeEdit>(QStringLiteral("frmGoodsTypeEdit"));
    openers.Add<frmGoods>(QStringLiteral("frmGoods"));
    openers.Add<frmGoodsNew>(QStringLiteral("frmGoodsNew"));
    openers.Add<frmGoodsEdit>(QStringLiteral("frmGoodsEdit"));
    openers.Add<frmSimple>(QStringLiteral("frmSimple"));
    openers.Add<frmSimpleNew>(QStringLiteral("frmSimpleNew"));
    openers.Add<frmSimpleEdit>(QStringLiteral("frmSimpleEdit"));
    openers.Add<frmSimpleView>(QStringLiteral("frmSimpleView"));
    openers.Add<frmSimpleType>(QStringLiteral("frmSimpleType"));
    openers.Add<frmSimpleTypeNew>(QStringLiteral("frmSimpleTypeNew"));
    openers.Add<frmSimpleTypeEdit>(QStringLiteral("frmSimpleTypeEdit"));
    openers.Add<frmToolsType>(QStringLiteral("frmToolsType"));
    openers.Add<frmToolsTypeNew>(QStringLiteral("frmToolsTypeNew"));
    openers.Add<frmToolsTypeEdit>(QStringLiteral("frmToolsTypeEdit"));
    openers.Add<frmPersonalType>(QStringLiteral("frmPersonalType"));
    openers.Add<frmPersonalTypeNew>(QStringLiteral("frmPersonalTypeNew"));
    openers.Add<frmPersonalTypeEdit>(QStringLiteral("frmPersonalTypeEdit"));
    openers.Add<frmFileType>(QStringLiteral("frmFileType"));
    openers.Add<frmFileTypeNew>(QStringLiteral("frmFileTypeNew"));
    openers.Add<frmFileTypeEdit>(QStringLiteral("frmFileTypeEdit"));
    openers.Add<frmTools>(QStringLiteral("frmTools"));
    openers.Add<frmToolsNew>(QStringLiteral("frmToolsNew"));
    openers.Add<frmToolsEdit>(QStringLiteral("frmToolsEdit"));
    openers.Add<frmToolsView>(QStringLiteral("frmToolsView"));
    openers.Add<frmPersonal>(QStringLiteral("frmPersonal"));
    openers.Add<frmPersonalNew>(QStringLiteral("frmPersonalNew"));
    openers.Add<frmPersonalEdit>(QStringLiteral("frmPersonalEdit"));
    // The View entries are the names ProgramViewWindows::OpenView can be asked for; this one,
    // frmFileView, frmAffairsView and frmExpressView are found like the others.
    openers.Add<frmPersonalView>(QStringLiteral("frmPersonalView"));
    openers.Add<frmFile>(QStringLiteral("frmFile"));
    openers.Add<frmFileNew>(QStringLiteral("frmFileNew"));
    openers.Add<frmFileEdit>(QStringLiteral("frmFileEdit"));
    openers.Add<frmFileView>(QStringLiteral("frmFileView"));
    // The settings window comes back modeless when the hot-key window closes: shown, and the call
    // returns at once.
    openers.Add(QStringLiteral("frmSet"),
                [](const Services& services) { ShowSettingsModeless(services, ProgramDataWindowOpeners()); });
    // Back to the shared way of opening; only the entries with a function of their own decide for
    // themselves how they are shown.
    openers.Add<frmCustomSort>(QStringLiteral("frmCustomSort"));
    // Modeless above the main window: shown, and the call returns at once.
    openers.Add(QStringLiteral("frmHotKey"),
                [](const Services& services) { frmHotKey::Show(services, ProgramDataWindowOpeners()); });
    openers.Add<frmAffairs>(QStringLiteral("frmAffairs"));
    openers.Add<frmAffairsNew>(QStringLiteral("frmAffairsNew"));
    openers.Add<frmAffairsEdit>(QStringLiteral("frmAffairsEdit"));
    openers.Add<frmAffairsView>(QStringLiteral("frmAffairsView"));
    openers.Add<frmExpress>(QStringLiteral("frmExpress"));
    openers.Add<frmExpressNew>(QStringLiteral("frmExpressNew"));
    openers.Add<frmExpressEdit>(QStringLiteral("frmExpressEdit"));
    openers.Add<frmExpressView>(QStringLiteral("frmExpressView"));
    // The function itself is the opener and receives the services when the name is opened, so how
    // the user window is shown is decided there.
    openers.Add(QStringLiteral("frmUser"), &OpenUserManager);
    // The holders keep their table const, so a window that is to be opened by name needs its entry
    // above this line.
    return openers;
}

void ProgramViewWindows::OpenView(const QString& window)
{
    // The result, which ProgramMenuHost::OpenWindow returns to its caller, is dropped here, so
    // whoever asks for a view is not told whether one was opened.
    m_openers.Open(window, m_services);
}
