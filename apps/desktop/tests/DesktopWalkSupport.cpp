#include "apps/desktop/tests/DesktopWalkSupport.h"

#include "apps/desktop/src/foundation/controls/PaintedRowsAccessible.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/L10nMembers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zp::test::walk {

namespace {

QString plain(const QString& text) {
    if (Qt::mightBeRichText(text)) return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

QString withoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool elided(const QString& text) { return text.contains(QChar(0x2026)); }

// The part of the window the widget shows, in its own coordinates.
QRect shownPart(const QWidget* w) { return w->visibleRegion().boundingRect(); }

QRect toRoot(const QWidget* w, QWidget* root, const QRect& r) {
    return QRect(w->mapTo(root, r.topLeft()), r.size());
}

SeenText base(QWidget* w, QWidget* root, const QString& kind, const QString& text, const QRect& local) {
    SeenText s;
    s.widget = w;
    s.where = describe(w);
    s.kind = kind;
    s.text = text;
    s.font = w->font();
    s.rect = toRoot(w, root, local);
    s.fullyShown = shownPart(w).contains(local);
    s.elides = elided(text);
    return s;
}

int widestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

void labelText(QLabel* label, QWidget* root, std::vector<SeenText>& out) {
    const QString text = plain(label->text());
    if (text.trimmed().isEmpty()) return;
    const QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                         -label->margin());
    const QFontMetrics fm(label->font());
    QSize size;
    std::optional<int> overflow;
    if (label->wordWrap()) {
        const QRect box = fm.boundingRect(QRect(0, 0, std::max(1, contents.width()), 100000),
                                          int(label->alignment()) | Qt::TextWordWrap, text);
        size = box.size();
        // A word longer than the line, or more lines than the height holds.
        if (box.width() > contents.width() + 1) overflow = box.width() - contents.width();
        else if (box.height() > contents.height() + 2) overflow = box.height() - contents.height();
    } else {
        size = QSize(widestLine(fm, text), fm.height() * int(text.count(QLatin1Char('\n')) + 1));
        if (size.width() > contents.width() + 1) overflow = size.width() - contents.width();
        // Cut at the bottom: lower than its lines.
        else if (size.height() > contents.height() + 2) overflow = size.height() - contents.height();
    }
    const QRect textRect = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               size.boundedTo(contents.size()), contents);
    SeenText s = base(label, root, QStringLiteral("label"), text, textRect);
    s.wraps = label->wordWrap();
    // A label that paints its text cut says so.
    s.elides = s.elides || label->property("elides").toBool();
    if (!s.elides) s.overflowBy = overflow;
    out.push_back(s);
}

void shellLabelText(ShellLabel* label, QWidget* root, std::vector<SeenText>& out) {
    const QString text = label->text();
    if (text.trimmed().isEmpty()) return;
    SeenText s = base(label, root, QStringLiteral("label"), text, label->rect());
    s.wraps = label->hasHeightForWidth();
    // A painted label that cuts its text says so.
    s.elides = s.elides || label->property("elides").toBool();
    const QFontMetrics fm(label->font());
    if (!s.elides) {
        if (!s.wraps && widestLine(fm, text) > label->width() + 1) s.overflowBy = widestLine(fm, text) - label->width();
        else if (!s.wraps && fm.height() > label->height() + 2) s.overflowBy = fm.height() - label->height();
        if (s.wraps && label->heightForWidth(label->width()) > label->height() + 2)
            s.overflowBy = label->heightForWidth(label->width()) - label->height();
    }
    out.push_back(s);
}

void buttonText(QAbstractButton* button, QWidget* root, std::vector<SeenText>& out) {
    QString text = withoutMnemonic(button->text());
    if (text.trimmed().isEmpty()) text = button->accessibleName();
    if (text.trimmed().isEmpty()) return;
    SeenText s = base(button, root, QStringLiteral("button"), text, button->rect());
    const int need = button->sizeHint().width();
    if (!s.elides && !button->property("elides").toBool() && need > button->width() + 2)
        s.overflowBy = need - button->width();
    out.push_back(s);
}

