#include "apps/desktop/src/widgets/learning/LearningMarkdownView.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/learning/LearningInlineSpans.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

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

// One text of a block, laid out by a document of its own at the width it is given.
class MarkdownText : public QWidget {
public:
    MarkdownText(QString text, Role role, bool inline_, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), role_(role), inline_(inline_) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        doc_.setDocumentMargin(0);
        doc_.setUndoRedoEnabled(false);
        restyle();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        doc_.setTextWidth(std::max(1, w));
        return static_cast<int>(std::ceil(doc_.size().height()));
    }
    QSize sizeHint() const override {
        const int w = width() > 0 ? width() : 400;
        return {static_cast<int>(std::ceil(doc_.idealWidth())), heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
    QString text() const { return text_; }

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ParentChange) restyle();
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        doc_.setTextWidth(width());
        doc_.drawContents(&p, rect());
    }

private:
    void restyle() {
        const ThemeTokens& tokens = ThemeTokens::of(parentWidget());
        if (painted_ && tokens == styledWith_) return;
        styledWith_ = tokens;
        painted_ = true;
        const RoleStyles s = stylesFor(role_, tokens);
        doc_.clear();
        doc_.setDefaultFont(s.base.font);
        QTextCursor cursor(&doc_);
        QTextBlockFormat block;
        block.setLineHeight(s.base.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        block.setAlignment(s.alignment);
        cursor.setBlockFormat(block);
        auto insert = [&cursor](const QString& text, const LearningSpanStyle& style) {
            QTextCharFormat format;
            format.setFont(style.font);
            format.setForeground(style.color);
            if (style.background.isValid()) format.setBackground(style.background);
            cursor.insertText(text, format);
        };
        if (!inline_) {
            insert(text_, s.base);
        } else {
            for (const auto& run : buildLearningInlineSpans(text_, s.base, s.code, s.bold)) insert(run.text, run.style);
        }
        updateGeometry();
        update();
    }

    QString text_;
    Role role_;
    bool inline_;
    mutable QTextDocument doc_;
    ThemeTokens styledWith_;
    bool painted_ = false;
};

Role headingRole(int level) { return level <= 1 ? Role::heading1 : level == 2 ? Role::heading2 : Role::heading3; }

QWidget* indented(QWidget* child, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kIndent, 0, 0, 0);
    layout->setSpacing(0);
    child->setParent(box);
    layout->addWidget(child);
    return box;
}

QWidget* listBlock(const LearningMarkdownBlock& block, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kItemGap);
    const bool ordered = block.kind == LearningMarkdownBlockKind::orderedList;
    for (const QString& item : block.lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(kMarkerGap);
        row->setContentsMargins(0, 0, 0, 0);
        QString marker = QStringLiteral("·");
        QString content = item;
        if (ordered) {
            const qsizetype space = item.indexOf(QLatin1Char(' '));
            marker = space < 0 ? item : item.left(space);
            content = space < 0 ? QString() : item.mid(space + 1);
        }
        auto* markerText = new MarkdownText(marker, ordered ? Role::listMarker : Role::bulletMarker, false, box);
        markerText->setFixedWidth(kMarkerBox);
        row->addWidget(markerText, 0, Qt::AlignTop);
        row->addWidget(new MarkdownText(content, Role::listItem, true, box), 1);
        rows->addLayout(row);
    }
    return box;
}

// The quote's box: a rule on the left and the panel fill behind the text.
class QuoteBox : public QWidget {
public:
    explicit QuoteBox(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.card);
        p.fillRect(QRect(0, 0, 2, height()), t.line);
    }
};

QWidget* quoteBlock(const LearningMarkdownBlock& block, QWidget* parent) {
    auto* box = new QuoteBox(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 6, 10, 6);
    layout->addWidget(new MarkdownText(block.lines.join(QLatin1Char('\n')), Role::quote, true, box));
    return box;
}

// Shows the label until the picture has arrived, then the picture, never wider than it is.
class MarkdownImage : public QWidget {
public:
    MarkdownImage(const LearningMarkdownBlock& block, const LearningImageFetch& fetch, QWidget* parent)
        : QWidget(parent) {
        const QString url = block.imageUrl.value_or(QString());
        QString label = !block.alt.isEmpty() ? block.alt : url;
        if (label.isEmpty()) label = L10nScope::find(parent) ? L10nScope::of(parent).learningImageLabel()
                                                             : AppLocalizations::zh().learningImageLabel();
        // No layout: a parent layout would ask it, not heightForWidth, for the height.
        label_ = new MarkdownText(label, Role::imageLabel, false, this);
        label_->setObjectName(QStringLiteral("md-image-label"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const QUrl address(url);
        if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) return;
        QPointer<MarkdownImage> self(this);
        loadLearningImage(address, fetch).then(this, [self](const std::optional<QImage>& image) {
            if (!self || !image) return;
            self->image_ = *image;
            self->label_->hide();
            self->updateGeometry();
            self->update();
        });
    }

    bool hasImage() const { return !image_.isNull(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        if (image_.isNull()) return label_->heightForWidth(w);
        return shown(w).height();
    }
    QSize sizeHint() const override {
        return image_.isNull() ? label_->sizeHint() : image_.size().boundedTo(QSize(width() > 0 ? width() : 4096, 1 << 20));
    }

protected:
    void resizeEvent(QResizeEvent*) override { label_->setGeometry(0, 0, width(), label_->heightForWidth(width())); }
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), shown(width())), image_);
    }

private:
    // Fitted inside the width, left-aligned, never scaled up.
    QSize shown(int w) const {
        if (image_.width() <= w) return image_.size();
        return image_.size().scaled(w, 1 << 20, Qt::KeepAspectRatio);
    }

    MarkdownText* label_ = nullptr;
    QImage image_;
};

} // namespace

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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const auto& block = blocks_[i];
        QWidget* w = nullptr;
        switch (block.kind) {
        case LearningMarkdownBlockKind::heading:
            w = indented(new MarkdownText(block.lines.value(0), headingRole(block.level), true, nullptr), this);
            break;
        case LearningMarkdownBlockKind::paragraph:
            w = indented(new MarkdownText(block.lines.join(QLatin1Char('\n')), Role::paragraph, true, nullptr), this);
            break;
        case LearningMarkdownBlockKind::bulletList:
        case LearningMarkdownBlockKind::orderedList: w = listBlock(block, this); break;
        case LearningMarkdownBlockKind::quote: w = quoteBlock(block, this); break;
        case LearningMarkdownBlockKind::image: w = indented(new MarkdownImage(block, fetch, nullptr), this); break;
        }
        w->setObjectName(QStringLiteral("md-block-") + QString::number(i));
        if (const int gap = gapAbove(blocks_, i); gap > 0) column->addSpacing(gap);
        column->addWidget(w);
    }
    column->addStretch(1);
}

} // namespace zp
