#pragma once
// What a node of the knowledge tree and a row of a list hold, as plain data: the tree and list
// fillers produce them, the widgets show them, the selection procedures and the lookups read them.
#include <QString>
#include <cstdint>

struct TreeNodeData {
    QString key;        // NodeKey
    QString parentKey;  // "" for a root
    QString text;
    int image = 0;  // imgList index
    QString tag;    // description or web address, "" when none
    bool expanded = false;
};

// One row of lvQuery, lvSimple, lvFile, lvTools, lvPersonal or the quick-search bar's list.
// Column 1 shows only the icon; sub-item 1 is the key, 2 the title, 3 the description (extension
// of a file, path of a tool), 4 and 5 the flag and web address of affair and courier-link rows.
struct ListRowData {
    QString key;   // RowKey; "" for the count row
    int icon = 0;  // 0: no icon
    QString title;
    QString description;
    QString flag;
    QString url;
    uint32_t titleColorBgr = 0;  // &HBBGGRR, used when hasTitleColor
    bool hasTitleColor = false;
    bool isCountRow = false;

    // Sub-item n (1..5) as text.
    QString subItem(int n) const;
};

// The row that closes a list of the main window: "数量：" and the number of entry rows.
ListRowData MakeCountRow(int entryRows);