void inputText(QWidget* w, const QString& text, QWidget* root, std::vector<SeenText>& out) {
    if (text.trimmed().isEmpty()) return;
    out.push_back(base(w, root, QStringLiteral("input"), text, w->rect()));
}

void rowTexts(QAbstractItemView* view, QWidget* root, std::vector<SeenText>& out) {
    QAbstractItemModel* model = view->model();
    QWidget* port = view->viewport();
    if (!model || !port->isVisible()) return;
    const QRect shown = shownPart(port);
    const QModelIndex parent = view->rootIndex();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int col = 0; col < model->columnCount(parent); ++col) {
            const QModelIndex index = model->index(row, col, parent);
            const QRect r = view->visualRect(index);
            if (!r.isValid() || !r.intersects(shown)) continue;
            QString text = index.data(Qt::DisplayRole).toString();
            if (text.trimmed().isEmpty()) text = index.data(Qt::AccessibleTextRole).toString();
            if (text.trimmed().isEmpty()) continue;
            SeenText s;
            s.widget = view;
            s.where = describe(view) + QStringLiteral("[row %1]").arg(row);
            s.kind = QStringLiteral("row");
            s.text = text;
            s.font = view->font();
            s.rect = toRoot(port, root, r);
            s.fullyShown = shown.contains(r);
            // Delegates cut their rows to the column.
            s.elides = true;
            out.push_back(s);
        }
        // Rows below the shown part are not built by the view's paint either.
        const QRect first = view->visualRect(model->index(row, 0, parent));
        if (first.isValid() && first.top() > shown.bottom()) break;
    }
}

// A painted list tells its rows' names and places through its accessibility interface.
void paintedRowTexts(QWidget* w, const PaintedRows& rows, QWidget* root, std::vector<SeenText>& out) {
    const QRect shown = shownPart(w);
    for (int row = 0; row < rows.paintedRowCount(); ++row) {
        const QRect r = rows.paintedRowRect(row);
        const QString text = rows.paintedRowName(row);
        if (!r.isValid() || !r.intersects(shown) || text.trimmed().isEmpty()) continue;
        SeenText s = base(w, root, QStringLiteral("row"), text, r);
        s.where = describe(w) + QStringLiteral("[row %1]").arg(row);
        // The row draws its own parts, cut to the row; the name lists them all.
        s.elides = true;
        out.push_back(s);
    }
}

} // namespace

QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("?");
    if (!w->objectName().isEmpty()) return w->objectName();
    QString out = QString::fromLatin1(w->metaObject()->className());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) return out + QStringLiteral(" in ") + p->objectName();
    return out;
}

std::vector<SeenText> collectTexts(QWidget* root) {
    std::vector<SeenText> out;
    if (!root->windowTitle().isEmpty()) {
        SeenText title;
        title.widget = root;
        title.where = QStringLiteral("window title");
        title.kind = QStringLiteral("title");
        title.text = root->windowTitle();
        out.push_back(title);
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != root->window()) continue;
        if (w->visibleRegion().isEmpty()) continue;
        if (!w->toolTip().isEmpty()) {
            SeenText tip;
            tip.widget = w;
            tip.where = describe(w);
            tip.kind = QStringLiteral("tooltip");
            tip.text = plain(w->toolTip());
            out.push_back(tip);
        }
        if (auto* rows = dynamic_cast<PaintedRows*>(w)) {
            paintedRowTexts(w, *rows, root, out);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            labelText(label, root, out);
        } else if (auto* shell = qobject_cast<ShellLabel*>(w)) {
            shellLabelText(shell, root, out);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            buttonText(button, root, out);
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            inputText(w, line->text().isEmpty() ? line->placeholderText() : line->text(), root, out);
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
            inputText(w, edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText(), root, out);
        } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            inputText(w, edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText(), root, out);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            inputText(w, combo->currentText(), root, out);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            rowTexts(view, root, out);
            if (!view->accessibleName().isEmpty()) {
                SeenText s = base(w, root, QStringLiteral("painted"), view->accessibleName(), QRect());
                s.rect = QRect();
                out.push_back(s);
            }
        } else if (!w->accessibleName().trimmed().isEmpty()) {
            // A painted control: its text is its accessible name; its rect is the whole control.
            SeenText s = base(w, root, QStringLiteral("painted"), w->accessibleName(), w->rect());
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            // Containers named for screen readers draw no text of their own.
            if (!w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) s.rect = QRect();
            // A name far longer than the control is a description for screen readers, not its text.
            else if (QFontMetrics(w->font()).horizontalAdvance(s.text) > 2 * w->width()) s.rect = QRect();
            else if (cls == QLatin1String("zp::ChipButton") && w->sizeHint().width() > w->width() + 2)
                s.overflowBy = w->sizeHint().width() - w->width();
            out.push_back(s);
        }
    }
    return out;
}

double relativeLuminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<InkReading> readInk(const QImage& picture, const QRect& rect) {
    const QRect r = rect.intersected(picture.rect());
    if (r.width() < 2 || r.height() < 2) return std::nullopt;
    // Colours in 5-bit steps, so anti-aliasing and gradients do not split one colour into many.
    const auto key = [](QRgb p) { return ((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3); };
    QHash<int, int> counts;
    QHash<int, QRgb> sample;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int k = key(line[x]);
            ++counts[k];
            sample.insert(k, line[x]);
        }
    }
    int bgKey = -1, bgCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bgCount) bgKey = it.key(), bgCount = it.value();
    InkReading reading;
    reading.background = QColor(sample.value(bgKey));
    // The text colour: the contrast that a few of the pixels clearly apart from the background
    // reach, strongest first. Thin strokes cover few pixels fully and the rest shade off towards
    // the background; a frame or rule around the text adds many pixels fainter than its ink. So
    // the few strongest pixels stand for the ink, and a stray dark pixel or two does not.
    struct Candidate {
        QColor colour;
        double ratio;
        int count;
    };
    std::vector<Candidate> candidates;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == bgKey) continue;
        const QColor c(sample.value(it.key()));
        const double ratio = contrastRatio(c, reading.background);
        if (ratio < 1.3) continue;
        reading.inkPixels += it.value();
        candidates.push_back({c, ratio, it.value()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.ratio > b.ratio; });
    const int enough = std::max(2, reading.inkPixels / 40);
    int reached = 0;
    for (const Candidate& c : candidates) {
        reached += c.count;
        reading.ink = c.colour;
        reading.ratio = c.ratio;
        if (reached >= enough) break;
    }
    if (reading.inkPixels == 0) reading.ratio = 1.0;
    return reading;
}

namespace {

struct LanguageTables {
    QSet<QString> zhTexts, enTexts;
    // Latin words the Chinese table uses itself (WebDAV, ABC, ...).
    QSet<QString> zhLatinWords;
};

const LanguageTables& tables() {
    static const LanguageTables t = [] {
        LanguageTables out;
        const AppLocalizations& zh = AppLocalizations::zh();
        const AppLocalizations& en = AppLocalizations::en();
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
        for (const auto& member : plainL10nMembers()) {
            const QString z = member.read(zh), e = member.read(en);
            if (z == e) continue;
            out.zhTexts.insert(z.trimmed());
            out.enTexts.insert(e.trimmed());
            for (auto m = word.globalMatch(z); m.hasNext();) out.zhLatinWords.insert(m.next().captured().toLower());
        }
        out.zhLatinWords.insert(QStringLiteral("english"));
        return out;
    }();
    return t;
}

bool hasHan(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Han) return true;
    return false;
}

} // namespace

