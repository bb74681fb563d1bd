#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_data/calendar/DayStats.h"
#include "core_data/stores/ProjectStore.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zp {

// One closure bar's figure.
struct LoopSegmentEntry {
    QString mark;
    double ratio = 0; // 0..1, the filled share
    bool needsAttention = false;
    bool operator==(const LoopSegmentEntry&) const = default;
};

// Plan, backfill, review and mood, in that order.
std::vector<LoopSegmentEntry> loopSegmentEntries(const DayStats& stats);

// Active projects without progress for three days or more, as of today; read again when
// today moves on or the project tables change.
extern const AsyncProvider<std::vector<ProjectStall>> stalledProjectsProvider;
// The stall hints hidden for the day, as "<project id>|<today>"; in memory only, and empty
// again once today moves on.
extern const StateProvider<std::set<std::string>> stallDismissedProvider;

// A labelled bar: mark, label, value, and a track filled to the entry's ratio; drawn in the
// accent colours when the entry needs attention.
class LoopHintBar : public QWidget {
    Q_OBJECT
public:
    LoopHintBar(const QString& key, QWidget* parent = nullptr);
    void setValues(const LoopSegmentEntry& entry, const QString& label, const QString& value);

    const LoopSegmentEntry& entry() const { return entry_; }
    const QString& label() const { return label_; }
    const QString& value() const { return value_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LoopSegmentEntry entry_;
    QString label_, value_;
};

// "0" to "100" spread over the full width under the bars.
class LoopTickAxis : public QWidget {
    Q_OBJECT
public:
    explicit LoopTickAxis(const QString& key, QWidget* parent = nullptr);
    static QFont tickFont(const QWidget* context);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The stalled projects not dismissed today, each with "Don't mention it today".
// The hints are made once the view the rail sits in has painted (or they paint themselves):
// the panel is far down the rail, below the first frame, and a long history has many stalled
// projects.
class StallHints : public QWidget {
    Q_OBJECT
public:
    explicit StallHints(ProviderContainer& container, QWidget* parent = nullptr);
    void dismiss(const std::string& projectId);
    // Whether the hints still wait for that first paint.
    bool waiting() const { return waiting_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void painted();

    ProviderContainer& container_;
    QVBoxLayout* column_;
    QPointer<QWidget> view_;
    bool waiting_ = true;
    bool queued_ = false;
};

// The Today rail's "Loop hint": how far the selected day is closed on its four channels,
// then the stall hints.
class LoopHintPanel : public QWidget {
    Q_OBJECT
public:
    explicit LoopHintPanel(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    std::vector<LoopHintBar*> bars_;
};

} // namespace zp
