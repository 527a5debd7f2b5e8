#pragma once
// The order the program's lists go in, as the Sort setting chooses it. A type of its own, so that
// code that only orders rows (the database layer's ordering clause, the catalogue) is handed the
// order without knowing the settings it comes from.
enum class ListOrder {
    IdAscending,    // Sort "1", and any other text than the three below
    IdDescending,   // Sort "2"
    LastUsedFirst,  // Sort "3": by usetime, latest first
    Custom,         // Sort "4": by the list's serial-number column
};
