#pragma once

#include "apps/desktop/src/shell/ShellPageTable.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class AppLocalizations;
class ProviderContainer;

// Every page, in rail order. A new page is one row of this table.
const std::vector<PageEntry>& shellPages();
// The entry of an id or of one of its routes, or none.
const PageEntry* findShellPage(const QString& navId);
// The rail's rows: the table's rail entries, in its order.
std::vector<NavEntry> shellNavEntries();
// The icon of a navigation id; an outlined circle for any id without a rail row.
ShellNavIcon shellNavIconFor(const QString& navId);
// The entry whose page an id shows: the Today entry for an id no row has.
const PageEntry& shellPageFor(const QString& navId);

// Today's six rail panels (to-do list, habit overview, recurring tasks, learning plan, loop
// hint, open weekly goals), titled in the context's language.
std::vector<ShellRailPanel> todayRailPanels(QWidget* context, ProviderContainer& container,
                                            std::function<void(const QString& navId)> go);

// Today's six rail panels, titled from the current table when shown.
std::vector<RailPanelSource> todayRailSources(QWidget* parent, ProviderContainer& container,
                                              std::function<void(const QString& navId)> go);

} // namespace zp
