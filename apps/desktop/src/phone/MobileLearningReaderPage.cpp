/*
 * Shows a material's downloaded handout as one read-only text cut to a section, or, without a
 * file, its summary, its source and a download button. reload() reads material and file into
 * payload_ and hands over to rebuild(), which draws from payload_, loadError_, error_ and busy_
 * and reads nothing itself. With text at hand, the blocks go from the parser through the section
 * pick into HandoutView, which writes them into its document. download() sets busy_ and redraws;
 * its ending either reloads, to find the new file, or keeps the error and redraws.
 */
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileReaderBlocks.h"
#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileLearningDownloadProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "core_data/repositories/LearningRepository.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

using Kind = MobileReaderBlock::Kind;

// The whole file as UTF-8; anything else is a failure, not a garbled page.
QString readUtf8(const QString& path) {
    QFile file(path);
    // QFile tells of a failed open by its return value; as an exception it goes the same way as
    // bad text, out of load() and into loadError_ in reload().
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    // The decoder does not stop at bad bytes but puts replacement characters in their place and
    // notes the error, so the check comes after decoding and before the text is handed out.
    if (decode.hasError()) throw std::runtime_error("not UTF-8 text: " + path.toStdString());
    return text;
}

// Levels 1 to 3 step down through 22, 19 and 17. Other levels get 15, the size fill() gives a
// paragraph, so such a heading stands out by its weight and the gap above it.
double headingSize(int level) {
    switch (level) {
    case 1: return 22;
    case 2: return 19;
    case 3: return 17;
    default: return 15;
    }
}

// The handout as one read-only document, built block by block from plain text (never markup),
// so a long handout is laid out as it is scrolled rather than all at once.
class HandoutView : public QTextEdit {
public:
    HandoutView(const std::vector<MobileReaderBlock>& blocks, QWidget* parent) : QTextEdit(parent) {
        setObjectName(QStringLiteral("mobile-learning-reader-text"));
        setReadOnly(true);
        setAcceptRichText(false);
        // Has to be off before fill() runs, or the document would keep undo steps for text that is
        // written once and not edited.
        setUndoRedoEnabled(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        const ThemeTokens& t = ThemeTokens::of(parent);
        mobile_ui::followTheme(this, [](QWidget* w, const ThemeTokens& tokens) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, tokens.paper);
            p.setColor(QPalette::Text, tokens.ink);
            w->setPalette(p);
        });
        // The same 16 that buildWithBody() leaves at the sides of the lines above, so the handout
        // lines up with them.
        document()->setDocumentMargin(16);
        fill(blocks, t);
    }

