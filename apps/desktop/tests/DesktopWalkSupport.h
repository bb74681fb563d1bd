#pragma once

// What the desktop walk reads off the screen: every visible text of a window with its widget,
// rectangle and font; the contrast of the text pixels against their background in a picture of
// the window; whether a text fits its widget; whether a text is in the chosen language.
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace zp::test::walk {

// One text the user sees, where the window shows it.
struct SeenText {
    QPointer<QWidget> widget;
    QString where;   // the widget's object name, or its class and the nearest named ancestor
    QString kind;    // "label", "button", "painted", "row", "tooltip", "title", "input"
    QString text;
    QRect rect;      // in window coordinates; empty when it has no place of its own (tooltips)
    QFont font;
    bool fullyShown = false; // the rect lies in what the window shows of the widget
    bool wraps = false;
    bool elides = false;     // the widget cuts its text on purpose
    std::optional<int> overflowBy; // pixels the text needs beyond the widget
};

// Every visible text under root (the window), in paint order.
std::vector<SeenText> collectTexts(QWidget* root);

// WCAG relative luminance and contrast ratio.
double relativeLuminance(const QColor& c);
double contrastRatio(const QColor& a, const QColor& b);

// The contrast of the text drawn in rect of the picture: the background is the most common
// colour, the text the contrast that the strongest few of the pixels clearly apart from it
// reach (thin anti-aliased strokes cover few pixels fully, frames add many fainter ones). None
// when the rect shows no text pixels at all (nothing drawn there).
struct InkReading {
    QColor background, ink;
    double ratio = 0;
    int inkPixels = 0;
};
std::optional<InkReading> readInk(const QImage& picture, const QRect& rect);

// Why text does not belong to language, or empty. userData are texts the fixture wrote.
QString foreignLanguageReason(const QString& text, AppLanguage language, const QStringList& userData);

// The widget's page and the engineer who owns it.
QString pageOf(const QWidget* widget);
QString ownerOf(const QWidget* widget);

// The path of class names and object names from the window down, for the report.
QString describe(const QWidget* widget);

} // namespace zp::test::walk
