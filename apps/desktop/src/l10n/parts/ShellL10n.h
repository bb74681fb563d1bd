/*
 * Declares the shell's sync texts once as a name list and expands that list into an interface and
 * two language classes. The three classes thus cannot drift apart in their names.
 */
#pragma once

#include "apps/desktop/src/l10n/parts/L10nPart.h"

namespace zp {

// Adding a name here extends all three classes, so both language blocks in the source file need a
// matching line.
#define ZP_SHELL_L10N_TEXTS(X)      \
    X(syncTitle)                    \
    X(syncConflictEmpty)            \
    X(syncConflictTable)            \
    X(syncConflictField)            \
    X(syncConflictLocal)            \
    X(syncConflictRemote)           \
    X(syncWebDavHelpTitle)          \
    X(syncWebDavHelpIntro)          \
    X(syncWebDavHelpUser)           \
    X(syncWebDavHelpPassword)       \
    X(syncWebDavHelpEndpoint)       \
    X(syncWebDavHelpJianguoyun)     \
    X(syncWebDavHelpLink)           \
    X(syncWebDavHelpImageCaption)

class ShellL10n {
public:
    virtual ~ShellL10n() = default;
    ZP_SHELL_L10N_TEXTS(ZP_L10N_DECLARE)
};

class ShellZhL10n : public virtual ShellL10n {
public:
    ZP_SHELL_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class ShellEnL10n : public virtual ShellL10n {
public:
    ZP_SHELL_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
