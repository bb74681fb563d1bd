/*
 * Keeps the quadrants' fixed texts and colours in one constant table indexed by rank; a rank
 * beyond the table makes at() throw instead of reading past it.
 */
#include "core_data/QuadrantStyle.h"

#include <array>

namespace zp {

namespace {

constexpr std::array<QuadrantStyle, 4> styles{{
    {Quadrant::q1, "重要且紧急", "立即做", "马上处理，别让它变成危机", "#D9534F"},
    {Quadrant::q2, "重要不紧急", "计划做", "安排固定时段，这里决定长期差距", "#2E8B57"},
    {Quadrant::q3, "紧急不重要", "委托做", "能授权就授权，别用忙碌换取心安", "#E0A030"},
    {Quadrant::q4, "不重要不紧急", "少做", "能砍就砍，先问它值不值得占一格", "#7A7A7A"},
}};

} // namespace

const QuadrantStyle& QuadrantStyle::of(Quadrant quadrant) {
    return styles.at(rank(quadrant)); // same order as the enumeration
}

} // namespace zp
