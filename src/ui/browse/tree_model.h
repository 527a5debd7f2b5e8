#pragma once
// The knowledge tree as plain data, read from the shared database: four roots from `item` in id
// order; under "I1" the common knowledge items; under every other root its `type` rows; under each
// big category its small categories, and under each of those its knowledge items. Every level but
// the roots follows the Sort setting (AppendOrderBy with the list's serial column); expansion
// follows the Start* settings.
#include <QList>

#include "ui/browse/view_rows.h"

// LoadTree's data: the nodes in insertion order (every parent comes before its children).
// Throws DbError when a statement fails; a database that cannot be opened ends the program in the
// database layer.
QList<TreeNodeData> BuildKnowledgeTree();
