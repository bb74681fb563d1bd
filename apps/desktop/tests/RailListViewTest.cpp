#include "apps/desktop/src/foundation/controls/RailListView.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

namespace zp::test {
namespace {

// Rows of one line where the row is wide, two where it is narrow, in the font the list last
// took: a row measured with a stale width or font shows.
class TwoWidthList : public RailListView {
public:
    static constexpr int narrowBelow = 150;

    explicit TwoWidthList(QStringListModel* rows, QWidget* parent) : RailListView(4, parent) {
        setItemDelegate(new Rows(this));
        attach(rows);
    }
    int lineHeight() const { return QFontMetrics(font_).height(); }
    int heightAt(int width) const { return (width < narrowBelow ? 2 : 1) * lineHeight(); }
    int remeasured = 0;
    mutable int measured = 0;

protected:
    // A row whose text says "tall" takes twice the height.
    int rowHeight(int row, int width) const override {
        ++measured;
        const bool tall = model()->index(row, 0).data().toString().startsWith(QStringLiteral("tall"));
        return (tall ? 2 : 1) * heightAt(width);
    }
    bool syncFont() override {
        if (font() == font_) return false;
        font_ = font();
        return true;
    }
    void remeasure() override { ++remeasured; }

private:
    struct Rows : QStyledItemDelegate {
        TwoWidthList* view;
        explicit Rows(TwoWidthList* list) : QStyledItemDelegate(list), view(list) {}
        QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
            const int width = view->viewport()->width();
            return {width, view->heightAt(width)};
        }
    };
    QFont font_;
};

QStringList rowsOf(int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i) rows << QString("Row %1").arg(i);
    return rows;
}

TEST(RailListView, IsAsTallAsItsFirstRowsAtTheWidthTheyGet) {
    QStringListModel model;
    TwoWidthList list(&model, nullptr);
    const int line = list.lineHeight();
    const int bar = list.verticalScrollBar()->sizeHint().width();
    ASSERT_GT(bar, 0);
    // Just wide enough for one line a row, until a scroll bar takes its part of the width.
    const int edge = TwoWidthList::narrowBelow + bar / 2;
    struct Case {
        int rows, width, height;
    };
    const Case cases[] = {
        {0, 200, 0},
        {3, 200, 3 * line},
        {3, 100, 3 * 2 * line},
        {4, edge, 4 * line},
        // More rows than are shown: only the first ones count, measured beside the scroll bar.
        {9, 200, 4 * line},
        {9, edge, 4 * 2 * line},
    };
    for (const Case& c : cases) {
        model.setStringList(rowsOf(c.rows));
        EXPECT_EQ(list.heightForWidth(c.width), c.height) << c.rows << " rows at " << c.width;
    }
}

TEST(RailListView, KeepsItsHeightAtAWidthUntilARowChanges) {
    QStringListModel model(rowsOf(3));
    TwoWidthList list(&model, nullptr);
    const int line = list.lineHeight();
    // Layouts ask the same few widths over and over: each is measured once.
    for (int round = 0; round < 4; ++round) {
        EXPECT_EQ(list.heightForWidth(200), 3 * line);
        EXPECT_EQ(list.heightForWidth(100), 3 * 2 * line);
    }
    EXPECT_EQ(list.measured, 2 * 3);
    // A changed row's height counts at once, also at a width asked before.
    model.setData(model.index(1), QStringLiteral("tall row"));
    EXPECT_EQ(list.heightForWidth(200), 4 * line);
    EXPECT_EQ(list.heightForWidth(100), 4 * 2 * line);
    model.removeRows(0, 1);
    EXPECT_EQ(list.heightForWidth(200), 3 * line);
}

TEST(RailListView, ANewWidthOrFontMeasuresTheRowsAgain) {
    ControlWindow window(AppLocalizations::en(), false, {300, 600});
    QStringListModel model(rowsOf(3));
    auto* list = window.add(new TwoWidthList(&model, window.body));
    window.show();
    auto rowHeight = [&] { return list->visualRect(model.index(2)).height(); };
    ASSERT_EQ(rowHeight(), list->lineHeight());
    EXPECT_GE(list->height(), list->heightForWidth(list->width()));

    int before = list->remeasured;
    window.window.resize(120, 600);
    settle();
    EXPECT_EQ(rowHeight(), 2 * list->lineHeight());
    EXPECT_EQ(list->visualRect(model.index(2)).top(), 2 * 2 * list->lineHeight());
    EXPECT_GT(list->remeasured, before);

    before = list->remeasured;
    const int oldLine = list->lineHeight();
    QFont larger = list->font();
    larger.setPixelSize(QFontInfo(larger).pixelSize() + 10);
    list->setFont(larger);
    settle();
    ASSERT_GT(list->lineHeight(), oldLine);
    EXPECT_EQ(rowHeight(), 2 * list->lineHeight());
    EXPECT_GT(list->remeasured, before);
    EXPECT_GE(list->height(), list->heightForWidth(list->width()));

    // A new row is measured with the rest.
    before = list->remeasured;
    model.insertRows(3, 1);
    settle();
    EXPECT_EQ(list->visualRect(model.index(3)).height(), 2 * list->lineHeight());
    EXPECT_GT(list->remeasured, before);
}

} // namespace
} // namespace zp::test
