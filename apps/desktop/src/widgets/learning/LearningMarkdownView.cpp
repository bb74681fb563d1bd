#include "apps/desktop/src/widgets/learning/LearningMarkdownView.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/learning/LearningInlineSpans.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <array>
#include <deque>
#include <map>
#include <optional>

namespace zp {

namespace {

constexpr int kIndent = 26;
constexpr int kMarkerBox = 20;
constexpr int kMarkerGap = 6;
constexpr int kItemGap = 6;

enum class Role { heading1, heading2, heading3, paragraph, listItem, listMarker, bulletMarker, quote, imageLabel };

struct RoleStyles {
    LearningSpanStyle base, code, bold;
    Qt::Alignment alignment = Qt::AlignLeft;
};

LearningSpanStyle span(const QStringList& families, double px, QFont::Weight weight, QColor color, double lineHeight,
                       QColor background = {}) {
    return {fontOf(families, px, weight), color, background, lineHeight};
}

RoleStyles stylesFor(Role role, const ThemeTokens& t) {
    const QStringList sans = sansFamilies();
    RoleStyles s;
    s.base = span(sans, 13.5, QFont::Normal, t.ink2, 1.85);
    s.code = span(monoFamilies(), 12, QFont::Normal, t.ink2, 1.6, t.sunken);
    s.bold = span(sans, 13.5, QFont::Bold, t.ink, 1.85);
    switch (role) {
    case Role::heading1:
    case Role::heading2:
    case Role::heading3: {
        const double px = role == Role::heading1 ? 22 : role == Role::heading2 ? 18 : 15.5;
        const double lh = role == Role::heading1 ? 1.35 : role == Role::heading2 ? 1.4 : 1.5;
        s.base = span(sans, px, role == Role::heading3 ? QFont::DemiBold : QFont::Bold, t.ink, lh);
        s.bold = span(sans, px, QFont::Bold, t.ink, lh);
        break;
    }
    case Role::paragraph: break;
    case Role::listItem:
        s.base.lineHeight = 1.8;
        s.bold.lineHeight = 1.8;
        break;
    case Role::listMarker:
        s.base = span(sans, 13.5, QFont::Bold, t.ink, 1.8);
        s.alignment = Qt::AlignRight;
        break;
    case Role::bulletMarker:
        s.base = span(sans, 15, QFont::Bold, t.ink, 1.62);
        s.alignment = Qt::AlignRight;
        break;
    case Role::quote:
        s.base = span(sans, 13.5, QFont::Normal, t.meta, 1.8);
        s.bold = span(sans, 13.5, QFont::Bold, t.ink, 1.8);
        break;
    case Role::imageLabel: s.base.color = t.meta; break;
    }
    return s;
}

// Fonts are costly to make; a handout has thousands of texts in a handful of roles.
const RoleStyles& cachedStyles(Role role, const ThemeTokens& t) {
    struct Cached {
        std::optional<ThemeTokens> tokens;
        RoleStyles styles;
    };
    static std::array<Cached, 9> cache;
    Cached& c = cache[static_cast<std::size_t>(role)];
    if (!c.tokens || !(*c.tokens == t)) {
        c.styles = stylesFor(role, t);
        c.tokens = t;
    }
    return c.styles;
}

// One text of a block: the inline runs laid out in lines of a fixed height (the size times the
// line height, the extra shared above and below like half-leading), within a width.
class TextPiece {
public:
    TextPiece(QString text, Role role, bool inline_) : text_(std::move(text)), role_(role), inline_(inline_) {}

    void setText(QString text, const ThemeTokens& t) {
        text_ = std::move(text);
        restyle(t);
    }

    void restyle(const ThemeTokens& t) {
        const RoleStyles& s = cachedStyles(role_, t);
        const std::vector<LearningInlineSpan> spans =
            inline_ ? buildLearningInlineSpans(text_, s.base, s.code, s.bold)
                    : std::vector<LearningInlineSpan>{{text_, s.base}};
        // Runs in the base style need no format of their own: the layout's font and the
        // painter's pen draw them, which keeps a long handout quick to lay out.
        QString all;
        QList<QTextLayout::FormatRange> formats;
        for (const auto& run : spans) {
            const bool plain = run.style.font == s.base.font && run.style.color == s.base.color &&
                               !run.style.background.isValid();
            if (!plain) {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(all.size());
                range.length = static_cast<int>(run.text.size());
                range.format.setFont(run.style.font);
                range.format.setForeground(run.style.color);
                if (run.style.background.isValid()) range.format.setBackground(run.style.background);
                formats << range;
            }
            all += run.text;
        }
        color_ = s.base.color;
        all.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout_.setText(all);
        layout_.setFont(s.base.font);
        layout_.setFormats(formats);
        QTextOption option(s.alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        // Fonts carry their pixel size as points at 96 dpi.
        lineHeight_ = s.base.font.pointSizeF() * 96.0 / 72.0 * s.base.lineHeight;
        width_ = -1;
        heights_.clear();
    }

    // The height at that width. Layouts ask at several widths while a page settles; the
    // heights are kept per width, and the lines are laid out again only to draw.
    int heightAt(int width) const {
        if (width == width_) return height_;
        if (auto it = heights_.find(width); it != heights_.end()) return it->second;
        layOut(width);
        if (heights_.size() >= 8) heights_.clear();
        heights_[width] = height_;
        return height_;
    }

    void draw(QPainter& p, QPointF at, int width) const {
        if (width != width_) layOut(width);
        p.setPen(color_);
        layout_.draw(&p, at);
    }
    // A known height at that width, else one line: cheap, for size hints only.
    int heightGuess(int width) const {
        if (width == width_) return height_;
        auto it = heights_.find(width);
        return it != heights_.end() ? it->second : static_cast<int>(std::ceil(lineHeight_));
    }
    const QString& text() const { return text_; }

private:
    void layOut(int width) const {
        width_ = width;
        double y = 0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y + (lineHeight_ - line.height()) / 2));
            y += std::max(lineHeight_, line.height());
        }
        layout_.endLayout();
        height_ = static_cast<int>(std::ceil(y));
    }

