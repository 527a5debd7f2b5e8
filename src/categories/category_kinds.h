#pragma once
// The kind rows of the four panel categories: quick phrases, stored files, tools and private
// items. Each kind's windows take their row from here, and so do the category bars' commands.
#include "categories/category_store.h"

// The kind of the panel bar `bar` (Simple, File, Tools or Personal); null for the big and small
// knowledge bars, whose categories are the knowledge base's own (knowledge_category_delete.h).
const CategoryKind* PanelCategoryKind(CategoryBar bar);
