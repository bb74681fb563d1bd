#pragma once

#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/controls/HeightsByWidth.h"
#include "apps/desktop/src/foundation/controls/PaintedRowList.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"
#include "core_db/tables/HabitTables.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zp {

class ProviderContainer;

// The parts of an overview row: the source (mark and name) is what drags, the buttons check in
// or undo.
enum class HabitOverviewPart { row, mark, name, progress, checkin, undo, source };

// The habit rows of the Today rail, painted by one widget: each habit's done mark on the date,
// its name whole on as many lines as it needs, its progress and its check-in and undo buttons
// beside the name, or under it where beside they would squeeze the name (the buttons work only
// where check-in is allowed on the date, undo shows only with something to undo). Mark and name drag onto the grid as "habit:<id>". The keyboard moves between rows
// with Up/Down and between the buttons with Left/Right; Enter or Space presses the button.
class HabitOverviewList : public PaintedRowList {
    Q_OBJECT
public:
    explicit HabitOverviewList(ProviderContainer& container, QWidget* parent = nullptr);
    ~HabitOverviewList() override;

    // Rows by habit id; each row's progress is read and followed from here on.
    void setHabits(std::vector<HabitData> habits, std::vector<std::string> doneIds, std::string date, bool open);

    // -1 when no row has the habit.
    int rowOf(const std::string& habitId) const;
    // In the list's coordinates; empty when there is no such row or it does not show the part.
    QRect partRect(const std::string& habitId, HabitOverviewPart part) const;
    // Each part keeps the key its widget had: "overview-habit-<id>" for the source, then
    // "overview-habit-mark-", "overview-habit-name-", "today-habit-progress-",
    // "today-habit-checkin-" and "today-habit-checkin-undo-" followed by the id.
    static QString keyOf(const std::string& habitId, HabitOverviewPart part);
    // The part a key names, in the list's coordinates; empty for a key of no shown part.
    QRect rectOf(const QString& key) const;
    // The mark ("✓" or "○"), the name, the progress or a button's label.
    QString partText(const std::string& habitId, HabitOverviewPart part) const;
    // A button that works: shown, on a date that takes check-ins.
    bool partEnabled(const std::string& habitId, HabitOverviewPart part) const;
    bool isDone(const std::string& habitId) const;
    // The name's lines as painted.
    QStringList nameLines(const std::string& habitId) const;
    std::optional<DragStart> dragStart(const std::string& habitId) const;
    static bool startsDrag(QPoint pressAt, QPoint at, Qt::MouseButtons held);
    // One check-in more, or with undo one less; a failure goes to the page notice.
    void apply(const std::string& habitId, bool undo);
    // The button the keyboard is on in the current row.
    HabitOverviewPart currentPart() const { return currentPart_; }
    // Rows painted since the list was made: only rows in sight are painted.
    int paintedRows() const { return painted_; }
    // Row measures taken since the list was made: a row is measured again only when its
    // width, texts or fonts changed.
    int measuredRows() const { return measured_; }

    int paintedRowCount() const override { return static_cast<int>(rows_.size()); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    static constexpr int rowGap = 6;

protected:
    int partAt(int row, QPoint pos) const override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        HabitData habit;
        bool done = false;
        std::int64_t count = 0;
        QString progress;
        // Laid out for laidWidth_, relative to the row's top.
        int height = 0;
        QStringList lines;
        QRect mark, name, progressBox, checkin, undo;
        // The last measure of the row alone: a long list is asked its height at a few widths
        // over and over while the rail is laid out, and only a changed row needs measuring again.
        struct Measure {
            int width = -1;
            bool beside = true;
            int height = 0;
            int nameHeight = 0;
            QStringList lines;
        };
        // The rail's layouts ask up to eight widths while the window first shows.
        mutable std::array<Measure, 8> measures;
        mutable std::size_t nextMeasure = 0;
        // What no width changes: the progress text's and the name's single-line advance.
        mutable int progressAdvance = -1;
        mutable int nameAdvance = -1;
        void forgetMeasures() const {
            for (Measure& m : measures) m.width = -1;
            progressAdvance = nameAdvance = -1;
        }
    };
    // The same for every row: the buttons and marks, measured once per font and language.
    struct Parts {
        bool known = false;
        QString checkinText, undoText;
        QSize checkin, undo, markDone, markOpen;
        int monoHeight = 0;
    };
    const Parts& parts() const;
    struct Fonts {
        QFont mark, name, mono, button;
        int nameLine = 0;
        double scale = 0;
    };
    void syncFonts();
    void readProgress(Row& row, const AsyncValue<HabitWeekSums>& sums);
    void readAllProgress();
    void follow();
    void layOut(int width) const;
    // A row's pieces other than its name, as measured in its fonts.
    struct Pieces {
        QSize mark, progress, checkin, undo;
        int blockWidth = 0, blockHeight = 0;
    };
    Pieces piecesOf(const Row& row) const;
    // Progress and buttons go beside the names while every name keeps its words whole there.
    bool besideAt(int width) const;
    int measureRow(const Row& row, int width, bool beside, Row* into) const;
    void relayout();
    // As relayout, keeping what each row measured.
    void reflow();
    const Row* rowById(const std::string& habitId) const;
    void paintButton(class QPainter& p, QRect box, const QString& label, bool enabled, bool hovered) const;
    bool buttonWorks(int row, HabitOverviewPart part) const;

    ProviderContainer& container_;
    std::string date_;
    bool open_ = false;
    mutable std::vector<Row> rows_;
    std::map<std::string, int> index_;
    // The rows of before a reload emptied the list, by habit id: their measures still hold.
    mutable std::vector<Row> shelved_;
    std::map<std::string, int> shelvedIndex_;
    std::vector<QMetaObject::Connection> follows_;
    mutable std::vector<int> tops_;
    mutable int laidWidth_ = -1;
    // The last besideAt answer, by width; -1 while none.
    mutable std::pair<int, bool> beside_{-1, true};
    // Layouts ask the height at a few widths again and again.
    mutable HeightsByWidth<8> heights_;
    Fonts fonts_;
    mutable Parts parts_;
    // The progress texts' advances in the progress font, by text.
    mutable QHash<QString, int> progressAdvances_;
    HabitOverviewPart currentPart_ = HabitOverviewPart::checkin;
    bool keyboardFocus_ = false;
    std::optional<QPoint> pressAt_;
    PaintedHit pressed_;
    int painted_ = 0;
    mutable int measured_ = 0;
};

// The Today rail's "Habit overview": every active habit with its done mark on the selected
// date, draggable onto the grid as "habit:<id>", with its own check-in buttons; a note in place
// of the list while loading, on an error or without habits.
class HabitOverviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit HabitOverviewPanel(ProviderContainer& container, QWidget* parent = nullptr);
    HabitOverviewList* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void showNote(const QString& key, const QString& text, bool error);

    ProviderContainer& container_;
    QVBoxLayout* rows_;
    HabitOverviewList* list_;
    QPointer<QWidget> note_;
    // Followed for the selected date: its done marks.
    QMetaObject::Connection sumsFollow_;
    std::string sumsDate_;
};

} // namespace zp
