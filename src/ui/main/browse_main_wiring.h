#pragma once
// The browsing panels (ui/browse) inside the main window.

// Plugs the tree and the query panel into the main window (MainPlugins().panels: setUp, loadTree,
// runFullQuery) and the desktop-free parts of its menus. Call once before frmMain::Form_Load.
void InstallBrowsePanels();