private:
    // Writes the blocks one after another with a single cursor. fresh says that the cursor stands
    // in an empty block that can be used as it is; first says that nothing has been written yet.
    // For a paragraph, a code block and a paragraph: the first fills the document's own block, the
    // code goes into a new frame, and the last takes the empty block behind that frame, so
    // insertBlock() is not called at all.
    void fill(const std::vector<MobileReaderBlock>& blocks, const ThemeTokens& t) {
        QTextCursor cursor(document());
        // Groups the insertions into one change, so the layout hears of them once, at
        // endEditBlock(), and not block by block.
        cursor.beginEditBlock();
        // The document's first block, and the one after a code box, are there to be filled.
        bool fresh = true;
        bool first = true;
        for (const auto& block : blocks) {
            QTextBlockFormat bf;
            bf.setBottomMargin(8);
            QTextCharFormat cf;
            cf.setFont(fontOf(sansFamilies(), 15));
            cf.setForeground(t.ink);
            QString text = block.text;
            // Lines inside one block break softly, so the block keeps one margin.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            switch (block.kind) {
            case Kind::heading:
                cf.setFont(fontOf(sansFamilies(), headingSize(block.level), QFont::DemiBold));
                // At the very top the document margin already gives the space; a further 10 would
                // push the first heading down.
                if (!first) bf.setTopMargin(10);
                break;
            case Kind::paragraph: break;
            case Kind::bullet:
                bf.setLeftMargin(12);
                // The sign is part of the text itself, not a list format. An ordered item keeps
                // its text as it came.
                if (!block.ordered) text = QStringLiteral("• ") + text;
                break;
            case Kind::quote:
                bf.setLeftMargin(12);
                cf.setFontItalic(true);
                cf.setForeground(t.ink2);
                break;
            case Kind::code: {
                // The frame carries the background and the padding, so the lines of code share one
                // box. Its bottom margin of 12 sets the distance to what follows, which is why the
                // block inside gets a bottom margin of 0.
                QTextFrameFormat box;
                box.setBackground(t.sunken);
                box.setPadding(10);
                box.setBorder(0);
                box.setTopMargin(4);
                box.setBottomMargin(12);
                cursor.insertFrame(box);
                bf.setBottomMargin(0);
                bf.setNonBreakableLines(true);
                cf.setFont(fontOf(monoFamilies(), 13));
                cursor.setBlockFormat(bf);
                cursor.setBlockCharFormat(cf);
                cursor.insertText(text, cf);
                // insertFrame() left the cursor inside the box. Going to the end of the document
                // takes it out, into the empty block behind the frame; without this the next block
                // would land in the box.
                cursor.movePosition(QTextCursor::End);
                fresh = true;
                first = false;
                // Format and text are already in place, so the shared ending below must be
                // skipped, or the code would be written a second time.
                continue;
            }
            }
            if (fresh) {
                cursor.setBlockFormat(bf);
                cursor.setBlockCharFormat(cf);
            } else {
                cursor.insertBlock(bf, cf);
            }
            cursor.insertText(text, cf);
            fresh = false;
            first = false;
        }
        cursor.endEditBlock();
        // The text went in through a separate cursor; the view's own one is put at the start so
        // the handout opens at its top.
        moveCursor(QTextCursor::Start);
    }
};

} // namespace

