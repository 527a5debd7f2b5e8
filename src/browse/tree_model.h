#pragma once
// The knowledge tree as plain data, built from the catalogue's item, type, goods and knowledge
// tables: four roots from `item` in id order; under "I1" the common knowledge items; under every
// other root its `type` rows; under each big category its small categories, and under each of
// those its knowledge items. Every level but the roots follows the Sort setting (AppendOrderBy's
// order with the list's serial column); expansion follows the Start* switches of `config`.
#include <QList>
#include <functional>
#include <memory>
#include <vector>

#include "app/typed_settings.h"

#include "catalogue/catalogue.h"
#include "browse/view_rows.h"

// A list of a tree's nodes in insertion order whose nodes are made when they are asked for. A list
// made from the catalogue holds a few bytes a node beside the tables whose rows give the texts (a
// million knowledge nodes take about eight megabytes, where their TreeNodeData would take a
// hundred and fifty); a list of TreeNodeData is held as it is.
class TreeNodeList {
public:
    TreeNodeList() = default;
    TreeNodeList(QList<TreeNodeData> nodes);  // NOLINT(google-explicit-constructor): held as it is
    qsizetype size() const;
    TreeNodeData at(qsizetype i) const;
    QString key(qsizetype i) const;
    QString parentKey(qsizetype i) const;
    // The place in the list of node i's parent: -1 for a root, -2 when the list does not know it
    // (a list of TreeNodeData names the parent by its key only).
    qsizetype parentIndex(qsizetype i) const;
    QList<TreeNodeData> toList() const;

    struct Compact;  // tree_model.cpp
    explicit TreeNodeList(std::shared_ptr<const Compact> compact) : m_compact(std::move(compact)) {}

private:
    std::shared_ptr<const Compact> m_compact;
    QList<TreeNodeData> m_nodes;
};

// The tree's nodes in insertion order (every parent comes before its children), in one pass over
// the snapshot. Knowledge nodes ("K" and "C") carry no tag: the catalogue holds no description,
// so theirs is read by id when it is needed (TreeNodeTag). Type nodes of affairs and courier
// links carry their web address.
// With `shownRows` >= 0 only the first nodes, up to the one that makes that many rows shown (a
// node shows when every node above it is expanded): the rows of a window's first paint, equal to
// the first nodes of the whole list.
QList<TreeNodeData> BuildKnowledgeTree(const CatalogueSnapshot& snapshot, const Settings& config,
                                       int shownRows = -1);
// The first nodes as BuildKnowledgeTree(snapshot of TheCatalogue(), config, shownRows) gives them,
// without reading the whole knowledge table when they need only part of it (the common rows and
// those of the small categories the first rows open): for a window's first paint. The catalogue's
// item, type and goods tables are made current. Throws DbError.
QList<TreeNodeData> BuildKnowledgeTreeStart(const Settings& config, int shownRows);
// Starts the first read BuildKnowledgeTreeStart makes (the common rows) on a thread of its own, so
// that it runs while the window is made.
void PrefetchKnowledgeTreeStart();
// The same from TheCatalogue() made current for the four tables. Throws DbError when a table
// cannot be read.
QList<TreeNodeData> BuildKnowledgeTree(const Settings& config);
// The same in two halves: the catalogue is made current and the settings are taken now (throws
// DbError as above); the returned listing holds its own snapshot and settings and may run on any
// thread, while the window's thread goes on. Its nodes are made as they are asked for.
std::function<TreeNodeList()> KnowledgeTreeListing(const Settings& config);
// Whether KnowledgeTreeListing would read nothing from the database now (the catalogue holds the
// four tables as their file has them).
bool KnowledgeTreeHeld();
// Whether KnowledgeTreeListing would read no large table on this thread now: each of the four is
// held as its file has it, or was read ahead on a thread of its own while the file stayed as it
// is (the knowledge table whatever its size, the others when they are large). For a table that is
// neither, a read ahead is started (also in place of one that began before the file last
// changed), so that asking again a moment later comes to true. A file locked by another
// connection is not waited for. Throws DbError as Catalogue::ReadyOrReadAhead does: a file that
// cannot be opened, one locked past the busy timeout, a read ahead that failed.
bool KnowledgeTreeReadyOrReadAhead();

// The tag of a node as the selection and sending use it: the node's own tag, and for a knowledge
// node without one its trimmed description read by id now. Throws DbError.
QString TreeNodeTag(const TreeNodeData& node);
