#pragma once

#include "core_data/preferences/AppPreferences.h"

#include <QStringList>

namespace zp {

class AppLocalizations;

// Language-aware joining of lists (the weekdays of a weekday set, for example).
class L10nFormat {
public:
    explicit L10nFormat(AppLanguage language) : language_(language) {}
    static L10nFormat of(const AppLocalizations& l10n);

    AppLanguage language() const { return language_; }
    // ", " in English, the Chinese enumeration comma otherwise.
    QString listSeparator() const;
    QString joinList(const QStringList& items) const { return items.join(listSeparator()); }

private:
    AppLanguage language_;
};

} // namespace zp