QString foreignLanguageReason(const QString& raw, AppLanguage language, const QStringList& userData) {
    QString text = raw;
    for (const QString& data : userData) text.replace(data, QStringLiteral(" "));
    // User data cut short to its widget is still user data.
    if (text.endsWith(QChar(0x2026)))
        for (const QString& data : userData)
            if (data.startsWith(text.chopped(1).trimmed())) return {};
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const LanguageTables& t = tables();
    if (language == AppLanguage::en) {
        if (t.zhTexts.contains(trimmed) && !t.enTexts.contains(trimmed)) return QStringLiteral("a Chinese table text");
        // The language chip names Chinese in its own words in both languages.
        if (hasHan(QString(text).remove(QStringLiteral("简体中文")))) return QStringLiteral("Han characters");
        return {};
    }
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    bool ownWordsOnly = true;
    for (auto m = word.globalMatch(trimmed); m.hasNext();)
        if (!t.zhLatinWords.contains(m.next().captured().toLower())) ownWordsOnly = false;
    // A name the Chinese table writes in Latin letters too (the program's own) is no English text.
    if (t.enTexts.contains(trimmed) && !t.zhTexts.contains(trimmed) && !ownWordsOnly)
        return QStringLiteral("an English table text");
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // Paths, addresses, file names and key names are not words of a language.
        if (token.contains(QRegularExpression(QStringLiteral("[/\\\\@:.+_=#0-9-]")))) continue;
        for (auto m = word.globalMatch(token); m.hasNext();) {
            const QString w = m.next().captured();
            if (!t.zhLatinWords.contains(w.toLower())) return QStringLiteral("the English word \"%1\"").arg(w);
        }
    }
    return {};
}

QString pageOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName();
        if (name.startsWith(QLatin1String("settings-tab-content-"))) return QStringLiteral("settings/") + name.mid(21);
        if (name.startsWith(QLatin1String("page-"))) return name.mid(5);
        if (name == QLatin1String("shell-rail")) return QStringLiteral("tool rail");
        if (name == QLatin1String("shell-nav")) return QStringLiteral("navigation");
        if (name == QLatin1String("app-top-bar")) return QStringLiteral("title bar");
    }
    return QStringLiteral("shell");
}

QString ownerOf(const QWidget* w) {
    struct Rule {
        const char* part;
        const char* owner;
    };
    // Matched against class and object names from the widget up; the first hit decides.
    static const Rule rules[] = {
        {"shell-nav", "walk"},        {"shell-brand", "walk"},          {"app-top-bar", "walk"},
        {"DatePicker", "walk"},       {"date-picker", "walk"},          {"QuickTodo", "startup"},
        {"quick-todo", "startup"},    {"RecurringTask", "startup"},     {"recurring-task", "startup"},
        {"TodoRail", "startup"},      {"TodayRail", "startup"},         {"RecurringRail", "startup"},
        {"rail-todo", "startup"},     {"rail-recurring", "startup"},    {"ScrimDialog", "walk"},
        {"OverlayHost", "walk"},      {"DialogChrome", "walk"},         {"ConfirmDialog", "walk"},
        {"PriorityHover", "walk"},    {"HoverCard", "walk"},            {"WebDav", "walk"},
        {"webdav", "walk"},           {"Learning", "learning"},         {"learning", "learning"},
        {"Study", "learning"},        {"Handout", "learning"},          {"HabitOverview", "painted"},
        {"WeekGoalRail", "painted"},  {"HabitManager", "learning"},     {"Project", "projects"},
        {"project", "projects"},      {"Gantt", "projects"},            {"Goal", "learning"},
        {"goal", "learning"},         {"Blueprint", "learning"},        {"blueprint", "learning"},
        {"TodayPage", "startup"},     {"Sync", "walk"},                 {"Calendar", "walk"},
        {"Settings", "walk"},         {"About", "walk"},                {"Snapshots", "walk"},
        {"NavRail", "walk"},          {"AppTopBar", "walk"},            {"ToolRail", "walk"},
        {"LedgerShell", "walk"},
    };
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->isEnabled()) {
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (cls.contains(QLatin1String("DialogButton")) || cls.contains(QLatin1String("OutlineButton")))
            return QStringLiteral("walk");
    }
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QString cls = QString::fromLatin1(p->metaObject()->className());
        const QString name = p->objectName();
        for (const Rule& r : rules)
            if (cls.contains(QLatin1String(r.part)) || name.contains(QLatin1String(r.part)))
                return QString::fromLatin1(r.owner);
    }
    return QStringLiteral("walk");
}

} // namespace zp::test::walk
