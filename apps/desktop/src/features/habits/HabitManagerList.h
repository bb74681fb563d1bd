#pragma once

#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/foundation/controls/PaintedRowList.h"
#include "core_domain/Enums.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zp {

class AppLocalizations;
class ChipRow;
class ProviderContainer;

// The parts of a habit row that show something or take a click.
enum class HabitCell { name, frequency, progress, checkin, undo, remove };

// The habit manager's list: one painted row per habit, drawn from the theme and the strings at
// paint time. A row reads its progress only once it is painted or asked about, and listens to
// that progress from then on, so a check-in repaints the rows it touched. Only the row being
// edited gets widgets: the one name field, or the one frequency editor. It writes nothing: the
// page's callbacks do, and an editor closes only when its callback reports success.
// Keyboard: Up/Down pick the row, Left/Right its part, Enter or Space act on it.
class HabitManagerList : public PaintedRowList {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const std::string& id)> onDelete;
        std::function<void(const std::string& id, bool undo)> onCheckin;
        std::function<bool(const std::string& id, const QString& name)> onRename;
        std::function<bool(const std::string& id, std::optional<HabitFrequencyUnit>, std::optional<int>)>
            onSetFrequency;
    };

    HabitManagerList(ProviderContainer& container, Callbacks callbacks, QWidget* parent = nullptr);
    ~HabitManagerList() override;

    // Rows are kept by habit id, so an open editor survives a reload.
    void setHabits(std::vector<HabitData> habits, const std::string& today);
    const std::vector<HabitData>& habits() const { return habits_; }
    bool hasRow(const std::string& id) const { return index_.count(id) > 0; }
    std::optional<HabitData> habit(const std::string& id) const;

    // In the list's coordinates; empty when there is no such row or the part is not shown.
    QRect rowRect(const std::string& id) const;
    QRect cellRect(const std::string& id, HabitCell cell) const;
    QString cellText(const std::string& id, HabitCell cell) const;
    bool isDone(const std::string& id) const;

    void startNameEdit(const std::string& id);
    void commitName();
    void cancelNameEdit();
    void startFreqEdit(const std::string& id);
    void chooseUnit(std::optional<HabitFrequencyUnit> unit);
    void commitFrequency();
    bool editingName(const std::string& id) const { return editingName_ && editedId_ == id; }
    bool editingFrequency(const std::string& id) const { return editingFrequency_ && editedId_ == id; }

    // The keyboard's row and part.
    void setCurrent(const std::string& id, HabitCell cell);
    std::optional<std::string> currentId() const { return currentId_; }
    HabitCell currentCell() const { return currentCell_; }

    int paintedRowCount() const override { return static_cast<int>(habits_.size()); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;
    // The keyboard's row follows its habit through reloads.
    int paintedCurrentRow() const override;
    int rowAt(QPoint pos) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    int partAt(int row, QPoint pos) const override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Metrics;
    struct Hit {
        int row = -1;
        std::optional<HabitCell> cell;
        bool operator==(const Hit&) const = default;
    };

    const AppLocalizations& l10n() const;
    struct RowGeometry {
        std::optional<HabitProgress> progress;
        QString progressText;
        QRect name, frequency, progressBox, checkin, undo, remove;
    };
    const RowGeometry& geometryAt(int row) const;
    int rowOf(const std::string& id) const;
    std::optional<HabitProgress> progressAt(int row) const;
    QRect rowRectAt(int row) const;
    QRect cellRectAt(int row, HabitCell cell) const;
    QString textAt(int row, HabitCell cell) const;
    std::vector<HabitCell> cellsAt(int row) const;
    Hit hitAt(const QPoint& pos) const;
    // The base's hit: part 0 is the row, else the cell + 1.
    static Hit cellHit(PaintedHit hit);
    Hit hoveredCell() const { return cellHit(hovered()); }
    void activate(int row, HabitCell cell);
    void measure();
    void relayout();
    int editorWidth() const;
    void placeEditors();
    void styleEditors();
    void makeFreqEditor();
    void syncFreqEditor();
    void closeEditors();
    void moveCurrent(int rows, int cells);
    void showCurrent();
    void repaintRow(const std::string& id);

    ProviderContainer& container_;
    Callbacks callbacks_;
    std::unique_ptr<Metrics> metrics_;
    std::vector<HabitData> habits_;
    std::map<std::string, int> index_;
    std::string today_;
    // tops_[r] is the top of row r; the last entry is the bottom of the last row.
    std::vector<int> tops_;
    mutable std::vector<std::optional<RowGeometry>> geometry_;
    // The progress each painted row listens to, by habit id.
    mutable std::map<std::string, std::pair<HabitProgressQuery, QMetaObject::Connection>> followed_;
    Hit pressed_;
    std::optional<std::string> currentId_;
    HabitCell currentCell_ = HabitCell::checkin;

    // The one row with an open editor.
    std::string editedId_;
    bool editingName_ = false;
    bool editingFrequency_ = false;
    QLineEdit* nameEdit_ = nullptr;
    QWidget* freqEditor_ = nullptr;
    std::string freqEditorId_;
    ChipRow* units_ = nullptr;
    QLineEdit* timesEdit_ = nullptr;
    QPushButton* freqSave_ = nullptr;
    QLabel* freqError_ = nullptr;
    std::optional<HabitFrequencyUnit> editUnit_;
    QString frequencyError_;
    const QEvent* lastPress_ = nullptr;
};

} // namespace zp
