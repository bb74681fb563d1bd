/*
 * Declares the wording of the about page as one abstract class and two language classes, Chinese
 * and English. A single list macro names the texts, and each class expands that same list, the
 * base with ZP_L10N_DECLARE and the language classes with ZP_L10N_OVERRIDE, so the three stay in
 * step. Code that holds the base can work with either language.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the about page; its title is aboutTitle.
#define ZP_ABOUT_PAGE_L10N_TEXTS(X) \
    X(aboutIntro)                   \
    X(aboutVersion)                 \
    X(aboutChangelogTitle)          \
    X(aboutPrivacyTitle)            \
    X(aboutRepositoryTitle)         \
    X(aboutDeveloperTitle)          \
    X(aboutOtherSoftwareTitle)      \
    X(aboutOtherSoftwareEntry)      \
    X(aboutLicensesTitle)           \
    X(aboutCheckUpdate)             \
    X(aboutChecking)                \
    X(aboutOnlineUpgrade)           \
    X(aboutOnlineUpgradeReason)     \
    X(aboutCopyResult)              \
    X(aboutCopied)                  \
    X(aboutOpenReleases)            \
    X(aboutUpToDate)                \
    X(aboutNewerVersion)            \
    X(aboutNoRelease)               \
    X(aboutNetworkError)            \
    X(aboutChangelog)               \
    X(aboutPrivacy)                 \
    X(aboutCopyUrl)                 \
    X(aboutDeveloperProfile)        \
    X(aboutNoOtherSoftware)         \
    X(aboutLicenses)

class AboutPageL10n {
public:
    // Virtual, so a language object can be destroyed through a pointer to this base.
    virtual ~AboutPageL10n() = default;
    ZP_ABOUT_PAGE_L10N_TEXTS(ZP_L10N_DECLARE)
};

// Inherits virtually, so a class that joins several parts keeps one AboutPageL10n base even when
// it is reached by more than one path.
class AboutPageZhL10n : public virtual AboutPageL10n {
public:
    ZP_ABOUT_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class AboutPageEnL10n : public virtual AboutPageL10n {
public:
    ZP_ABOUT_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