MobileLearningReaderPage::MobileLearningReaderPage(ProviderContainer& container, std::string materialId,
                                                   QString sectionTitle, QWidget* parent)
    : QDialog(phoneLayerOf(parent)), container_(container), materialId_(std::move(materialId)),
      sectionTitle_(std::move(sectionTitle)) {
    setObjectName(QStringLiteral("mobile-learning-reader"));
    // Closing destroys the page, also while a download is running, so a late ending must not touch
    // it unchecked; download() holds a QPointer for that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // Over the whole phone, inside its window: a page of the phone, not a window beside it.
    keepInPhone(this, PhoneOverlayFit::fullPage);
    const ThemeTokens& t = ThemeTokens::of(parent);
    followThemePalette(this, QPalette::Window);
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("mobile-learning-reader-back"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    back->setFixedSize(40, 40);
    mobile_ui::setTextColor(back, t.ink);
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
    bar->addWidget(back);
    // Created empty, since its words may depend on the language; rebuild() fills it. It stays in
    // the bar while the part below is replaced.
    title_ = mobile_ui::label({}, 17, t.ink, this, QStringLiteral("mobile-learning-reader-title"));
    title_->setFont(mobile_ui::font(title_, sansFamilies(), 17, QFont::DemiBold));
    title_->setWordWrap(false);
    bar->addWidget(title_, 1);
    outer->addLayout(bar);

    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(bodyLayout_, 1);
    // Comes last: rebuild() writes to title_ and bodyLayout_, which have no value before the lines
    // above have set them.
    reload();
}

void MobileLearningReaderPage::changeEvent(QEvent* event) {
    // New words need a new drawing but no new data, so the payload, a running download and an
    // error on show are all kept.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QDialog::changeEvent(event);
}

// Has three outcomes besides throwing: missing set when there is no such material, text set when
// the file was read, and neither when the material is there without a file. text and missing are
// not set together, and text implies material, which rebuild() relies on.
MobileLearningReaderPage::Payload MobileLearningReaderPage::load() const {
    LearningRepository* repository = container_.read(learningRepositoryProvider);
    Payload payload;
    payload.material = repository->findMaterial(materialId_);
    if (!payload.material) {
        payload.missing = true;
        return payload;
    }
    // No path and a path of blanks both end up empty here and count as not downloaded.
    const QString path = QString::fromStdString(payload.material->downloadedPath.value_or("")).trimmed();
    // A recorded path whose file is gone counts as no text: the download is offered again.
    if (!path.isEmpty() && QFileInfo(path).isFile()) payload.text = readUtf8(path);
    return payload;
}

void MobileLearningReaderPage::reload() {
    // Emptied before the read: when load() throws, the assignment to payload_ does not happen, and
    // an older payload would stay next to the new error.
    payload_.reset();
    loadError_.clear();
    error_.clear();
    if (auto error = attempt([&] { payload_ = load(); })) loadError_ = *error;
    rebuild();
}

void MobileLearningReaderPage::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    title_->setText(sectionTitle_.isEmpty() ? l.mobileLearningReaderTitle() : sectionTitle_);
    auto* body = mobile_ui::replaceBody(body_, bodyLayout_, this);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    // load() sets text only after it has found the material, so both can be dereferenced. This
    // branch gets no scroll area because HandoutView scrolls by itself; two nested ones would
    // compete.
    if (loadError_.isEmpty() && payload_ && payload_->text) {
        buildWithBody(outer, body, *payload_->material, *payload_->text);
        return;
    }
    // Everything else is a short list of its own.
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("mobile-learning-reader-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Must be asked before the test for an empty payload_: a failed load leaves payload_ empty
    // too, and would otherwise show as still loading.
    if (!loadError_.isEmpty()) {
        column->addStretch();
        column->addWidget(mobile_ui::label(l.mobileLoadFailed(loadError_), 13, t.accentInk, content,
                                           QStringLiteral("mobile-learning-reader-load-failed")),
                          0, Qt::AlignHCenter);
    } else if (!payload_) {
        column->addStretch();
        column->addWidget(mobile_ui::label(l.mobileLoading(), 13, t.meta, content), 0, Qt::AlignHCenter);
    } else if (payload_->missing) {
        column->addWidget(mobile_ui::label(l.mobileLearningReaderNoBody(), 14, t.meta, content,
                                           QStringLiteral("mobile-learning-reader-missing")));
    } else {
        buildWithoutBody(column, content, *payload_->material);
    }
    // Together with the stretch put in first by the error and loading branches, this centres their
    // line vertically; in the other two it pushes the content to the top.
    column->addStretch();
}

void MobileLearningReaderPage::buildWithBody(QVBoxLayout* column, QWidget* body, const LearningMaterialData& material,
                                             const QString& text) {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(16, 0, 16, 0);
    head->setSpacing(6);
    head->addWidget(mobile_ui::label(QString::fromStdString(material.title), 13, t.meta, body,
                                     QStringLiteral("mobile-learning-reader-material")));
    // The whole text is parsed first and then cut down to the section of this title. The blocks
    // that come back are drawn whether or not it was found; found decides just on the notice above
    // them.
    const MobileReaderSectionPick pick = pickMobileReaderSection(parseMobileReaderBlocks(text), sectionTitle_);
    if (!pick.found)
        head->addWidget(mobile_ui::label(l.mobileLearningReaderSectionMissing(), 12, t.accentInk, body,
                                         QStringLiteral("mobile-learning-reader-missing-section")));
    column->addLayout(head);
    column->addWidget(new HandoutView(pick.blocks, body), 1);
}

void MobileLearningReaderPage::buildWithoutBody(QVBoxLayout* column, QWidget* body,
                                                const LearningMaterialData& material) {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* title = mobile_ui::label(QString::fromStdString(material.title), 17, t.ink, body,
                                   QStringLiteral("mobile-learning-reader-material"));
    title->setFont(mobile_ui::font(title, sansFamilies(), 17, QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(mobile_ui::label(l.mobileLearningReaderNoBody(), 14, t.ink2, body,
                                       QStringLiteral("mobile-learning-reader-empty")));
    column->addWidget(mobile_ui::label(l.mobileLearningReaderDownloadHint(), 12, t.meta, body));
    // A missing summary and a blank one are treated alike: neither the heading nor the text is
    // shown.
    const QString summary = QString::fromStdString(material.summary.value_or("")).trimmed();
    if (!summary.isEmpty()) {
        column->addWidget(mobile_ui::label(l.mobileLearningReaderSummaryLabel(), 12, t.ink2, body,
                                           QStringLiteral("mobile-learning-reader-summary-label")));
        column->addWidget(mobile_ui::label(summary, 14, t.ink, body, QStringLiteral("mobile-learning-reader-summary")));
    }
    // A source URL, even an empty one, stands before the free-text source.
    const QString source =
        QString::fromStdString(material.sourceUrl ? *material.sourceUrl : material.source.value_or("")).trimmed();
    // With a sourceUrl of "" and a source of "Book" the string is empty, so heading and line are
    // both left out.
    if (!source.isEmpty()) {
        column->addWidget(mobile_ui::label(l.mobileLearningReaderSourceLabel(), 12, t.ink2, body,
                                           QStringLiteral("mobile-learning-reader-source-label")));
        column->addWidget(mobile_ui::label(source, 13, t.ink, body, QStringLiteral("mobile-learning-reader-source")));
    }
    if (!error_.isEmpty())
        column->addWidget(mobile_ui::label(l.mobileLearningDownloadFailed(error_), 12, t.accentInk, body,
                                           QStringLiteral("mobile-learning-reader-error")));
    auto* button = mobile_ui::button(busy_ ? l.mobileLearningDownloading() : l.mobileLearningDownloadAction(),
                                     QStringLiteral("mobile-learning-reader-download"), body);
    // The button is made anew by each rebuild(), so its words and its state have to come from
    // busy_ and cannot be kept in the widget.
    button->setEnabled(!busy_);
    connect(button, &QPushButton::clicked, this, [this] { download(); });
    column->addWidget(button);
}

void MobileLearningReaderPage::download() {
    if (busy_ || !payload_ || !payload_->material) return;
    // A copy, because reload() empties payload_ and the row in it would go with it.
    const LearningMaterialData material = *payload_->material;
    busy_ = true;
    error_.clear();
    rebuild();
    QPointer<MobileLearningReaderPage> self(this);
    const auto failed = [](const AppLocalizations& l, const QString& e) { return l.mobileLearningDownloadFailed(e); };
    // The one ending for success, for a service that could not be had and for a failed download. A
    // null failure means success; otherwise the exception is thrown again inside guardedStep(),
    // which turns it into the message to show.
    auto finish = [self, failed](std::exception_ptr failure) {
        if (!self) return;
        self->busy_ = false;
        const auto error = failure ? mobile_ui::guardedStep(self, QStringLiteral("mobile-learning-reader-download"),
                                                            [failure] { std::rethrow_exception(failure); }, failed)
                                   : std::nullopt;
        if (!error) {
            // The returned row is not used; reading again picks up the new path and the text.
            // After a failure rebuild() is called instead, since reload() would clear error_
            // before it could be seen.
            self->reload();
            return;
        }
        self->error_ = *error;
        self->rebuild();
    };
    std::shared_ptr<MobileLearningDownloadService> service;
    // busy_ is already set here, so a failure has to go through finish() as well, or the button
    // would stay disabled.
    if (const std::exception_ptr failure = caught([&] { service = container_.read(mobileLearningDownloadServiceProvider).value(); })) {
        finish(failure);
        return;
    }
    // Both handlers name the page as context and so run in its thread, where widgets may be
    // touched. current_exception() has to be taken inside the onFailed handler, while the
    // exception is still being handled.
    service->download(material)
        .then(this, [finish](const LearningMaterialData&) { finish(nullptr); })
        .onFailed(this, [finish] { finish(std::current_exception()); });
}

} // namespace zp
