#pragma once
// What a node of the knowledge tree and a row of a list hold, as plain data: the tree and list
// fillers produce them, the widgets show them, the selection procedures and the lookups read them.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct TreeNodeData {
    QString key;        // NodeKey
    QString parentKey;  // "" for a root
    QString text;
    int image = 0;  // imgList index
    QString tag{};  // description or web address, "" when none
    bool expanded = false;

    bool operator==(const TreeNodeData&) const = default;
};

// The colour of one sub-item of a row (a manager's flag cell), &HBBGGRR.
struct ListCellColor {
    int subItem = 0;
    uint32_t bgr = 0;
};

// One row of lvQuery, lvSimple, lvFile, lvTools, lvPersonal, the quick-search bar's list or a
// manager's list. Column 1 shows only the icon; sub-item 1 is the key, 2 the title, 3 the
// description (extension of a file, path of a tool), 4 and 5 the flag and web address of affair
// and courier-link rows. The managers' lists use sub-items 4 and 5 for their own columns and hold
// the ones after 5 in `more`.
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
    QStringList more;                 // sub-items 6, 7, ...
    QList<ListCellColor> cellColors;  // colours of sub-items other than the title

    // Sub-item n (1, 2, ...) as text; "" for one the row does not hold.
    QString subItem(int n) const;
    void setSubItem(int n, const QString& text);
    // The colour of sub-item n (the title colour for 2), none when it has the list's own.
    std::optional<uint32_t> subItemColor(int n) const;
    void setSubItemColor(int n, uint32_t bgr);
};

// The row that closes a list of the main window: "数量：" and the number of entry rows.
ListRowData MakeCountRow(int entryRows);
