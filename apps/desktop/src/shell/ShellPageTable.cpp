/*
 * Looks up page entries by nav id or route and derives the rail's rows and panels from them.
 */
#include "apps/desktop/src/shell/ShellPageTable.h"

namespace zp {

ShellRailPanel RailPanelSource::in(const AppLocalizations& l10n) const {
    ShellRailPanel panel{title(l10n), body, std::nullopt};
    // Without an actionLabel the action stays nullopt, even when a callback is set.
    if (actionLabel) panel.action = RailAddAction{actionLabel(l10n), action, actionKey};
    return panel;
}

const PageEntry* findShellPage(const std::vector<PageEntry>& pages, const QString& navId) {
    for (const PageEntry& entry : pages)
        if (navId == QLatin1String(entry.navId)) return &entry;
    // Routes are tried only after every navId has failed, so an entry's own id wins over the same
    // text used as a route elsewhere.
    for (const PageEntry& entry : pages)
        for (const char* route : entry.routes)
            if (navId == QLatin1String(route)) return &entry;
    return nullptr;
}

const PageEntry& shellPageFor(const std::vector<PageEntry>& pages, const QString& navId) {
    const PageEntry* entry = findShellPage(pages, navId);
    // The fallback needs a table with at least one row, since front() on an empty vector is
    // undefined.
    return entry ? *entry : pages.front();
}

std::vector<NavEntry> shellNavEntries(const std::vector<PageEntry>& pages) {
    std::vector<NavEntry> entries;
    for (const PageEntry& entry : pages)
        if (entry.onRail)
            entries.push_back({QString::fromLatin1(entry.navId), entry.icon, entry.label, entry.shortcutDigit});
    return entries;
}

} // namespace zp
