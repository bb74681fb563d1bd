#pragma once

#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/foundation/controls/HeightsByWidth.h"
#include "apps/desktop/src/foundation/controls/PaintedRowList.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zp {

// One entry of a painted phone list: a framed card, a plain row, a section heading or a line
// of text. The list keeps an entry's measurements while the entry stays equal.
struct MobileCard {
    enum class Kind { card, row, heading, note };
    enum class Lead { none, open, done, star, download };
    enum class Tone { normal, meta, error };

    std::string id; // unique in the list; entries are kept by it
    Kind kind = Kind::card;
    Lead lead = Lead::none;
    Tone tone = Tone::normal;
    QString title;
    QString meta;
    QString detail;
    int metaLines = 2;
    std::optional<double> progress; // a bar under the texts, 0..1
    bool more = false;              // a more button at the end
    bool tappable = false;          // a tap or Enter means something
    QString checkTip;
    QString moreTip;
    QString accessibleName; // what a screen reader says for the card; else title, ", " and meta
    bool operator==(const MobileCard&) const = default;
};

// Cards in one widget that paints only those on screen, each text measured once per text and
// width, however long the list. Open and done leads are a check button, the more button is
// another; a tap on the card is tapped, a long press (500 ms, or the context-menu key) is
// longPressed. The keyboard moves between the cards and rows (arrows), ticks (Space), opens
// (Enter); the widget's accessible name is the current one's, and each entry in sight is an
// accessible list item. Texts follow the app's text scale, measured again when it changes.
class MobileCardList : public PaintedRowList {
    Q_OBJECT
public:
    explicit MobileCardList(QWidget* parent);
    ~MobileCardList() override;

    // Shows cards in this order; entries equal to the ones before keep their measurements
    // (all are measured again when force is set, after a language change).
    void setCards(std::vector<MobileCard> cards, bool force = false);
    // The same without a card for each entry: count entries, the i-th named idAt(i); make(i)
    // builds one that is new, or that changed(i) says differs from the one shown. A list that
    // keeps its order copies nothing.
    void setCards(std::size_t count, const std::function<std::string_view(std::size_t)>& idAt,
                  const std::function<bool(std::size_t)>& changed, const std::function<MobileCard(std::size_t)>& make,
                  bool force = false);
    std::size_t rowCount() const { return rows_.size(); }
    // The id of the entry at row, in the order shown; empty past the end.
    QString idAt(std::size_t row) const;
    const MobileCard* cardOf(const QString& id) const;
    // At the list's width; null when the card is not listed (or has no such button).
    QRect cardRect(const QString& id) const;
    QRect checkRect(const QString& id) const;
    QRect moreRect(const QString& id) const;
    QString accessibleNameOf(const QString& id) const;
    // The card the keyboard acts on (currentRow(), or -1); its id, empty for none.
    QString currentId() const;
    // The text scale the texts were measured at.
    double textScale() const { return scale_; }
    // Rows whose texts were measured since the list was made, and rows drawn by the last paint.
    std::size_t measuredRows() const { return measured_; }
    std::size_t paintedRows() const { return painted_; }
    mobile_ui::LongPress* longPress() const { return longPress_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    int paintedRowCount() const override { return static_cast<int>(rows_.size()); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;
    int rowAt(QPoint pos) const override;

Q_SIGNALS:
    void cardTapped(const QString& id);
    void cardLongPressed(const QString& id);
    void cardCheckRequested(const QString& id);
    void cardMoreRequested(const QString& id);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    int partAt(int row, QPoint pos) const override;
    bool rowReachable(int row) const override { return reachable(row); }
    // A phone has no pointer hovering over its cards.
    void hoverChanged(PaintedHit, PaintedHit) override {}

public:
    struct Fonts;

private:
    struct Row;
    enum class Part { none, card, check, more };
    // True when the text scale changed since the texts were measured; they are measured again.
    bool syncScale() const;
    void place() const;
    int rowAtY(int y) const;
    Part partAt(const QPoint& at, int* row) const;
    const Row* rowOf(const QString& id) const;
    bool acts(int row) const;
    bool reachable(int row) const;
    void setCurrent(int row);
    void announceCurrent();

    std::vector<std::unique_ptr<Row>> rows_;
    std::unordered_map<std::string, std::size_t> index_;
    mutable std::vector<int> tops_{0};
    mutable int placedWidth_ = -1;
    mutable HeightsByWidth<3> totals_;
    mutable std::size_t measured_ = 0;
    std::size_t painted_ = 0;
    mutable double scale_ = 1.0;
    mutable const Fonts* fonts_;
    int pressRow_ = -1;
    Part pressPart_ = Part::none;
    mobile_ui::LongPress* longPress_;
};

} // namespace zp