    QString text_;
    Role role_;
    bool inline_;
    mutable QTextLayout layout_;
    double lineHeight_ = 20;
    QColor color_;
    mutable int width_ = -1;
    mutable int height_ = 0;
    mutable std::map<int, int> heights_;
};

Role headingRole(int level) { return level <= 1 ? Role::heading1 : level == 2 ? Role::heading2 : Role::heading3; }

// One block: its texts placed by kind, drawn without child widgets so a long handout stays light.
class MarkdownBlock : public QWidget {
public:
    MarkdownBlock(const LearningMarkdownBlock& block, const LearningImageFetch& fetch, const ThemeTokens& tokens,
                  QWidget* parent)
        : QWidget(parent), kind_(block.kind) {
        // Not Fixed: a fixed policy caps the height at the size hint, which is only a guess.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        using K = LearningMarkdownBlockKind;
        switch (kind_) {
        case K::heading: pieces_.emplace_back(block.lines.value(0), headingRole(block.level), true); break;
        case K::paragraph: pieces_.emplace_back(block.lines.join(QLatin1Char('\n')), Role::paragraph, true); break;
        case K::quote: pieces_.emplace_back(block.lines.join(QLatin1Char('\n')), Role::quote, true); break;
        case K::bulletList:
        case K::orderedList:
            for (const QString& item : block.lines) {
                QString marker = QStringLiteral("·");
                QString content = item;
                if (kind_ == K::orderedList) {
                    const qsizetype space = item.indexOf(QLatin1Char(' '));
                    marker = space < 0 ? item : item.left(space);
                    content = space < 0 ? QString() : item.mid(space + 1);
                }
                pieces_.emplace_back(marker, kind_ == K::orderedList ? Role::listMarker : Role::bulletMarker, false);
                pieces_.emplace_back(content, Role::listItem, true);
            }
            break;
        case K::image: {
            const QString url = block.imageUrl.value_or(QString());
            QString label = !block.alt.isEmpty() ? block.alt : url;
            genericLabel_ = label.isEmpty();
            if (genericLabel_) label = imageWord(parent);
            pieces_.emplace_back(label, Role::imageLabel, false);
            const QUrl address(url);
            if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")) {
                QPointer<MarkdownBlock> self(this);
                loadLearningImage(address, fetch).then(this, [self](const std::optional<QImage>& image) {
                    if (!self || !image) return;
                    self->image_ = *image;
                    self->updateGeometry();
                    self->update();
                });
            }
            break;
        }
        }
        restyle(tokens);
    }

    // Colours and faces of the theme; the view passes its tokens, so no block looks them up
    // among its thousands of siblings.
    void restyle(const ThemeTokens& tokens) {
        if (styled_ && tokens == styledWith_) return;
        styled_ = true;
        styledWith_ = tokens;
        for (auto& piece : pieces_) piece.restyle(tokens);
        updateGeometry();
        update();
    }

    bool hasImage() const { return !image_.isNull(); }
    QString label() const { return kind_ == LearningMarkdownBlockKind::image ? pieces_[0].text() : QString(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // Before the view is on screen it is laid out at passing widths (its default size, the
        // window's); thousands of blocks would lay their text out for each. Until then a guess
        // does, and the view lays itself out again once shown.
        if (!parentWidget() || !parentWidget()->isVisible()) return pieces_.empty() ? 0 : pieces_[0].heightGuess(-1);
        using K = LearningMarkdownBlockKind;
        switch (kind_) {
        case K::heading:
        case K::paragraph: return pieces_[0].heightAt(w - kIndent);
        case K::quote: return pieces_[0].heightAt(w - 24 - 10) + 12;
        case K::bulletList:
        case K::orderedList: {
            int h = 0;
            for (std::size_t i = 0; i + 1 < pieces_.size(); i += 2) {
                if (i > 0) h += kItemGap;
                h += std::max(pieces_[i].heightAt(kMarkerBox), pieces_[i + 1].heightAt(w - kMarkerBox - kMarkerGap));
            }
            return h;
        }
        case K::image: return image_.isNull() ? pieces_[0].heightAt(w - kIndent) : shown(w - kIndent).height();
        }
        return 0;
    }
    // Box layouts take the height from heightForWidth; the hint only needs to be plausible, so
    // it never lays the text out at a width the block may never get.
    QSize sizeHint() const override {
        if (lastWidth_ > 0 && parentWidget() && parentWidget()->isVisible()) return {lastWidth_, heightForWidth(lastWidth_)};
        return {kIndent * 4, pieces_.empty() ? 0 : pieces_[0].heightGuess(-1)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { lastWidth_ = width(); }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::LanguageChange && genericLabel_) {
            pieces_[0].setText(imageWord(this), styledWith_);
            updateGeometry();
            update();
        }
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int w = width();
        using K = LearningMarkdownBlockKind;
        switch (kind_) {
        case K::heading:
        case K::paragraph: pieces_[0].draw(p, {double(kIndent), 0}, w - kIndent); break;
        case K::quote: {
            const ThemeTokens& t = styledWith_;
            p.fillRect(rect(), t.card);
            p.fillRect(QRect(0, 0, 2, height()), t.line);
            pieces_[0].draw(p, {24, 6}, w - 34);
            break;
        }
        case K::bulletList:
        case K::orderedList: {
            double y = 0;
            for (std::size_t i = 0; i + 1 < pieces_.size(); i += 2) {
                pieces_[i].draw(p, {0, y}, kMarkerBox);
                pieces_[i + 1].draw(p, {double(kMarkerBox + kMarkerGap), y}, w - kMarkerBox - kMarkerGap);
                y += std::max(pieces_[i].heightAt(kMarkerBox), pieces_[i + 1].heightAt(w - kMarkerBox - kMarkerGap)) +
                     kItemGap;
            }
            break;
        }
        case K::image:
            if (image_.isNull()) {
                pieces_[0].draw(p, {double(kIndent), 0}, w - kIndent);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRect(QPoint(kIndent, 0), shown(w - kIndent)), image_);
            }
            break;
        }
    }

