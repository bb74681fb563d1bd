#pragma once

// What the phone walk reads off the phone window: widgets outside it, sheets whose foot is out
// of view, text whose contrast in the grabbed picture is under 3:1, text of the other language,
// buttons that would eat an "&", any second top-level window, text fields whose edge does not
// stand out from the card they sit on, and buttons whose text is hard to read while hovered.
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/tests/L10nMembers.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <optional>

namespace zp::test::phone_walk {

inline QString describe(const QWidget* w) {
    QStringList path;
    for (const QWidget* a = w; a; a = a->parentWidget()) {
        if (!a->objectName().isEmpty()) {
            path.prepend(a->objectName());
            if (path.size() >= 3) break;
        } else if (a == w) {
            path.prepend(QString::fromLatin1(a->metaObject()->className()));
        }
    }
    return path.join(QLatin1Char('/'));
}

// WCAG relative luminance and contrast.
inline double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
inline double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in rect of the picture: the background is the commonest colour, the
// ink the colour furthest from it in contrast that covers a few pixels (a glyph's stem, not one
// stray antialiased pixel). None when nothing stands out (no text pixels drawn there).
inline std::optional<double> inkContrast(const QImage& picture, const QRect& rect) {
    const QRect r = rect & picture.rect();
    if (r.width() < 4 || r.height() < 6) return std::nullopt;
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[picture.pixel(x, y) | 0xFF000000u];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    bool any = false;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == background || it.value() < 3) continue;
        any = true;
        best = std::max(best, contrast(QColor::fromRgb(it.key()), QColor::fromRgb(background)));
    }
    if (!any || best < 1.15) return std::nullopt;
    return best;
}

// How far a text field stands out from what is around it: the strongest contrast against the
// surround (the commonest colour just outside it) of its fill or of any colour that takes a fair
// share of its edge (the frame). Under 3:1 the field's edge is hard to see.
inline std::optional<double> fieldEdgeContrast(const QImage& picture, const QRect& field) {
    const QRect outside = field.adjusted(-3, -3, 3, 3);
    if (!picture.rect().contains(outside) || field.width() < 16 || field.height() < 12) return std::nullopt;
    auto commonest = [](const QHash<QRgb, int>& counts) {
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                best = it.key();
            }
        return best;
    };
    QHash<QRgb, int> around, edge, inside;
    int edgePixels = 0;
    for (int y = outside.top(); y <= outside.bottom(); ++y)
        for (int x = outside.left(); x <= outside.right(); ++x) {
            const QRgb px = picture.pixel(x, y) | 0xFF000000u;
            const int dx = std::min(x - field.left(), field.right() - x);
            const int dy = std::min(y - field.top(), field.bottom() - y);
            if (dx < 0 || dy < 0) {
                ++around[px];
            } else if (dx < 2 || dy < 2) {
                // Corners are rounded: only the straight runs of the edge count.
                if (std::max(dx, dy) < 10) continue;
                ++edge[px];
                ++edgePixels;
            } else if (dx > 6 && dy > 4) {
                ++inside[px];
            }
        }
    if (around.isEmpty() || inside.isEmpty()) return std::nullopt;
    const QColor surround = QColor::fromRgb(commonest(around));
    double best = contrast(QColor::fromRgb(commonest(inside)), surround);
    for (auto it = edge.cbegin(); it != edge.cend(); ++it)
        if (it.value() * 5 >= edgePixels) best = std::max(best, contrast(QColor::fromRgb(it.key()), surround));
    return best;
}

// The plain texts of the other table that this table does not also use.
inline QSet<QString> foreignTexts(const AppLocalizations& own) {
    const AppLocalizations& other = own.isEnglish() ? AppLocalizations::zh() : AppLocalizations::en();
    QSet<QString> mine, theirs;
    for (const auto& member : plainL10nMembers()) {
        mine.insert(member.read(own));
        theirs.insert(member.read(other));
    }
    QSet<QString> out;
    for (const QString& t : theirs)
        if (!mine.contains(t) && t.trimmed().size() > 1) out.insert(t);
    return out;
}

inline bool hasHan(const QString& text) {
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9FFF}\\x{3000}-\\x{303F}\\x{FF01}-\\x{FF5E}]"));
    return text.contains(han);
}

