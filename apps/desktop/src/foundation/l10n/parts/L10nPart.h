#pragma once

#include <QString>
#include <QStringList>

// Each area lists its plain texts once (ZP_<AREA>_L10N_TEXTS); the list declares the members
// on the area's base, the overrides on both language twins, and lets tests walk every member.
#define ZP_L10N_DECLARE(name) virtual QString name() const = 0;
#define ZP_L10N_OVERRIDE(name) QString name() const override;
#define ZP_L10N_TEXT(Class, name, text) \
    QString Class::name() const { return QStringLiteral(text); }