private:
    static QString imageWord(QWidget* context) {
        return (L10nScope::find(context) ? L10nScope::of(context) : AppLocalizations::zh()).learningImageLabel();
    }
    // Fitted inside the width, left-aligned, never scaled up.
    QSize shown(int w) const {
        if (image_.width() <= w) return image_.size();
        return image_.size().scaled(std::max(1, w), 1 << 20, Qt::KeepAspectRatio);
    }

    LearningMarkdownBlockKind kind_;
    bool genericLabel_ = false; // "Image" in the current language
    int lastWidth_ = 0;
    std::deque<TextPiece> pieces_; // QTextLayout does not move
    QImage image_;
    ThemeTokens styledWith_;
    bool styled_ = false;
};

} // namespace

void LearningMarkdownView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!laidOutShown_) {
        laidOutShown_ = true;
        for (QWidget* block : blockViews_) block->updateGeometry();
        // Each enclosing layout keeps the heights it was given; they all ask again.
        for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) w->updateGeometry();
    }
}

void LearningMarkdownView::changeEvent(QEvent* event) {
    // A theme change reaches every block as a palette change; the view answers it once.
    if (event->type() == QEvent::PaletteChange) {
        const ThemeTokens& tokens = ThemeTokens::of(parentWidget());
        for (QWidget* block : blockViews_) static_cast<MarkdownBlock*>(block)->restyle(tokens);
    }
    QWidget::changeEvent(event);
}

int LearningMarkdownView::gapAbove(const std::vector<LearningMarkdownBlock>& blocks, std::size_t index) {
    if (index == 0 || index >= blocks.size()) return 0;
    int gap = 12;
    const auto& before = blocks[index - 1];
    if (before.kind == LearningMarkdownBlockKind::heading) gap += before.level == 1 ? 8 : before.level == 2 ? 6 : 4;
    const auto& self = blocks[index];
    if (self.kind == LearningMarkdownBlockKind::heading) gap += self.level == 1 ? 24 : self.level == 2 ? 20 : 16;
    return gap;
}

LearningMarkdownView::LearningMarkdownView(std::vector<LearningMarkdownBlock> blocks, LearningImageFetch fetch,
                                           QWidget* parent)
    : QWidget(parent), blocks_(std::move(blocks)) {
    // Never taller than its blocks: extra room in the page belongs to the page.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const ThemeTokens& tokens = ThemeTokens::of(parent);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        auto* w = new MarkdownBlock(blocks_[i], fetch, tokens, this);
        blockViews_.push_back(w);
        w->setObjectName(QStringLiteral("md-block-") + QString::number(i));
        if (const int gap = gapAbove(blocks_, i); gap > 0) column->addSpacing(gap);
        column->addWidget(w);
    }
}

} // namespace zp