// Whether widget sits in the scrolled part of a scroll area (it may be above or below the
// window; only its width must fit).
inline const QWidget* scrollViewportOf(const QWidget* w) {
    for (const QWidget* a = w; a; a = a->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget()); area && area->viewport() == a)
            return a;
    return nullptr;
}

struct Walk {
    QWidget* phone;
    const AppLocalizations* l10n;
    QStringList userData;
    QStringList problems;
    QSet<QString> foreign;

    Walk(QWidget* phone_, const AppLocalizations& l) : phone(phone_), l10n(&l), foreign(foreignTexts(l)) {}
    void setLanguage(const AppLocalizations& l) {
        l10n = &l;
        foreign = foreignTexts(l);
    }

    void check(const QString& where) {
        QApplication::processEvents();
        const QRect area = phone->rect();
        for (QWidget* top : QApplication::topLevelWidgets())
            // The shared scrim dialog becomes a child overlay of its window with the dialog work
            // landing beside this one; until then it is a window of its own, checked as one below.
            if (top != phone && top->isVisible() && !top->inherits("QMenu") && !top->inherits("zp::ScrimDialog"))
                problems << where + QStringLiteral(": a second top-level window ") + describe(top);
        const QImage picture = phone->grab().toImage();
        QSet<const QWidget*> reported;
        for (QWidget* w : phone->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
            if (reported.contains(w->parentWidget())) {
                reported.insert(w);
                continue;
            }
            const QRect r(w->mapTo(phone, QPoint(0, 0)), w->size());
            const QWidget* viewport = scrollViewportOf(w);
            const bool wide = r.left() < area.left() || r.right() > area.right();
            const bool tall = !viewport && (r.top() < area.top() || r.bottom() > area.bottom());
            if (w->isWindow()) {
                reported.insert(w); // a window of its own: reported above
                continue;
            }
            if (wide || tall) {
                // The child that asks for the most width, to say what to mend.
                QString widest;
                int most = 0;
                for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (c->isVisible() && c->minimumSizeHint().width() > most) {
                        most = c->minimumSizeHint().width();
                        widest = describe(c);
                    }
                problems << QStringLiteral("%1: %2 at %3,%4 %5x%6 leaves the %7x%8 phone (widest: %9 %10)")
                                .arg(where, describe(w))
                                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                .arg(area.width()).arg(area.height())
                                .arg(widest).arg(most);
                reported.insert(w);
                continue;
            }
            if (auto* sheet = qobject_cast<MobileSheet*>(w)) checkSheet(where, sheet);
            checkText(where, w, r, viewport, picture);
            checkField(where, w, r, viewport, picture);
        }
        checkHovered(where);
    }

    // Whether r is shown whole and nothing covers it.
    bool inPlainView(const QWidget* w, const QRect& r, const QWidget* viewport) const {
        if (!phone->rect().contains(r)) return false;
        for (const QWidget* v = viewport; v; v = scrollViewportOf(v->parentWidget()))
            if (!QRect(v->mapTo(phone, QPoint(0, 0)), v->size()).contains(r)) return false;
        QWidget* above = phone->childAt(r.center());
        return !above || above == w || w->isAncestorOf(above) || above->isAncestorOf(w);
    }

    void checkField(const QString& where, QWidget* w, const QRect& r, const QWidget* viewport, const QImage& picture) {
        auto* line = qobject_cast<QLineEdit*>(w);
        auto* plain = qobject_cast<QPlainTextEdit*>(w);
        if ((!line && !plain) || (line && line->isReadOnly()) || (plain && plain->isReadOnly()) || !w->isEnabled())
            return;
        if (!inPlainView(w, r, viewport)) return;
        if (const auto ratio = fieldEdgeContrast(picture, r); ratio && *ratio < 3.0)
            problems << QStringLiteral("%1: the field %2 stands out from its card by only %3")
                            .arg(where, describe(w))
                            .arg(*ratio, 0, 'f', 2);
    }

