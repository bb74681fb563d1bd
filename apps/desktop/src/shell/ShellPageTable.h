#pragma once

#include "apps/desktop/src/shell/NavRail.h"
#include "apps/desktop/src/foundation/controls/ShellNavIcons.h"
#include "apps/desktop/src/shell/ToolRail.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class AppLocalizations;
class ProviderContainer;

// A tool-rail panel whose texts are read from the current table each time it is shown, so
// a language switch re-titles it without rebuilding its body.
struct RailPanelSource {
    std::function<QString(const AppLocalizations&)> title;
    QPointer<QWidget> body;
    // None: the panel has no add button.
    std::function<QString(const AppLocalizations&)> actionLabel;
    std::function<void()> action;
    QString actionKey;

    ShellRailPanel in(const AppLocalizations& l10n) const;
};

// What the shell gets from a page's factory: built once, kept while the program runs.
struct ShellPage {
    QWidget* page = nullptr;
    QWidget* pinnedHeader = nullptr;
    std::vector<RailPanelSource> railPanels;
    // False: the tool rail shows no shortcuts panel on this page.
    bool keyHints = true;
    // The kept page is shown again under a nav id (its own or one of its routes).
    std::function<void(const QString& navId)> reopened;
};

// What a factory may use.
struct PageContext {
    ProviderContainer& container;
    // Shows another page and takes the focus back (the shell host's go).
    std::function<void(const QString& navId)> go;
    // The nav id the page is first shown for: the entry's own or one of its routes.
    QString navId;
};

// One page of the shell: its nav id, its rail label, icon and Ctrl+digit, and how it is made.
struct PageEntry {
    const char* navId;
    QString (*label)(const AppLocalizations&);
    ShellNavIcon icon;
    // The digit of Ctrl+digit on the main row; 0: no shortcut.
    int shortcutDigit;
    // Settings has its own row at the end of the rail instead.
    bool onRail;
    std::function<ShellPage(const PageContext& context, QWidget* parent)> factory;
    // Further nav ids that show this entry's page ("sync" and "/about" open settings on a tab).
    std::vector<const char*> routes = {};
};

// The entry of an id or of one of its routes in a page table, or none.
const PageEntry* findShellPage(const std::vector<PageEntry>& pages, const QString& navId);
// The entry whose page an id shows: the table's first entry for an id no row has.
const PageEntry& shellPageFor(const std::vector<PageEntry>& pages, const QString& navId);
// The rail's rows: a table's rail entries, in its order.
std::vector<NavEntry> shellNavEntries(const std::vector<PageEntry>& pages);

} // namespace zp
