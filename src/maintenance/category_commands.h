#pragma once
// The category commands of the tree and the category bars, beside RunCategoryCommand
// (menu_commands.h), for the menu form and its tests.
//
// source "1": the category is the tree's selected node (the main window's txtKey); source "2":
// the bar's id box (txtLittleid, txtBigid). A key of another kind deletes nothing; an empty or
// non-number id shows "请选择要删除的小类!" / "请选择要删除的大类!". Knowledge categories are shared
// material: refused for grade 0.
#include "maintenance/menu_commands.h"

void DeleteSmallCategory(const QString& source, MenuCommandContext& ctx);
void DeleteBigCategory(const QString& source, MenuCommandContext& ctx);
// The category in the panel bar's id box (txtSimpleTypeId, txtFileTypeId, txtToolsTypeId,
// txtPersonalTypeid): an empty or non-number box deletes nothing and asks nothing. Phrase and file
// categories are refused for grade 0; tool and private categories stay open.
void DeletePanelBarCategory(CategoryBar bar, MenuCommandContext& ctx);
