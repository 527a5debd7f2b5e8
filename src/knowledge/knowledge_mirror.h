#pragma once
// Patching a knowledge item's change into the main views (the knowledge tree, the main window's
// query list and the quick-search bar's list) instead of reloading them. The New, Edit and
// manager windows call these after their database change, on the user-interface thread.
//
// A knowledge item shows as node "K"+id under its small category "G"+id and, while it is a common
// item, as node "C"+id under the common root "I1"; both carry the title as text, the description
// as tag and image 8 (with a picture) or 7. Its rows are "W"+id: icon 8/7 in the main query list,
// 2/1 in the bar's list.
//
// Every step that finds no parent, no node to change or remove, or a key already in the tree is
// skipped and the remaining steps still run: the database change is made already, and a view
// that is out of step should lose no more than that one node.
#include <QString>

struct MainViewSet;

// The item as the calling window stores it: texts trimmed, ids as text. hasPicture follows the
// window's picture path (non-empty: the item has a picture after the change).
struct MirroredKnowledge {
    QString id;
    QString title;
    QString description;
    QString bigCategoryId;
    QString smallCategoryId;
    bool common = false;
    bool hasPicture = false;
};

// What the edited row held when the window loaded it.
struct KnowledgeBefore {
    QString bigCategoryId;
    QString smallCategoryId;
    bool common = false;
};

// Bar icons of a knowledge row: 2 with a picture, 1 without.
inline int BarKnowledgeIcon(bool hasPicture)
{
    return hasPicture ? 2 : 1;
}

// After an insert: "C"+id under "I1" when common, then "K"+id under its small category, each the
// last child and made visible. No query-list row is added.
void MirrorKnowledgeAdded(MainViewSet& views, const MirroredKnowledge& item);

// After an update: the nodes change in place when the category stayed (ids compared trimmed),
// with the "C" node added or removed when the common flag changed; otherwise both nodes are
// removed and added again under "I1" and the new small category. Then the item's rows in the main
// query list (icon 8/7) and in the bar's list (icon 2/1).
void MirrorKnowledgeEdited(MainViewSet& views, const MirroredKnowledge& item, const KnowledgeBefore& before);

// After a delete: the "C" node when the item was common, the "K" node, the main query list's row
// (its count row rewritten) and the bar's row.
void MirrorKnowledgeDeleted(MainViewSet& views, const QString& id, bool commonBefore);

// After the common flag alone was switched: on adds "C"+id under "I1" unless it is there, off
// removes it when it is there. The query lists are not touched.
void MirrorCommonFlag(MainViewSet& views, const QString& id, const QString& title, const QString& description,
                      bool common, bool hasPicture);