    // Each shown button with text, hovered in turn: its text must read on its hover look too.
    void checkHovered(const QString& where) {
        bool moved = false;
        for (QAbstractButton* b : phone->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled() || b->text().trimmed().isEmpty()) continue;
            const QRect r(b->mapTo(phone, QPoint(0, 0)), b->size());
            if (!inPlainView(b, r, scrollViewportOf(b))) continue;
            // Inside the frame: the text against the hovered fill, not the frame against the card.
            const QRect inner = r.adjusted(4, 3, -4, -3);
            const QImage resting = phone->grab(inner).toImage();
            QTest::mouseMove(b, b->rect().center());
            moved = true;
            QApplication::processEvents();
            if (!b->underMouse()) continue;
            const QImage picture = phone->grab(inner).toImage();
            const auto ratio = inkContrast(picture, picture.rect());
            // Text seen at rest that all but vanishes under the pointer counts as 1:1.
            if ((ratio && *ratio < 3.0) || (!ratio && inkContrast(resting, resting.rect())))
                problems << QStringLiteral("%1: %2 \"%3\" has contrast %4 while hovered")
                                .arg(where, describe(b), b->text().left(40))
                                .arg(ratio.value_or(1.0), 0, 'f', 2);
        }
        // Off every button again: the next look is the resting one.
        if (moved) {
            QTest::mouseMove(phone, QPoint(2, 2));
            QApplication::processEvents();
        }
    }

    void checkSheet(const QString& where, MobileSheet* sheet) {
        if (sheet->minimumSizeHint().width() > phone->width())
            problems << QStringLiteral("%1: %2 needs %3 px").arg(where, describe(sheet)).arg(sheet->minimumSizeHint().width());
        const QRect shown = phone->rect() & QRect(sheet->mapTo(phone, QPoint(0, 0)), sheet->size());
        std::function<void(QLayout*)> feet = [&](QLayout* layout) {
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                if (item->layout()) feet(item->layout());
                QWidget* w = item->widget();
                if (!w || !w->isVisible()) continue;
                const QRect r(w->mapTo(phone, QPoint(0, 0)), w->size());
                if (!shown.contains(r))
                    problems << QStringLiteral("%1: the foot %2 is out of view").arg(where, describe(w));
            }
        };
        feet(sheet->foot());
    }

    void checkText(const QString& where, QWidget* w, QRect r, const QWidget* viewport, const QImage& picture) {
        QString text;
        bool enabled = w->isEnabled();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QString rest = button->text();
            rest.replace(QStringLiteral("&&"), QString());
            if (rest.contains(QLatin1Char('&')))
                problems << QStringLiteral("%1: %2 shows \"%3\" with a mnemonic").arg(where, describe(w), button->text());
            text = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
            enabled = false; // placeholders are hints, exempt from the contrast floor
        } else {
            return;
        }
        const QString plain = text.trimmed();
        if (plain.isEmpty()) return;
        // What the user wrote is shown as written, also inside a longer text (a tile's title).
        QString rest = plain;
        for (const QString& data : userData) rest.replace(data, QString());
        if (!userData.contains(plain)) {
            if (foreign.contains(plain))
                problems << QStringLiteral("%1: %2 shows \"%3\" from the other language").arg(where, describe(w), plain);
            else if (l10n->isEnglish() && hasHan(rest))
                problems << QStringLiteral("%1: %2 shows \"%3\" in Chinese").arg(where, describe(w), plain);
        }
        if (!enabled) return;
        // Only text shown whole: a scrolled-off part would read a border as the text.
        for (const QWidget* v = viewport; v; v = scrollViewportOf(v->parentWidget()))
            if (!QRect(v->mapTo(phone, QPoint(0, 0)), v->size()).contains(r)) return;
        // Only what nothing covers: a sheet over the screen hides the text under it.
        for (QWidget* above = phone->childAt(r.center()); above; above = nullptr)
            if (above != w && !w->isAncestorOf(above) && !above->isAncestorOf(w)) return;
        if (const auto ratio = inkContrast(picture, r); ratio && *ratio < 3.0)
            problems << QStringLiteral("%1: %2 \"%3\" has contrast %4")
                            .arg(where, describe(w), plain.left(40))
                            .arg(*ratio, 0, 'f', 2);
    }
};

} // namespace zp::test::phone_walk
